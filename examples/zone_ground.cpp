// A zone file as the ground: loads the game's landscape (a HOLE zone, which
// keeps masses inside its outline) and drops three balls into it. Each ball
// comes to rest on the ground below the place it fell from.
//   example_zone_ground path/to/level.knz
#include <cstdio>
#include <memory>

#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s level.knz\n", argv[0]);
        return 2;
    }
    KinetraInit();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    // The level is wider than the box made above: widen the box to fit it.
    TPhysics::SetBounds(-100, -100, 5024, 1636);

    // Load returns none for a missing or damaged file; the zone it returns
    // is already in the world.
    std::shared_ptr<TZone> level = TZone::Load(argv[1]);
    if (!level) {
        std::printf("cannot load %s\n", argv[1]);
        return 1;
    }
    std::printf("zone \"%s\": style %d, %d vertices, group %d\n", level->GetName().c_str(), level->GetStyle(),
                level->VertCount(), level->GetColGroup());

    // A ball collides with the zone when both groups are non-zero and differ.
    const float dropX[3] = {120, 1200, 2500};
    std::shared_ptr<TMass> balls[3];
    for (int k = 0; k < 3; ++k) {
        balls[k] = TMass::Create(dropX[k], 200, 1, 8, 0.8f, -1);
        balls[k]->AddRef();
    }
    for (int step = 0; step < 1200; ++step) TPhysics::Update();

    for (const auto& ball : balls)
        std::printf("ball dropped at x %.0f: %s\n", ball->GetX(),
                    ball->GetVelocity() < 0.05f && ball->GetY() > 200 ? "rests on the ground" : "still moving");

    for (const auto& ball : balls) ball->SubRef();
    level->Free();  // out of the world's zone list
    TPhysics::Free();
}
