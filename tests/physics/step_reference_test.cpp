// The library's world step against the step written out plainly
// (reference_step.h), bit for bit, on a table of scenes: grid on and off, the
// three posting modes, zones of every style with the default and other
// responses, and collision hooks that change the world in the middle of a
// step. Both must leave everything the same: positions, velocities, the
// grid's cells and their order, the zones, and the event queue with its
// order, pairs and numbers. The library's step runs on every thread count
// from one to more than the machine has, splitting wherever it can.

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "heap_scene.h"
#include "physics/step/split.h"
#include "physics_test.h"
#include "reference_step.h"

namespace {

enum class Hook { NONE, PASS, CHANGE, REPLACE, DROP, MOVE, ACTIVATION, FREE_WORLD, NEW_WORLD, QUERY, POST, FLUSH };
enum class Response {
    DEFAULT,
    HALF,
    MOVE_ZONE,
    ADD_ZONE,
    FREE_ZONE,
    NESTED_STEP,
    NUDGE_OTHERS,
    STEP_THEN_NUDGE,
    READ_EVENTS
};

struct Scene {
    const char* name;
    bool grid = true;
    int gridSize = 64;
    int mode = TColEvent::MODE_UPDATE;
    bool oddities = false;  // frozen, group 0, shared-group, coincident, NaN-group and unlisted masses
    bool fast = false;      // masses that cross many cells in a step, and a crowd around one mass
    bool zones = false;     // one zone of each style
    Response response = Response::DEFAULT;
    Hook hook = Hook::NONE;
    bool posts = false;  // the caller posts events of its own before each step
};

// What the callbacks of a run count and keep; fresh for every run.
struct Watch {
    int hookCalls = 0;
    int responses = 0;
    uint64_t seen = 0;  // a hash of what responses read of the queued events
    std::vector<std::shared_ptr<TMass>> loose;  // active masses the hooks may deactivate
    std::vector<std::shared_ptr<TMass>> spare;  // inactive masses the hooks may activate
    std::vector<std::shared_ptr<TZone>> zones;  // zones made by responses
    ObjectPtr custom = std::make_shared<TObject>();
    std::function<void()> step;  // the step under test, for a nested step
};
Watch watch;

// The context object of the hook: what it does.
struct HookKind : TObject {
    explicit HookKind(Hook k) : kind(k) {}
    Hook kind;
};

std::shared_ptr<TColEvent> AsEvent(const ObjectPtr& data) { return std::dynamic_pointer_cast<TColEvent>(data); }

ObjectPtr OnEvent(int, const ObjectPtr& data, const ObjectPtr& context) {
    const int n = ++watch.hookCalls;
    const Hook kind = static_cast<const HookKind&>(*context).kind;
    const std::shared_ptr<TColEvent> ev = AsEvent(data);
    if (!ev) return data;
    switch (kind) {
        case Hook::NONE:
        case Hook::PASS: return data;
        case Hook::CHANGE:
            ev->force *= 0.5f;
            ev->x += 0.25f;
            return data;
        case Hook::REPLACE:
            if (n % 7 == 0) return TColEvent::Create(ev->obj1, watch.custom, ev->x, ev->y, 1.0f);
            if (n % 3 == 0) return TColEvent::Create(ev->obj1, ev->obj2, ev->x + 1.0f, ev->y, ev->force * 2.0f);
            return data;
        case Hook::DROP:
            if (n % 5 == 0) return watch.custom;  // not an event: dropped too
            return n % 2 == 0 ? nullptr : data;
        case Hook::MOVE:
            if (n % 4 == 0) ev->obj1->Move(0.1f, -0.2f);
            if (n % 6 == 0)
                if (auto other = ev->GetMass2()) other->Translate(-0.3f, 0.1f);
            if (n % 50 == 0) ev->obj1->Position(ev->obj1->posX, ev->obj1->posY - 40.0f);  // over a cell or two
            return data;
        case Hook::ACTIVATION:
            if (n % 29 == 0 && !watch.loose.empty()) {
                watch.loose.back()->SubRef();
                watch.spare.push_back(watch.loose.back());
                watch.loose.pop_back();
            }
            if (n % 31 == 0 && !watch.spare.empty()) {
                watch.spare.front()->AddRef();
                watch.loose.push_back(watch.spare.front());
                watch.spare.erase(watch.spare.begin());
            }
            if (n % 97 == 0) ev->obj1->Freeze();
            if (n % 41 == 0) ev->obj1->Thaw();
            if (n % 43 == 0) ev->obj1->AddToGrid();
            return data;
        case Hook::FREE_WORLD:
            if (n == 700) TPhysics::Free();
            return data;
        case Hook::NEW_WORLD:
            if (n == 600) {
                TPhysics::Create(300, 200, 0.2f, 0, 2);
                TPhysics::UseShiftedGrid(1);
                for (auto& m : watch.spare) m->AddRef();  // listed in the new world
                watch.loose.insert(watch.loose.end(), watch.spare.begin(), watch.spare.end());
                watch.spare.clear();
            }
            return data;
        case Hook::QUERY:
            if (n % 10 == 0)
                if (auto queued = TColEvent::Seek(ev->obj1, ev->obj2)) queued->force += 1.0f;
            if (n % 45 == 0) TColEvent::Poll();
            return data;
        case Hook::POST:
            if (n % 6 == 0)
                TColEvent::Post(TColEvent::Create(ev->obj1, ev->obj2, 1.0f, 2.0f, 3.0f), TColEvent::MODE_REPLACE);
            if (n % 9 == 0) TColEvent::Emit(TColEvent::Create(ev->obj1, watch.custom, 4.0f, 5.0f, 6.0f));
            return data;
        case Hook::FLUSH:
            if (n % 300 == 0) TColEvent::Flush();
            return data;
    }
    return data;
}

int HalfPush(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    ++watch.responses;
    mass.posX += nx * depth * 0.5f;
    mass.posY += ny * depth * 0.5f;
    (void)zone;
    return 0;
}

int MovingZone(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    if (++watch.responses % 50 == 0) zone.Move(0.5f, 0.0f);
    return TZone::ColDefault(zone, mass, nx, ny, depth);
}

int AddingZone(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    const int n = ++watch.responses;
    if (n % 60 == 0) {
        const float x = 40.0f + static_cast<float>((n / 60) % 8) * 40.0f;
        watch.zones.push_back(TZone::Create({x, 200, x + 30, 200, x + 30, 230, x, 230}, TZone::FILL, 0.3f, 1, 4));
    }
    return TZone::ColDefault(zone, mass, nx, ny, depth);
}

int FreeingZone(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    const int n = ++watch.responses;
    TZone::ColDefault(zone, mass, nx, ny, depth);
    if (n == 40) zone.Free();  // itself, in the middle of its contact
    if (n == 90 && TPhysics::zoneList && TPhysics::zoneList->First()) TPhysics::zoneList->First()->Free();
    return 0;
}

int NestedStep(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    TZone::ColDefault(zone, mass, nx, ny, depth);
    if (++watch.responses == 120) watch.step();
    return 0;
}

// Moves and grows other masses through their fields, which nothing but the
// masses themselves records.
void Nudge(int n, int every = 13) {
    if (!TPhysics::massList) return;
    int k = 0;
    for (TMass* m = TPhysics::massList->First(); m; m = TMassList::Next(*m), ++k) {
        if (k % every != n % every) continue;
        m->posX += (k % 2 ? 0.75f : -0.75f);
        m->posY -= 0.5f;
        if (k % 3 == 0) m->radius *= 1.01f;
    }
}
int NudgingOthers(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    TZone::ColDefault(zone, mass, nx, ny, depth);
    const int n = ++watch.responses;
    if (n % 7 == 0) Nudge(n);
    return 0;
}

// Once: hands every zone back to the default response, steps the world (a
// step that runs no outside code of its own), then moves other masses. What
// the nested step knew of them is out of date when the outer step goes on.
int SteppingThenNudging(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    TZone::ColDefault(zone, mass, nx, ny, depth);
    const int n = ++watch.responses;
    if (n != 150 || !TPhysics::zoneList) return 0;
    for (TZone* z = TPhysics::zoneList->First(); z; z = TZoneList::Next(*z)) z->ColResponse = TZone::ColDefault;
    watch.step();
    Nudge(n, 2);
    return 0;
}

// Reads every queued event in the middle of the step.
int ReadingEvents(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    TZone::ColDefault(zone, mass, nx, ny, depth);
    if (++watch.responses % 5 != 0) return 0;
    for (const auto& ev : TColEvent::eventQueue)
        for (float f : {ev->x, ev->y, ev->force}) watch.seen = watch.seen * 1000003u + std::bit_cast<uint32_t>(f);
    return 0;
}

TZone::Response ResponseOf(Response r) {
    switch (r) {
        case Response::DEFAULT: return nullptr;
        case Response::HALF: return HalfPush;
        case Response::MOVE_ZONE: return MovingZone;
        case Response::ADD_ZONE: return AddingZone;
        case Response::FREE_ZONE: return FreeingZone;
        case Response::NESTED_STEP: return NestedStep;
        case Response::NUDGE_OTHERS: return NudgingOthers;
        case Response::STEP_THEN_NUDGE: return SteppingThenNudging;
        case Response::READ_EVENTS: return ReadingEvents;
    }
    return nullptr;
}

struct Outcome {
    std::vector<uint32_t> numbers;   // the bits of every float read, in order
    std::vector<std::string> cells;  // the masses of each used cell, in order
    std::vector<std::string> events;
    std::vector<std::string> zones;
    int hookCalls = 0;
    int responses = 0;
    uint64_t seen = 0;
};

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Everything a step may change, with masses named by their place in `masses`.
Outcome Read(const std::vector<std::shared_ptr<TMass>>& masses, const std::vector<std::shared_ptr<TZone>>& zones,
             const std::vector<std::shared_ptr<TPhysics>>& worlds) {
    std::map<const TObject*, std::string> name;
    for (size_t k = 0; k < masses.size(); ++k) name[masses[k].get()] = "m" + std::to_string(k);
    for (size_t k = 0; k < zones.size(); ++k) name[zones[k].get()] = "z" + std::to_string(k);
    for (size_t k = 0; k < worlds.size(); ++k) name[worlds[k].get()] = "W" + std::to_string(k);
    name[watch.custom.get()] = "custom";
    auto named = [&](const TObject* o) { return name.count(o) ? name[o] : o ? "?" : "-"; };

    Outcome out;
    for (const auto& m : masses) {
        for (float f : {m->posX, m->posY, m->oldPosX, m->oldPosY}) out.numbers.push_back(Bits(f));
        out.numbers.push_back(static_cast<uint32_t>(m->gridx));
        out.numbers.push_back(static_cast<uint32_t>(m->gridy));
        out.numbers.push_back(static_cast<uint32_t>(m->refCounter));
        out.numbers.push_back(static_cast<uint32_t>(m->frozen));
    }
    for (size_t w = 0; w < worlds.size(); ++w)
        for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx)
            for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy) {
                std::string cell;
                for (TMass& m : worlds[w]->shiftgrid[gx][gy]) cell += named(&m) + " ";
                if (!cell.empty())
                    out.cells.push_back(std::to_string(w) + ":" + std::to_string(gx) + "," + std::to_string(gy) + ": " + cell);
            }
    for (const auto& ev : TColEvent::eventQueue)
        out.events.push_back(std::to_string(ev->id) + " " + named(ev->obj1.get()) + " " + named(ev->obj2.get()) + " " +
                             std::to_string(Bits(ev->x)) + " " + std::to_string(Bits(ev->y)) + " " +
                             std::to_string(Bits(ev->force)));
    if (auto current = TColEvent::GetCurrent()) out.events.push_back("current " + named(current->obj1.get()));
    for (const auto& z : zones)
        out.zones.push_back(std::to_string(Bits(z->offsetX)) + " " +
                            (TPhysics::zoneList && TPhysics::zoneList->Contains(*z) ? "listed" : "out"));
    out.hookCalls = watch.hookCalls;
    out.responses = watch.responses;
    out.seen = watch.seen;
    return out;
}

void AddZones(std::vector<std::shared_ptr<TZone>>& zones, Response response) {
    // A slanted line across the heap, an open box, a wedge of ground on the
    // right and a hole round nearly the whole world.
    zones.push_back(TZone::Create({30, 150, 200, 175}, TZone::LINE, 0.5f, 1, 5));
    zones.push_back(TZone::Create({250, 120, 330, 120, 330, 170, 250, 170}, TZone::LOOP, 0.2f, 2, 5));
    zones.push_back(TZone::Create({280, 300, 400, 230, 400, 300}, TZone::FILL, 0.8f, 3, 6));
    zones.push_back(TZone::Create({5, 5, 395, 5, 395, 285, 200, 296, 5, 285}, TZone::HOLE, 0.4f, 4, 6));
    zones.push_back(TZone::Create({100, 60, 140, 60, 140, 80, 100, 80}, TZone::FILL, 0.4f, 77, 4));  // one crate's group
    for (auto& z : zones) z->OverrideCollision(ResponseOf(response));
}

// Builds the scene and runs `steps` steps of `step`.
Outcome Run(const Scene& s, const std::function<void()>& step, int steps = 120) {
    watch = Watch{};
    watch.step = step;
    TColEvent::SetMode(s.mode);
    heap::Heap h = heap::Make({s.grid, s.gridSize, s.oddities, s.fast});
    std::vector<std::shared_ptr<TMass>>& masses = h.masses;
    std::vector<std::shared_ptr<TZone>> zones;
    std::vector<std::shared_ptr<TPhysics>>& worlds = h.worlds;
    // Loose masses, some active, some waiting.
    for (int k = 0; k < 12; ++k) {
        auto m = heap::Mass(masses, 20.0f + 30.0f * static_cast<float>(k), 20.0f + 3.0f * static_cast<float>(k), -1, 3);
        if (k % 3 == 2) {
            watch.spare.push_back(m);
        } else {
            m->AddRef();
            watch.loose.push_back(m);
        }
    }
    if (s.zones) AddZones(zones, s.response);

    const auto context = std::make_shared<HookKind>(s.hook);
    if (s.hook != Hook::NONE) platform::AddHook(TColEvent::colHookId, OnEvent, context);
    for (int n = 0; n < steps; ++n) {
        if (s.posts && masses.size() > 2) {
            TColEvent::Post(TColEvent::Create(masses[0], masses[1], 1, 2, 3), TColEvent::MODE_UPDATE);
            TColEvent::Emit(TColEvent::Create(masses[2], watch.custom, 4, 5, 6));
        }
        step();
        if (TPhysics::currentWorld && TPhysics::currentWorld != worlds.back()) worlds.push_back(TPhysics::currentWorld);
    }
    if (s.hook != Hook::NONE) platform::RemoveHook(TColEvent::colHookId, OnEvent, context);
    zones.insert(zones.end(), watch.zones.begin(), watch.zones.end());
    Outcome out = Read(masses, zones, worlds);
    TPhysics::Free();
    TColEvent::Flush();
    return out;
}

class StepReferenceTest : public PhysicsTest {
protected:
    void TearDown() override {
        kinetra::SetSplitSettings(TestSplitSettings());
        PhysicsTest::TearDown();
    }
};

// Whether code of the caller's runs in every step of the scene, which keeps
// it on one thread. STEP_THEN_NUDGE hands the zones back their default
// response part of the way through.
bool OutsideCodeThroughout(const Scene& s) {
    return s.hook != Hook::NONE || (s.response != Response::DEFAULT && s.response != Response::STEP_THEN_NUDGE);
}

void ExpectSameAsReference(const Scene& s) {
    SCOPED_TRACE(s.name);
    const Outcome literal = Run(s, [] { reference::Update(); });
    // Every count, or under ThreadSanitizer (which slows the step many
    // times) the one of the run.
    const int fixed = TestSplitSettings().threads;
    const std::vector<int> counts = fixed > 0 ? std::vector<int>{fixed} : std::vector<int>{1, 2, 3, 4, 8};
    for (int threads : counts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        kinetra::SetSplitSettings(kinetra::SplitSettings{threads, 0, false});
        const kinetra::SplitCounts before = kinetra::GetSplitCounts();
        const Outcome library = Run(s, [] { TPhysics::Update(); });
        const int64_t split = kinetra::GetSplitCounts().iterations - before.iterations;
        EXPECT_EQ(library.numbers, literal.numbers);
        EXPECT_EQ(library.cells, literal.cells);
        EXPECT_EQ(library.events, literal.events);
        EXPECT_EQ(library.zones, literal.zones);
        EXPECT_EQ(library.hookCalls, literal.hookCalls);
        EXPECT_EQ(library.responses, literal.responses);
        EXPECT_EQ(library.seen, literal.seen);
        if (threads == 1 || !s.grid || OutsideCodeThroughout(s)) {
            EXPECT_EQ(split, 0);
        } else if (s.response == Response::DEFAULT && !s.fast) {
            EXPECT_GT(split, 100);  // of the 480
        }
    }
    kinetra::SetSplitSettings(TestSplitSettings());
    // The scene does what it is there for.
    if (s.mode != TColEvent::MODE_DISCARD && s.hook != Hook::FREE_WORLD) {
        EXPECT_FALSE(literal.events.empty());
    }
    if (s.hook != Hook::NONE) {
        EXPECT_GT(literal.hookCalls, 500);
    }
    if (s.response != Response::DEFAULT) {
        // STEP_THEN_NUDGE gives the zones their default response at its 150th.
        EXPECT_GT(literal.responses, s.response == Response::STEP_THEN_NUDGE ? 149 : 200);
    }
}

TEST_F(StepReferenceTest, BareScenesInEveryPostingMode) {
    const Scene scenes[] = {
        {.name = "grid"},
        {.name = "grid with oddities", .oddities = true},
        {.name = "coarse grid", .gridSize = 8, .oddities = true},
        {.name = "grid, forces replaced", .gridSize = 32, .mode = TColEvent::MODE_REPLACE, .oddities = true},
        {.name = "grid, events discarded", .mode = TColEvent::MODE_DISCARD, .oddities = true},
        {.name = "grid with fast masses", .oddities = true, .fast = true},
        {.name = "no grid", .grid = false},
        {.name = "no grid with oddities", .grid = false, .oddities = true},
        {.name = "no grid, forces replaced", .grid = false, .mode = TColEvent::MODE_REPLACE, .oddities = true},
        {.name = "no grid, events discarded", .grid = false, .mode = TColEvent::MODE_DISCARD},
        {.name = "events posted before each step", .oddities = true, .posts = true},
        {.name = "no grid, events posted before each step", .grid = false, .posts = true},
    };
    for (const Scene& s : scenes) ExpectSameAsReference(s);
}

TEST_F(StepReferenceTest, ZonesOfEveryStyleAndTheirResponses) {
    const Scene scenes[] = {
        {.name = "zones", .oddities = true, .zones = true},
        {.name = "zones, no grid", .grid = false, .zones = true},
        {.name = "zones, forces replaced", .mode = TColEvent::MODE_REPLACE, .zones = true},
        {.name = "zones, events discarded", .mode = TColEvent::MODE_DISCARD, .zones = true},
        {.name = "zones with fast masses", .fast = true, .zones = true},
        {.name = "a response of its own", .zones = true, .response = Response::HALF},
        {.name = "a response that moves its zone", .zones = true, .response = Response::MOVE_ZONE},
        {.name = "a response that adds zones", .zones = true, .response = Response::ADD_ZONE},
        {.name = "a response that frees zones", .oddities = true, .zones = true, .response = Response::FREE_ZONE},
        {.name = "a response that steps the world", .zones = true, .response = Response::NESTED_STEP},
        {.name = "a response that moves other masses", .zones = true, .response = Response::NUDGE_OTHERS},
        {.name = "a response that steps the world, then moves other masses",
         .zones = true,
         .response = Response::STEP_THEN_NUDGE},
        {.name = "the same without the grid",
         .grid = false,
         .zones = true,
         .response = Response::STEP_THEN_NUDGE},
        {.name = "a response that reads the queued events", .zones = true, .response = Response::READ_EVENTS},
    };
    for (const Scene& s : scenes) ExpectSameAsReference(s);
}

TEST_F(StepReferenceTest, HooksThatChangeTheWorldMidStep) {
    const Scene scenes[] = {
        {.name = "pass-through hook", .oddities = true, .hook = Hook::PASS},
        {.name = "pass-through hook, no grid", .grid = false, .zones = true, .hook = Hook::PASS},
        {.name = "hook changing events", .zones = true, .hook = Hook::CHANGE},
        {.name = "hook replacing events", .mode = TColEvent::MODE_REPLACE, .zones = true, .hook = Hook::REPLACE},
        {.name = "hook dropping events", .oddities = true, .hook = Hook::DROP},
        {.name = "hook moving masses", .zones = true, .hook = Hook::MOVE},
        {.name = "hook moving masses, no grid", .grid = false, .hook = Hook::MOVE},
        {.name = "hook (de)activating masses", .oddities = true, .zones = true, .hook = Hook::ACTIVATION},
        {.name = "hook (de)activating masses, no grid", .grid = false, .hook = Hook::ACTIVATION},
        {.name = "hook freeing the world", .zones = true, .hook = Hook::FREE_WORLD},
        {.name = "hook freeing the world, no grid", .grid = false, .hook = Hook::FREE_WORLD},
        {.name = "hook making a new world", .zones = true, .hook = Hook::NEW_WORLD},
        {.name = "hook reading and polling the queue", .zones = true, .hook = Hook::QUERY},
        {.name = "hook posting events", .oddities = true, .hook = Hook::POST},
        {.name = "hook flushing the queue", .zones = true, .hook = Hook::FLUSH},
        {.name = "hook with events discarded", .mode = TColEvent::MODE_DISCARD, .zones = true, .hook = Hook::MOVE},
        {.name = "hook and a response of its own", .zones = true, .response = Response::HALF, .hook = Hook::CHANGE},
    };
    for (const Scene& s : scenes) ExpectSameAsReference(s);
}

}  // namespace
