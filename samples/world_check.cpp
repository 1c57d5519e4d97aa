#include "samples/world_check.h"

#include <algorithm>
#include <cmath>

#include "physics/mass.h"
#include "physics/world.h"

namespace samples {

std::string CheckWorld() {
    if (!TPhysics::currentWorld || !TPhysics::massList) return "no world";
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    TPhysics::GetBounds(minX, minY, maxX, maxY);
    // A mass may end a step a little outside: the bounds push comes before
    // the constraints of the same iteration.
    const float give = 0.02f * std::max(maxX - minX, maxY - minY);
    int k = 0;
    for (TMass* m = TPhysics::massList->First(); m; m = TMassList::Next(*m), ++k) {
        const std::string which = "mass " + std::to_string(k);
        if (!std::isfinite(m->posX) || !std::isfinite(m->posY) || !std::isfinite(m->oldPosX) ||
            !std::isfinite(m->oldPosY))
            return which + " has a position that is not finite";
        if (m->posX < minX - give || m->posX > maxX + give || m->posY < minY - give || m->posY > maxY + give)
            return which + " left the bounds, at (" + std::to_string(m->posX) + ", " + std::to_string(m->posY) + ")";
    }
    return "";
}

}  // namespace samples
