// Hello world: a crate of four masses falls onto the floor of the world box.
// Every 60 steps (one second of a game running at 60 frames per second) the
// program prints where the crate is.
#include <cstdio>

#include "physics/api.h"
#include "physics/kinetra.h"

int main() {
    KinetraInit();  // once, before anything else of the library

    // A world box 800 wide and 600 high (y grows downwards), gravity 0.1
    // world units per step squared pointing down, 4 solver iterations.
    // Note the order: gravity y comes before gravity x.
    WorldCreate(800, 600, 0.1f, 0, 4);

    // A compound body: four masses (weight 1, radius 5, friction 0.5) at the
    // corners of a 40 x 40 square. The first takes a fresh collision group
    // (-1); the others share it, so that the crate does not collide with
    // itself.
    auto crate = AdvBodyCreate();
    AdvBodyMassAdd(crate, 380, 100, 1, 5, 0.5f, -1);
    int group = AdvBodyMassGetColGroup(crate, 0);
    AdvBodyMassAdd(crate, 420, 100, 1, 5, 0.5f, group);
    AdvBodyMassAdd(crate, 420, 140, 1, 5, 0.5f, group);
    AdvBodyMassAdd(crate, 380, 140, 1, 5, 0.5f, group);
    AdvBodyConAddAll(crate);   // a rigid constraint between every two masses
    AdvBodyActivate(crate);    // the constraints and their masses join the world

    for (int step = 1; step <= 600; ++step) {
        WorldUpdate();
        if (step % 60 == 0)
            std::printf("step %3d: crate at (%.1f, %.1f)\n", step, AdvBodyGetX(crate),
                        AdvBodyGetY(crate));
    }
    // The reference mass is the top-left corner: 40 above the floor, minus
    // the bottom masses' radius.
    std::printf("at rest: %s\n", AdvBodyGetY(crate) > 554 && AdvBodyGetY(crate) < 556 ? "yes" : "no");
    WorldFree();
}
