// A rope: twenty masses in a row, each tied to the next by a constraint.
// The first mass is frozen in place, so the rope swings from it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"

int main() {
    KinetraInit();
    TPhysics::Create(800, 600, 0.1f, 0, 8);

    // Links 10 apart along x. Group 0 collides with no other mass and no
    // zone, which a rope of touching links wants: neighbours would push each
    // other apart. The world bounds still hold it.
    const int links = 20;
    std::vector<std::shared_ptr<TMass>> rope;
    for (int k = 0; k < links; ++k) rope.push_back(TMass::Create(200 + 10 * k, 100, 1, 4, 0.2f, 0));
    rope[0]->Freeze();  // the anchor: pinned, and gravity leaves it alone

    // The body holds the constraints. Assigning a constraint activates it
    // and puts its two masses into the world.
    auto body = std::make_shared<TBody>();
    for (int k = 0; k + 1 < links; ++k)
        TConstraint::Create(rope[k], rope[k + 1], -1, 1)->Assign(*body);  // -1: rest length = current distance

    // Nothing damps the swing but the solver's own give: the rope keeps
    // swinging, and its 19 links of 10 stretch by less than a tenth.
    float farthest = 0;
    for (int step = 1; step <= 1200; ++step) {
        TPhysics::Update();
        const float dx = rope.back()->GetX() - rope[0]->GetX();
        const float dy = rope.back()->GetY() - rope[0]->GetY();
        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
        if (step % 300 == 0)
            std::printf("step %4d: end of the rope at (%.1f, %.1f)\n", step, rope.back()->GetX(),
                        rope.back()->GetY());
    }
    std::printf("the rope holds: %s (end at most %.0f from the anchor)\n", farthest < 209 ? "yes" : "no",
                farthest);

    body->Clear();  // the constraints and masses leave the world
    TPhysics::Free();
}
