// A body file, copied and driven: loads a wheel, makes two copies of it,
// puts them on the floor of the world box and spins one, like the game's
// buggy does. The spun wheel rolls to the right; the other stays.
//   example_drive_body path/to/wheel1.knb
#include <cstdio>
#include <memory>

#include "physics/advbody.h"
#include "physics/kinetra.h"
#include "physics/world.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s wheel.knb\n", argv[0]);
        return 2;
    }
    KinetraInit();
    TPhysics::Create(2000, 600, 0.1f, 0, 4);

    // The loaded body stays out of the world (activate = 0): it is the
    // template the copies are made from, as the game does with its media.
    auto wheel = TAdvBody::Load(argv[1], 0);
    if (!wheel) {
        std::printf("cannot load %s\n", argv[1]);
        return 1;
    }
    // MaxIndex is the highest slot number: the slot count minus one.
    std::printf("body \"%s\": %d masses, %d constraints, %d images, %d rigs\n", wheel->GetName().c_str(),
                wheel->MassMaxIndex() + 1, wheel->ConMaxIndex() + 1, wheel->ImageMaxIndex() + 1,
                wheel->RigMaxIndex() + 1);

    // Copies share the template's images. Negative (local) groups would be
    // made fresh for each copy; the wheel's group is positive, so the two
    // copies share it and pass through each other.
    auto driven = wheel->Copy();
    auto idle = wheel->Copy();
    driven->Activate();
    idle->Activate();
    driven->Position(300, 560);  // the hub (mass slot 0) goes there
    idle->Position(100, 560);

    for (int step = 1; step <= 300; ++step) {
        // Spin only while touching the floor: the events of the last step
        // between the body and the world bounds tell.
        if (driven->CollideBounds()) driven->Spin(3);  // degrees per step; positive turns clockwise
        TPhysics::Update();
        if (step % 100 == 0) std::printf("step %d: driven wheel at x %.0f\n", step, driven->GetX());
    }
    std::printf("the driven wheel rolled right: %s\n", driven->GetX() > 600 ? "yes" : "no");
    std::printf("the idle wheel stayed: %s\n", idle->GetX() > 90 && idle->GetX() < 110 ? "yes" : "no");

    driven->DeActivate();
    idle->DeActivate();
    TPhysics::Free();
}
