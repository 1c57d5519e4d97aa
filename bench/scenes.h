#pragma once
// Scenes built once and shared by the benchmarks and the tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/colevent.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/hooks.h"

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

// One active crate centred at (cx, cy); its masses are appended to `masses`.
inline std::shared_ptr<TBody> AddCrate(float cx, float cy, std::vector<std::shared_ptr<TMass>>& masses) {
    static const float cornerX[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    static const float cornerY[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    std::shared_ptr<TMass> corner[4];
    for (int k = 0; k < 4; ++k) {
        const int group = k == 0 ? -1 : static_cast<int>(corner[0]->colGroup);
        corner[k] = TMass::Create(cx + cornerX[k] * CRATE_SIDE, cy + cornerY[k] * CRATE_SIDE, CRATE_MASS,
                                  CRATE_MASS_RADIUS, CRATE_FRICTION, group);
        masses.push_back(corner[k]);
    }
    auto body = std::make_shared<TBody>();
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            TConstraint::Create(corner[a], corner[b], -1.0f, CRATE_STIFFNESS)->Assign(body);
    return body;
}

// Adds n crates to the current world.
inline CratePile BuildCratePile(int n) {
    CratePile pile;
    pile.crates.reserve(static_cast<size_t>(n));
    pile.masses.reserve(static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        float cx, cy;
        CrateCentre(i, cx, cy);
        pile.crates.push_back(AddCrate(cx, cy, pile.masses));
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

// A ground for the pile: a FILL polygon whose top edge runs along the floor
// of the pile's world in GROUND_VERTICES slightly jagged steps, closed below
// the world. The pile's lowest crates come to rest on it.
constexpr int GROUND_VERTICES = 128;  // along the top; two more close it
constexpr float GROUND_TOP = WORLD_HEIGHT - 16.0f;
constexpr int GROUND_GROUP = 1;       // the crates' groups are negative
constexpr int GROUND_QT_LEVEL = 6;

inline std::shared_ptr<TZone> AddGroundZone() {
    std::vector<float> verts;
    const float left = -10.0f, right = WORLD_WIDTH + 10.0f;
    for (int i = 0; i < GROUND_VERTICES; ++i) {
        const float x = left + (right - left) * static_cast<float>(i) / static_cast<float>(GROUND_VERTICES - 1);
        verts.push_back(x);
        verts.push_back(GROUND_TOP + ((i * 7) % 5 - 2) * 0.5f);
    }
    verts.insert(verts.end(), {right, WORLD_HEIGHT + 64.0f, left, WORLD_HEIGHT + 64.0f});
    return TZone::Create(verts, TZone::FILL, CRATE_FRICTION, GROUND_GROUP, GROUND_QT_LEVEL);
}

// One zone of every style above the pile's floor, in group GROUND_GROUP: a
// slanted line, an outline, a filled triangle, and a hole around the whole
// world that keeps the masses inside it.
inline std::vector<std::shared_ptr<TZone>> AddZoneStyles() {
    const float y = WORLD_HEIGHT - 300.0f;
    return {TZone::Create({200, y, 900, y + 80}, TZone::LINE, 0.5f, GROUND_GROUP, 4),
            TZone::Create({1000, y, 1200, y, 1200, y + 60, 1000, y + 60}, TZone::LOOP, 0.2f, GROUND_GROUP, 4),
            TZone::Create({1300, y, 1700, y + 40, 1300, y + 90}, TZone::FILL, 0.8f, GROUND_GROUP, 5),
            TZone::Create({-50, -50, WORLD_WIDTH + 50, -50, WORLD_WIDTH + 50, WORLD_HEIGHT + 50, -50,
                           WORLD_HEIGHT + 50},
                          TZone::HOLE, 0.1f, GROUND_GROUP, 3)};
}

// A collision callback that passes every event on unchanged, as a game's
// sound or damage hook that only reads would.
inline ObjectPtr PassEventOn(int, const ObjectPtr& data, const ObjectPtr&) { return data; }

// The game's level with n crates of the pile's kind dropped from near its
// top in rows across its whole width, wherever a crate fits clear of the
// level's solid. The world is the game's, with the grid on.
constexpr float LEVEL_MIN_X = -100, LEVEL_MIN_Y = -100, LEVEL_MAX_X = 5024, LEVEL_MAX_Y = 1636;

struct LevelScene {
    std::shared_ptr<TZone> level;
    std::vector<std::shared_ptr<TBody>> crates;
    std::vector<std::shared_ptr<TMass>> masses;
};

inline LevelScene MakeLevelWorld(int n, const std::string& levelPath) {
    TPhysics::Create(WORLD_WIDTH, WORLD_HEIGHT, WORLD_GRAVITY, 0.0f, WORLD_ITERATIONS);
    TPhysics::SetBounds(LEVEL_MIN_X, LEVEL_MIN_Y, LEVEL_MAX_X, LEVEL_MAX_Y);
    TPhysics::UseShiftedGrid(1);
    TPhysics::SetGridSize(PILE_GRID_SIZE);
    LevelScene scene;
    scene.level = TZone::Load(levelPath);
    if (!scene.level) return scene;
    const TZone& z = *scene.level;
    // Clear of the solid: on its free side, a crate's half diagonal and the
    // corner radius away from the boundary.
    auto clear = [&](float x, float y) {
        float cx, cy, best;
        int winding;
        z.ClosestPointByWalk(x, y, cx, cy, best, winding);
        const bool inside = winding == 4 || winding == -4;
        const bool solid = (z.style == TZone::FILL && inside) || (z.style == TZone::HOLE && !inside);
        const float reach = CRATE_SIDE * 0.75f + CRATE_MASS_RADIUS;
        return !solid && best > reach * reach;
    };
    const int columns = static_cast<int>((LEVEL_MAX_X - LEVEL_MIN_X - 200.0f) / PILE_PITCH);
    for (int spot = 0; static_cast<int>(scene.crates.size()) < n && spot < 64 * columns; ++spot) {
        const float cx = LEVEL_MIN_X + 100.0f + PILE_PITCH * static_cast<float>(spot % columns);
        const float cy = 40.0f + PILE_PITCH * static_cast<float>(spot / columns);
        if (clear(cx, cy)) scene.crates.push_back(AddCrate(cx, cy, scene.masses));
    }
    return scene;
}

}  // namespace scenes
