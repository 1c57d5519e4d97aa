// The step runs its solver iterations on packed copies of the masses when no
// outside code can run during them; with a callback registered it works on
// the masses themselves. Both ways must leave everything the same to the last
// bit: positions, velocities, the grid's cells and their order, and the
// event queue with its order, pairs and numbers.

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "physics/packed_pass.h"
#include "physics_test.h"

namespace {

class PackedPassTest : public PhysicsTest {
protected:
    void TearDown() override {
        kinetra::SetSplitSettings(kinetra::SplitSettings{});
        PhysicsTest::TearDown();
    }
};

struct Scene {
    const char* name;
    bool grid;
    int gridSize;
    int mode;       // the event posting mode
    bool oddities;  // frozen, group 0, shared, coincident and NaN-group masses and the like
    bool fast = false;  // masses that cross the heap sideways many cells a step, and a crowd
};

struct Outcome {
    std::vector<uint32_t> numbers;   // the bits of every float read, in order
    std::vector<std::string> cells;  // the masses of each used cell, in order
    std::vector<std::string> events;
};

// Everything the scene leaves behind that a step may change, with masses
// named by their place in `masses` (the world is "W").
Outcome Read(const std::vector<std::shared_ptr<TMass>>& masses) {
    std::map<const TObject*, std::string> name;
    for (size_t k = 0; k < masses.size(); ++k) name[masses[k].get()] = "m" + std::to_string(k);
    name[TPhysics::currentWorld.get()] = "W";
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };

    Outcome out;
    for (const auto& m : masses) {
        for (float f : {m->posX, m->posY, m->oldPosX, m->oldPosY}) out.numbers.push_back(bits(f));
        out.numbers.push_back(static_cast<uint32_t>(m->gridx));
        out.numbers.push_back(static_cast<uint32_t>(m->gridy));
    }
    const TPhysics& world = *TPhysics::currentWorld;
    for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx)
        for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy) {
            std::string cell;
            for (TMass& m : world.shiftgrid[gx][gy]) cell += name[&m] + " ";
            if (!cell.empty()) out.cells.push_back(std::to_string(gx) + "," + std::to_string(gy) + ": " + cell);
        }
    for (const auto& ev : TColEvent::eventQueue) {
        out.events.push_back(std::to_string(ev->id) + " " + name[ev->obj1.get()] + " " + name[ev->obj2.get()] +
                             " " + std::to_string(bits(ev->x)) + " " + std::to_string(bits(ev->y)) + " " +
                             std::to_string(bits(ev->force)));
    }
    return out;
}

std::shared_ptr<TMass> Mass(std::vector<std::shared_ptr<TMass>>& masses, float x, float y, int group,
                            float radius = 4.0f) {
    masses.push_back(TMass::Create(x, y, 1.0f + 0.25f * static_cast<float>(masses.size() % 3), radius,
                                   0.2f + 0.1f * static_cast<float>(masses.size() % 5), group));
    return masses.back();
}

ObjectPtr Pass(int, const ObjectPtr& data, const ObjectPtr&) { return data; }

// Builds the scene and steps it; with `watched` a callback that changes
// nothing is registered, which keeps the step on the masses themselves.
Outcome StepScene(const Scene& s, bool watched) {
    TMass::nextColGroup = -2;
    TColEvent::SetMode(s.mode);
    std::vector<std::shared_ptr<TMass>> masses;
    std::vector<std::shared_ptr<TBody>> bodies;
    std::shared_ptr<TMass> elsewhere;
    if (s.oddities) {
        // Active in a world that is then replaced: counted, but not listed anew.
        TPhysics::Create(400, 300, 0.1f, 0, 4);
        elsewhere = Mass(masses, 150, 60, -1);
        elsewhere->AddRef();
    }
    TPhysics::Create(400, 300, 0.1f, 0.02f, 4);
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
        // A rope across the middle: links on either side of one across
        // share masses with it and with each other.
        std::shared_ptr<TMass> knot = Mass(masses, 100, 130, -1);
        for (int k = 1; k < 14; ++k) {
            auto next = Mass(masses, 100.0f + 16.0f * static_cast<float>(k), 130, -1);
            TConstraint::Create(knot, next, -1, 0.5f)->Assign(body);
            knot = next;
        }
        bodies.push_back(body);
    }
    if (s.fast) {
        // Bouncing between the side walls through the heap, both ways.
        for (int k = 0; k < 4; ++k) {
            auto shot = Mass(masses, 20.0f + 120.0f * static_cast<float>(k), 200.0f + 20.0f * static_cast<float>(k), -1, 3);
            shot->SetVelocity(k % 2 ? -45.0f : 45.0f, 0);
            shot->AddRef();
        }
        // A big ball rolling through the heap throws the crates it meets
        // many cells within one iteration.
        auto ball = Mass(masses, 40, 240, -1, 30);
        ball->SetVelocity(12, 0);
        ball->AddRef();
        // A crowd around one mass: more partners than one block of its list holds.
        auto hub = Mass(masses, 300, 100, -1, 24);
        hub->AddRef();
        for (int k = 0; k < 30; ++k) {
            const float angle = static_cast<float>(k) * 12.0f * 3.14159265f / 180.0f;
            auto m = Mass(masses, 300.0f + 25.0f * std::cos(angle), 100.0f + 25.0f * std::sin(angle), -1);
            m->AddRef();
        }
        // Two masses much closer than their constraint's length fly apart,
        // across the middle, within the first iteration.
        auto near1 = Mass(masses, 95, 120, -1);
        auto near2 = Mass(masses, 105, 120, static_cast<int>(near1->colGroup));
        auto body = std::make_shared<TBody>();
        TConstraint::Create(near1, near2, 300, 1.0f)->Assign(body);
        bodies.push_back(body);
    }

    if (watched) platform::AddHook(TColEvent::colHookId, Pass);
    for (int step = 0; step < 150; ++step) TPhysics::Update();
    if (watched) platform::RemoveHook(TColEvent::colHookId, Pass);
    Outcome out = Read(masses);
    TPhysics::Free();
    TColEvent::Flush();
    return out;
}

// With the grid on, the iterations may be shared out between two threads by
// sides of a middle column; whether they run split, on one thread, or split
// and then again on one thread when a mass moves too far or a side runs out
// of room, the outcome must be the one of every turn in order.
TEST_F(PackedPassTest, SplitStepsLeaveTheSameWorldAndEvents) {
    const Scene scenes[] = {
        {"grid", true, 64, TColEvent::MODE_UPDATE, false},
        {"grid with oddities", true, 64, TColEvent::MODE_UPDATE, true},
        {"middling grid, forces replaced", true, 32, TColEvent::MODE_REPLACE, true},
        {"grid, events discarded", true, 64, TColEvent::MODE_DISCARD, true},
        {"grid with fast masses", true, 64, TColEvent::MODE_UPDATE, true, true},
        {"finer grid with fast masses", true, 48, TColEvent::MODE_UPDATE, false, true},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        kinetra::SetSplitSettings(kinetra::SplitSettings{1, 0});
        const Outcome inOrder = StepScene(s, false);
        kinetra::SetSplitSettings(kinetra::SplitSettings{2, 0});
        const kinetra::SplitCounts before = kinetra::GetSplitCounts();
        const Outcome split = StepScene(s, false);
        const kinetra::SplitCounts after = kinetra::GetSplitCounts();
        EXPECT_EQ(split.numbers, inOrder.numbers);
        EXPECT_EQ(split.cells, inOrder.cells);
        EXPECT_EQ(split.events, inOrder.events);
        EXPECT_GT(after.iterations - before.iterations, 100);  // of the 600
        if (s.fast) {
            EXPECT_GT(after.retried, before.retried);
        }
    }
}

TEST_F(PackedPassTest, PackedAndWatchedStepsLeaveTheSameWorldAndEvents) {
    const Scene scenes[] = {
        {"grid", true, 64, TColEvent::MODE_UPDATE, false},
        {"grid with oddities", true, 64, TColEvent::MODE_UPDATE, true},
        {"coarse grid", true, 8, TColEvent::MODE_UPDATE, true},
        {"grid, forces replaced", true, 32, TColEvent::MODE_REPLACE, true},
        {"grid, events discarded", true, 64, TColEvent::MODE_DISCARD, true},
        {"grid with fast masses", true, 64, TColEvent::MODE_UPDATE, true, true},
        {"no grid", false, 64, TColEvent::MODE_UPDATE, false},
        {"no grid with oddities", false, 64, TColEvent::MODE_UPDATE, true},
        {"no grid, forces replaced", false, 64, TColEvent::MODE_REPLACE, true},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        const Outcome packed = StepScene(s, false);
        const Outcome watched = StepScene(s, true);
        EXPECT_EQ(packed.numbers, watched.numbers);
        EXPECT_EQ(packed.cells, watched.cells);
        EXPECT_EQ(packed.events, watched.events);
        if (s.mode == TColEvent::MODE_DISCARD)
            EXPECT_TRUE(packed.events.empty());
        else
            EXPECT_GT(packed.events.size(), 100u);  // a heap with plenty of contacts
    }
}

// The pass leaves out pairs that pass the box test but lie too far apart to
// overlap; pairs just inside and just outside touching distance, straight
// and along a diagonal, must come out as testing them fully does.
TEST_F(PackedPassTest, PairsAtTheEdgeOfTouchingResolveAsOnTheMasses) {
    const float gaps[] = {7.9999995f, 8.0f, 8.000001f, 8.00001f, 5.6568537f, 5.656854f, 5.6568546f, 5.656861f};
    for (bool grid : {true, false}) {
        for (float gap : gaps) {
            for (bool diagonal : {false, true}) {
                SCOPED_TRACE(std::to_string(gap) + (diagonal ? " diagonal" : " straight") + (grid ? " grid" : ""));
                auto run = [&](bool watched) {
                    TPhysics::Create(400, 300, 0, 0, 1);
                    TPhysics::UseShiftedGrid(grid ? 1 : 0);
                    TPhysics::SetGridSize(16);
                    std::vector<std::shared_ptr<TMass>> masses;
                    auto a = Mass(masses, 100.25f, 100.5f, -1);
                    auto b = Mass(masses, 100.25f + gap, 100.5f + (diagonal ? gap : 0.0f), -1);
                    a->AddRef();
                    b->AddRef();
                    if (watched) platform::AddHook(TColEvent::colHookId, Pass);
                    TPhysics::Update();
                    if (watched) platform::RemoveHook(TColEvent::colHookId, Pass);
                    Outcome out = Read(masses);
                    TPhysics::Free();
                    TColEvent::Flush();
                    return out;
                };
                const Outcome packed = run(false);
                const Outcome watched = run(true);
                EXPECT_EQ(packed.numbers, watched.numbers);
                EXPECT_EQ(packed.events, watched.events);
            }
        }
    }
}

}  // namespace
