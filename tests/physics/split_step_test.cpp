// The step reads copies of what its pair filter needs while no outside code
// runs, and may share a big world's iterations out between two threads; with
// a callback registered it reads the masses themselves, on one thread. Every
// way must leave everything the same to the last bit: positions, velocities,
// the grid's cells and their order, and the event queue with its order,
// pairs and numbers.

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/scenes.h"
#include "heap_scene.h"
#include "physics/api.h"
#include "physics/step/split.h"
#include "physics_test.h"
#include "platform/cpu.h"

namespace {

class SplitStepTest : public PhysicsTest {
protected:
    void TearDown() override {
        kinetra::SetSplitSettings(TestSplitSettings());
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

ObjectPtr Pass(int, const ObjectPtr& data, const ObjectPtr&) { return data; }

// Builds the scene and steps it; with `watched` a callback that changes
// nothing is registered, which keeps the step reading the masses themselves
// on one thread.
Outcome StepScene(const Scene& s, bool watched) {
    TColEvent::SetMode(s.mode);
    const heap::Heap h = heap::Make({s.grid, s.gridSize, s.oddities, s.fast});
    if (watched) platform::AddHook(TColEvent::colHookId, Pass);
    for (int step = 0; step < 150; ++step) TPhysics::Update();
    if (watched) platform::RemoveHook(TColEvent::colHookId, Pass);
    Outcome out = Read(h.masses);
    TPhysics::Free();
    TColEvent::Flush();
    return out;
}

// With the grid on, the iterations may be shared out between two threads by
// sides of a middle column; whether they run split, on one thread, or split
// and then again on one thread when a mass moves too far or a side runs out
// of room, the outcome must be the one of every turn in order.
TEST_F(SplitStepTest, SplitStepsLeaveTheSameWorldAndEvents) {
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
        kinetra::SetSplitSettings(kinetra::SplitSettings{2, 0, false});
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

TEST_F(SplitStepTest, UnwatchedAndWatchedStepsLeaveTheSameWorldAndEvents) {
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
        const Outcome unwatched = StepScene(s, false);
        const Outcome watched = StepScene(s, true);
        EXPECT_EQ(unwatched.numbers, watched.numbers);
        EXPECT_EQ(unwatched.cells, watched.cells);
        EXPECT_EQ(unwatched.events, watched.events);
        if (s.mode == TColEvent::MODE_DISCARD)
            EXPECT_TRUE(unwatched.events.empty());
        else
            EXPECT_GT(unwatched.events.size(), 100u);  // a heap with plenty of contacts
    }
}

// The thread setting users see: 0 or less for every core, 1 for the calling
// thread alone, more for at most that many; a big world on one thread never
// splits, and on two it does, with the library's own thresholds.
TEST_F(SplitStepTest, ThreadSettingTakesEffectFromTheNextStep) {
    struct Case {
        int set;
        int inForce;
    };
    const int cores = platform::UsableCores();
    for (const Case c : {Case{0, cores}, Case{-3, cores}, Case{3, 3}, Case{1, 1}, Case{2, 2}}) {
        TPhysics::SetThreads(c.set);
        EXPECT_EQ(TPhysics::GetThreads(), c.inForce) << c.set;
        PhysicsSetThreads(c.set);
        EXPECT_EQ(PhysicsGetThreads(), c.inForce) << c.set;
    }
    kinetra::SetSplitSettings(kinetra::SplitSettings{});
    scenes::CratePile pile = scenes::MakeCratePileWorld(1100, true);  // 4400 masses
    auto splitIterations = [](int threads) {
        TPhysics::SetThreads(threads);
        const kinetra::SplitCounts before = kinetra::GetSplitCounts();
        for (int step = 0; step < 5; ++step) TPhysics::Update();
        return kinetra::GetSplitCounts().iterations - before.iterations;
    };
    EXPECT_EQ(splitIterations(1), 0);
    EXPECT_GT(splitIterations(2), 0);
}

// The step queues its contacts in pieces on every thread it may use, and
// the queue makes events of them from a pool of spare ones: an event the
// caller still holds never goes back to the pool, and keeps what it said.
TEST_F(SplitStepTest, EventsHeldAcrossASplitStepAreNeverReused) {
    kinetra::SetSplitSettings(kinetra::SplitSettings{4, 0, false});
    scenes::CratePile pile = scenes::MakeCratePileWorld(400, true);
    for (int step = 0; step < 200; ++step) TPhysics::Update();
    struct Said {
        std::shared_ptr<TColEvent> event;
        TObject* mass;
        TObject* other;
        float x, y, force;
    };
    std::vector<Said> held;
    for (size_t k = 0; k < TColEvent::eventQueue.Count(); k += 3) {  // every third
        const std::shared_ptr<TColEvent>& e = TColEvent::eventQueue[k];
        held.push_back({e, e->obj1.get(), e->obj2.get(), e->x, e->y, e->force});
    }
    ASSERT_GT(held.size(), 400u);
    for (int step = 0; step < 3; ++step) TPhysics::Update();
    std::set<const TColEvent*> queued;
    for (const auto& e : TColEvent::eventQueue) queued.insert(e.get());
    EXPECT_GT(queued.size(), 1200u);
    for (const Said& h : held) {
        EXPECT_FALSE(queued.count(h.event.get()));
        EXPECT_EQ(h.event->obj1.get(), h.mass);
        EXPECT_EQ(h.event->obj2.get(), h.other);
        EXPECT_EQ(std::bit_cast<uint32_t>(h.event->force), std::bit_cast<uint32_t>(h.force));
        EXPECT_EQ(std::bit_cast<uint32_t>(h.event->x), std::bit_cast<uint32_t>(h.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(h.event->y), std::bit_cast<uint32_t>(h.y));
    }
}

// The scan leaves out pairs that pass the box test but lie too far apart to
// overlap; pairs just inside and just outside touching distance, straight
// and along a diagonal, must come out as testing them fully does.
TEST_F(SplitStepTest, PairsAtTheEdgeOfTouchingResolveAsOnTheMasses) {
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
                    auto a = heap::Mass(masses, 100.25f, 100.5f, -1);
                    auto b = heap::Mass(masses, 100.25f + gap, 100.5f + (diagonal ? gap : 0.0f), -1);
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
                const Outcome unwatched = run(false);
                const Outcome watched = run(true);
                EXPECT_EQ(unwatched.numbers, watched.numbers);
                EXPECT_EQ(unwatched.events, watched.events);
            }
        }
    }
}

}  // namespace
