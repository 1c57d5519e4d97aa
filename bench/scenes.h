#pragma once
// Scenes built once and shared by the benchmarks and the tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world.h"

namespace scenes {

// Crate pile: crates of four masses at the corners of a square, every pair of
// corners joined rigidly, each crate in a collision group of its own, dropped
// in staggered rows from the bottom of the world upwards.
constexpr float WORLD_WIDTH = 2048.0f;
constexpr float WORLD_HEIGHT = 1536.0f;
constexpr float WORLD_GRAVITY = 0.1f;
constexpr int WORLD_ITERATIONS = 4;
constexpr int PILE_GRID_SIZE = 64;

constexpr float CRATE_SIDE = 16.0f;
constexpr float CRATE_MASS_RADIUS = 4.0f;
constexpr float CRATE_MASS = 1.0f;
constexpr float CRATE_FRICTION = 0.5f;
constexpr float CRATE_STIFFNESS = 1.0f;

// 76 columns of 26 world units: a crate with its corner circles is 24 wide, so
// neighbours start apart, and 4000 crates fit below the top of the world.
constexpr int PILE_COLUMNS = 76;
constexpr float PILE_PITCH = 26.0f;
constexpr float PILE_FLOOR_GAP = 40.0f;

struct CratePile {
    std::vector<std::shared_ptr<TBody>> crates;  // active: their constraints are in the world
    std::vector<std::shared_ptr<TMass>> masses;  // four per crate, in activation order
};

// Centre of crate i: row i / columns from the bottom, odd rows shifted half a
// pitch, with a small fixed jitter so that the rows do not stack into towers.
inline void CrateCentre(int i, float& x, float& y) {
    const int row = i / PILE_COLUMNS;
    const int col = i % PILE_COLUMNS;
    uint32_t s = 2654435761u * static_cast<uint32_t>(i + 1);
    s ^= s >> 15;
    s *= 2246822519u;
    s ^= s >> 13;
    const float jitter = static_cast<float>(s & 0xFFFF) / 65535.0f - 0.5f;  // -0.5 .. 0.5
    x = WORLD_WIDTH * 0.5f + (static_cast<float>(col) - (PILE_COLUMNS - 1) * 0.5f) * PILE_PITCH +
        ((row & 1) ? PILE_PITCH * 0.5f : 0.0f) + jitter * 2.0f;
    y = WORLD_HEIGHT - PILE_FLOOR_GAP - static_cast<float>(row) * PILE_PITCH;
}

// Adds n crates to the current world.
inline CratePile BuildCratePile(int n) {
    static const float cornerX[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    static const float cornerY[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    CratePile pile;
    pile.crates.reserve(static_cast<size_t>(n));
    pile.masses.reserve(static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        float cx, cy;
        CrateCentre(i, cx, cy);
        std::shared_ptr<TMass> corner[4];
        for (int k = 0; k < 4; ++k) {
            const int group = k == 0 ? -1 : static_cast<int>(corner[0]->colGroup);
            corner[k] = TMass::Create(cx + cornerX[k] * CRATE_SIDE, cy + cornerY[k] * CRATE_SIDE,
                                      CRATE_MASS, CRATE_MASS_RADIUS, CRATE_FRICTION, group);
            pile.masses.push_back(corner[k]);
        }
        auto body = std::make_shared<TBody>();
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                TConstraint::Create(corner[a], corner[b], -1.0f, CRATE_STIFFNESS)->Assign(body);
        pile.crates.push_back(std::move(body));
    }
    return pile;
}

// A fresh world of the pile's size, with the grid on or off, and n crates in it.
inline CratePile MakeCratePileWorld(int n, bool grid) {
    TPhysics::Create(WORLD_WIDTH, WORLD_HEIGHT, WORLD_GRAVITY, 0.0f, WORLD_ITERATIONS);
    if (grid) {
        TPhysics::UseShiftedGrid(1);
        TPhysics::SetGridSize(PILE_GRID_SIZE);
    }
    return BuildCratePile(n);
}

}  // namespace scenes
