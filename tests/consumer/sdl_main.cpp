// Draws a resting stick and a caption on the memory display and reads the
// picture back: the physics with kinetra_sdl's text.
#include <cstdio>

#include "physics/api.h"
#include "physics/kinetra.h"
#include "physics/version.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/text.h"

int main() {
    static_assert(KINETRA_VERSION_MAJOR >= 0 && KINETRA_VERSION_MINOR >= 0 && KINETRA_VERSION_PATCH >= 0);
    KinetraInit();
    if (!platform::MemoryGraphics(800, 600)) return 1;
    WorldCreate(800, 600, 0.1f, 0, 4);
    PhysicsSetDrawCoords(400, 300);  // the view shows the world one to one
    auto a = MassCreate(380, 100, 1, 10, 0.5f, 1);
    auto b = MassCreate(420, 100, 1, 10, 0.5f, 1);
    ConstraintAssign(ConstraintCreate(a, b, -1, 1), BodyCreate());
    for (int step = 0; step < 600; ++step) WorldUpdate();
    platform::Cls();
    MassDraw(a);
    platform::DrawText("kinetra", 10, 10);
    const int x = static_cast<int>(PhysicsScreenX(MassGetX(a), MassGetY(a)));
    const int y = static_cast<int>(PhysicsScreenY(MassGetX(a), MassGetY(a)));
    const bool mass = (platform::ReadPixel(x, y) & 0xFFFFFF) != 0;
    int lit = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 70; ++x) lit += (platform::ReadPixel(x, y) & 0xFFFFFF) != 0;
    std::printf("mass at (%d, %d) drawn: %s, caption pixels: %d\n", x, y, mass ? "yes" : "no", lit);
    WorldFree();
    platform::EndGraphics();
    return mass && lit > 10 ? 0 : 1;
}
