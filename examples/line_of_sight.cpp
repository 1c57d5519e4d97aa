// Line of sight in the game's level: a guard on a slope looks at three
// balls resting on the ground, with a crate dropped in front of one of them.
// A ray cast from the guard's eye to each ball reports the first thing on the
// way: the ball itself (seen), the level's ground, or the crate. Then a box
// query and a point query tell whether a spot is free for another crate.
//   example_line_of_sight path/to/level.knz
#include <cstdio>
#include <memory>
#include <vector>

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

// A crate of four masses at the corners of a square of side 24, every pair
// joined, all four in one fresh group so that it does not collide with itself.
std::shared_ptr<TBody> DropCrate(float x, float y) {
    auto crate = std::make_shared<TBody>();
    std::shared_ptr<TMass> corner[4];
    const float dx[4] = {-12, 12, 12, -12}, dy[4] = {-12, -12, 12, 12};
    for (int k = 0; k < 4; ++k)
        corner[k] = TMass::Create(x + dx[k], y + dy[k], 1, 5, 0.5f, k == 0 ? -1 : corner[0]->GetColGroup());
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) TConstraint::Create(corner[a], corner[b], -1, 1)->Assign(crate);
    return crate;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s level.knz\n", argv[0]);
        return 2;
    }
    KinetraInit();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    TPhysics::SetBounds(-100, -100, 5024, 1636);
    // The grid makes the queries (and the step) look only near where they go.
    TPhysics::UseShiftedGrid(1);
    TPhysics::SetGridSize(64);
    std::shared_ptr<TZone> level = TZone::Load(argv[1]);
    if (!level) {
        std::printf("cannot load %s\n", argv[1]);
        return 1;
    }

    const float dropX[3] = {850, 350, 1700};
    std::vector<std::shared_ptr<TMass>> balls;
    for (float x : dropX) {
        balls.push_back(TMass::Create(x, 700, 1, 8, 0.8f, -1));
        balls.back()->AddRef();
    }
    auto crate = DropCrate(420, 900);
    for (int step = 0; step < 900; ++step) TPhysics::Update();

    const float eyeX = 1050, eyeY = 840;
    for (const auto& ball : balls) {
        // The first thing on the segment from the eye to the ball's centre:
        // the ball itself at the latest.
        TRayHit hit;
        TPhysics::RayCast(eyeX, eyeY, ball->GetX(), ball->GetY(), 0, hit);
        std::printf("ball at (%.0f, %.0f): ", ball->GetX(), ball->GetY());
        if (hit.object == ball)
            std::printf("seen\n");
        else
            std::printf("hidden behind %s, met at (%.0f, %.0f), %.0f%% of the way\n",
                        hit.object == level ? "the ground" : "a crate", hit.x, hit.y, hit.fraction * 100);
    }

    // Free for a crate of side 24 (and its corners' radius 5): no mass in the
    // box it would take, and its centre not in the level's solid.
    const float spots[3][2] = {{600, 960}, {420, 990}, {600, 1100}};
    for (const auto& [x, y] : spots) {
        const bool noMass = TPhysics::QueryBox(x - 17, y - 17, x + 17, y + 17).empty();
        const bool openAir = TPhysics::QueryPoint(x, y).empty();
        std::printf("room for a crate at (%.0f, %.0f): %s\n", x, y,
                    noMass && openAir ? "free" : noMass ? "inside the ground" : "taken by a mass");
    }

    for (const auto& ball : balls) ball->SubRef();
    crate->Clear();
    level->Free();
    TPhysics::Free();
}
