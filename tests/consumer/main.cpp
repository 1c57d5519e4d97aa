// Drops a stick of two masses onto the floor and checks that it comes to
// rest there.
#include <cstdio>

#include "physics/api.h"
#include "physics/kinetra.h"

int main() {
    KinetraInit();
    WorldCreate(800, 600, 0.1f, 0, 4);
    auto a = MassCreate(380, 100, 1, 10, 0.5f, 1);
    auto b = MassCreate(420, 100, 1, 10, 0.5f, 1);
    auto stick = BodyCreate();
    ConstraintAssign(ConstraintCreate(a, b, -1, 1), stick);  // puts both masses in the world
    for (int step = 0; step < 600; ++step) WorldUpdate();
    float y = MassGetY(a);
    std::printf("mass at rest at y %.2f\n", y);
    WorldFree();
    return y > 589 && y < 591 ? 0 : 1;
}
