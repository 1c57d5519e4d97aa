#pragma once
// A heap of crates for the tests that compare two ways of stepping a world:
// 48 crates in staggered rows dropped onto each other and the floor of a
// 400 x 300 world, optionally with odd masses and bodies, and with fast
// masses and a crowd.

#include <cmath>
#include <memory>
#include <vector>

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world.h"

namespace heap {

struct Options {
    bool grid = true;
    int gridSize = 64;
    // Frozen, group 0, shared-group, coincident, NaN-group and unlisted
    // masses, a mass of a replaced world joined to one of this, a rope.
    bool oddities = false;
    // Masses that cross many cells in a step, a big ball, a crowd around one mass.
    bool fast = false;
};

struct Heap {
    std::vector<std::shared_ptr<TMass>> masses;
    std::vector<std::shared_ptr<TBody>> bodies;
    std::vector<std::shared_ptr<TPhysics>> worlds;  // the current one last
};

// A mass of the heap, inactive, appended to `masses`; masses and frictions vary.
inline std::shared_ptr<TMass> Mass(std::vector<std::shared_ptr<TMass>>& masses, float x, float y, int group,
                                   float radius = 4.0f) {
    masses.push_back(TMass::Create(x, y, 1.0f + 0.25f * static_cast<float>(masses.size() % 3), radius,
                                   0.2f + 0.1f * static_cast<float>(masses.size() % 5), group));
    return masses.back();
}

// Makes the world (after an old one, with oddities) and the heap in it.
inline Heap Make(const Options& s) {
    TMass::nextColGroup = -2;
    Heap h;
    std::vector<std::shared_ptr<TMass>>& masses = h.masses;
    std::vector<std::shared_ptr<TBody>>& bodies = h.bodies;
    std::vector<std::shared_ptr<TPhysics>>& worlds = h.worlds;
    std::shared_ptr<TMass> elsewhere;
    if (s.oddities) {
        // Active in a world that is then replaced: counted, but not listed anew.
        worlds.push_back(TPhysics::Create(400, 300, 0.1f, 0, 4));
        elsewhere = Mass(masses, 150, 60, -1);
        elsewhere->AddRef();
    }
    worlds.push_back(TPhysics::Create(400, 300, 0.1f, 0.02f, 4));
    if (s.grid) {
        TPhysics::UseShiftedGrid(1);
        TPhysics::SetGridSize(s.gridSize);
    }

    // Crates in staggered rows, dropped onto each other and the floor.
    for (int k = 0; k < 48; ++k) {
        const int row = k / 12, col = k % 12;
        const float cx = 30.0f + 28.0f * static_cast<float>(col) + (row % 2 ? 11.0f : 0.0f);
        const float cy = 270.0f - 30.0f * static_cast<float>(row);
        int group = -1;
        if (s.oddities && k == 5) group = 0;   // collides with nothing
        if (s.oddities && k == 7) group = 77;  // shares its group with the next crate
        if (s.oddities && k == 8) group = 77;
        std::shared_ptr<TMass> c[4];
        const float ox[4] = {-8, 8, 8, -8}, oy[4] = {-8, -8, 8, 8};
        for (int q = 0; q < 4; ++q)
            c[q] = Mass(masses, cx + ox[q], cy + oy[q], q == 0 ? group : static_cast<int>(c[0]->colGroup));
        c[0]->SetVelocity(0.3f * static_cast<float>(col % 3) - 0.3f, 0);
        auto body = std::make_shared<TBody>();
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) TConstraint::Create(c[a], c[b], -1, a == 0 ? 0.7f : 1.0f)->Assign(body);
        bodies.push_back(body);
    }
    if (s.oddities) {
        auto post = Mass(masses, 200, 250, 1, 10);  // pinned in the middle of the heap
        post->Freeze();
        post->AddRef();
        auto outside = Mass(masses, -20, 100, -1);  // starts beyond the left bound
        outside->AddRef();
        auto same1 = Mass(masses, 300, 40, -1);  // two at one point: no normal
        auto same2 = Mass(masses, 300, 40, -1);
        same1->AddRef();
        same2->AddRef();
        auto odd = Mass(masses, 120, 200, 5);
        odd->colGroup = NAN;  // passes every group test, its own included
        odd->AddRef();
        auto filed = Mass(masses, 260, 265, -1);  // in the grid but never listed
        filed->AddToGrid();
        auto partner = Mass(masses, 170, 60, -1);  // joined to the mass of the old world
        auto body = std::make_shared<TBody>();
        TConstraint::Create(elsewhere, partner, 25, 0.5f)->Assign(body);
        std::shared_ptr<TMass> knot = Mass(masses, 100, 130, -1);  // a rope
        for (int k = 1; k < 14; ++k) {
            auto next = Mass(masses, 100.0f + 16.0f * static_cast<float>(k), 130, -1);
            TConstraint::Create(knot, next, -1, 0.5f)->Assign(body);
            knot = next;
        }
        bodies.push_back(body);
    }
    if (s.fast) {
        for (int k = 0; k < 4; ++k) {  // bouncing between the side walls through the heap
            auto shot = Mass(masses, 20.0f + 120.0f * static_cast<float>(k), 200.0f + 20.0f * static_cast<float>(k), -1, 3);
            shot->SetVelocity(k % 2 ? -45.0f : 45.0f, 0);
            shot->AddRef();
        }
        auto ball = Mass(masses, 40, 240, -1, 30);  // throws the crates it meets many cells
        ball->SetVelocity(12, 0);
        ball->AddRef();
        auto hub = Mass(masses, 300, 100, -1, 24);  // a crowd around one mass
        hub->AddRef();
        for (int k = 0; k < 30; ++k) {
            const float angle = static_cast<float>(k) * 12.0f * 3.14159265f / 180.0f;
            Mass(masses, 300.0f + 25.0f * std::cos(angle), 100.0f + 25.0f * std::sin(angle), -1)->AddRef();
        }
        // Two masses much closer than their constraint's length fly apart
        // within the first iteration.
        auto near1 = Mass(masses, 95, 120, -1);
        auto near2 = Mass(masses, 105, 120, static_cast<int>(near1->colGroup));
        auto body = std::make_shared<TBody>();
        TConstraint::Create(near1, near2, 300, 1.0f)->Assign(body);
        bodies.push_back(body);
    }
    return h;
}

}  // namespace heap
