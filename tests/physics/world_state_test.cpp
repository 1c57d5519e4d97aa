// Saving and restoring the whole world: every step after a restore gives, bit
// for bit, what the steps after the save gave in a run that never saved,
// whatever happened between the save and the restore; restoring works in
// place on the caller's handles; and a restore that cannot work changes
// nothing.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/scenes.h"
#include "physics/advbody.h"
#include "physics/step/split.h"
#include "physics/world_state.h"
#include "physics_test.h"

namespace {

// What a scene's builder and its changes after the save hold on to.
struct Held {
    std::vector<std::shared_ptr<TBody>> bodies;
    std::vector<std::shared_ptr<TAdvBody>> advBodies;
    std::vector<std::shared_ptr<TMass>> masses;
    std::vector<std::shared_ptr<TZone>> zones;
    std::vector<std::shared_ptr<TColEvent>> events;
};

void AddPile(Held& held, int crates) {
    scenes::CratePile pile = scenes::BuildCratePile(crates);
    held.bodies.insert(held.bodies.end(), pile.crates.begin(), pile.crates.end());
    held.masses.insert(held.masses.end(), pile.masses.begin(), pile.masses.end());
}

void PileWorld(Held& held, int crates) {
    scenes::MakeCratePileWorld(0, true);
    AddPile(held, crates);
}

void LevelWithCrates(Held& held) {
    scenes::LevelScene level = scenes::MakeLevelWorld(40, "media/level.knz");
    ASSERT_TRUE(level.level);
    held.zones.push_back(level.level);
    held.bodies = level.crates;
}

void BuggyOnTheLevel(Held& held) {
    LevelWithCrates(held);
    const char* parts[] = {"media/wheel1.knb", "media/wheel2.knb", "media/chassis.knb"};
    const float at[][2] = {{60, 960}, {110, 960}, {85, 930}};
    for (int k = 0; k < 3; ++k) {
        auto body = TAdvBody::Load(parts[k], 1);
        ASSERT_TRUE(body) << parts[k];
        body->Position(at[k][0], at[k][1]);
        held.advBodies.push_back(body);
    }
}

// One zone of every style, with a pile dropping on them.
void ZoneStyles(Held& held) {
    PileWorld(held, 60);
    held.zones = scenes::AddZoneStyles();
}

ObjectPtr ScaleForces(int, const ObjectPtr& data, const ObjectPtr&) {
    auto ev = std::static_pointer_cast<TColEvent>(data);
    if (ev->id == TColEvent::MASS_BOUNDS) return nullptr;  // dropped
    ev->force *= 0.5f;
    return data;
}

// Events of the caller's own: some polled, the current one among them, and
// some still queued, with the queue in MODE_REPLACE.
void PostedEvents(Held& held) {
    PileWorld(held, 30);
    TColEvent::SetMode(TColEvent::MODE_REPLACE);
    auto other = std::make_shared<TBody>();
    held.bodies.push_back(other);
    for (int k = 0; k < 6; ++k)
        TColEvent::Emit(TColEvent::Create(held.masses[static_cast<size_t>(k)], other, k * 1.5f, -k, k + 0.25f));
    TColEvent::Poll();
    TColEvent::Poll();
}

// What a run does between the save and the restore: nothing of it may show
// after the restore.
void ChangeEverything(Held& held) {
    TPhysics::SetGravity(0.3f, -0.2f);
    TPhysics::SetIterations(2);
    TPhysics::SetFriction(0.25f);
    TPhysics::UseShiftedGrid(0);
    TPhysics::SetBounds(-10, -10, 1500, 1200);
    TPhysics::SetDrawCoords(5, 6);
    TMass::nextColGroup -= 7;
    for (size_t k = 0; k < held.masses.size(); k += 3) {
        held.masses[k]->SetVelocity(1.5f, -2.0f);
        held.masses[k]->SetRadius(6.0f);
    }
    TColEvent::SetMode(TColEvent::MODE_DISCARD);
    while (TColEvent::Poll()) {
    }
}

void EditZones(Held& held) {
    for (auto& zone : held.zones) {
        zone->Move(30, -20);
        zone->Turn(5);
        zone->VertAddLast(7, 9);
        zone->SetColGroup(0);
    }
    if (!held.zones.empty()) held.zones.front()->Free();
    TZone::Create({0, 1000, 2000, 1100}, TZone::LINE, 1.0f, 1, 3);
}

void ClearBodiesAddCrates(Held& held) {
    for (size_t k = 0; k < held.bodies.size(); k += 2) held.bodies[k]->Clear();
    for (auto& body : held.advBodies) body->DeActivate();
    std::vector<std::shared_ptr<TMass>> masses;
    for (int k = 0; k < 8; ++k) held.bodies.push_back(scenes::AddCrate(300.0f + 30 * k, 200.0f, masses));
}

// Masses no list holds that a step still moves: a crate's corner taken out
// of the world while its constraints stay in it, and a loose mass filed in
// the grid that the pile runs into.
void MassesOutsideTheLists(Held& held) {
    PileWorld(held, 40);
    TMass& corner = *held.masses[5];
    while (corner.IsActive()) corner.SubRef();
    auto loose = TMass::Create(held.masses[9]->posX, held.masses[9]->posY - 8, 1, 6, 0.5f, -1);
    loose->AddToGrid();
    held.masses.push_back(loose);
}

struct Case {
    std::string name;
    std::function<void(Held&)> build;
    std::function<void(Held&)> afterSave;
    int threads = 1;
    std::function<void()> hook = nullptr;
};

class WorldStateTest : public PhysicsTest {
protected:
    void TearDown() override {
        kinetra::SetSplitSettings(kinetra::SplitSettings{});
        PhysicsTest::TearDown();
    }

    static constexpr int WARM_STEPS = 40;
    static constexpr int CHANGED_STEPS = 7;
    static constexpr int COMPARED_STEPS = 60;

    // A fresh world for the case, as if the process had just started.
    static void Build(const Case& c, Held& held) {
        Reset();
        TMass::nextColGroup = -2;
        kinetra::SetSplitSettings(kinetra::SplitSettings{c.threads, 0, false});
        c.build(held);
        for (int k = 0; k < WARM_STEPS; ++k) TPhysics::Update();
    }

    static std::vector<uint64_t> StepHashes(int steps) {
        std::vector<uint64_t> hashes;
        for (int k = 0; k < steps; ++k) {
            TPhysics::Update();
            hashes.push_back(TPhysics::StateHash());
        }
        return hashes;
    }
};

TEST_F(WorldStateTest, StepsAfterARestoreRepeatTheStepsAfterTheSave) {
    const Case cases[] = {
        {"level with crates", LevelWithCrates, ChangeEverything},
        {"buggy with its rigs", BuggyOnTheLevel, ClearBodiesAddCrates},
        {"hooks registered", [](Held& h) { PileWorld(h, 50); }, ChangeEverything, 1,
         [] { platform::AddHook(TColEvent::colHookId, ScaleForces); }},
        {"events posted and pending", PostedEvents, ChangeEverything},
        {"zones moved or edited", ZoneStyles, EditZones},
        {"bodies cleared and crates added", [](Held& h) { PileWorld(h, 80); }, ClearBodiesAddCrates},
        {"gravity and iterations changed", ZoneStyles, ChangeEverything},
        {"two threads", [](Held& h) { PileWorld(h, 300); }, ClearBodiesAddCrates, 2},
        {"masses outside the lists", MassesOutsideTheLists, ChangeEverything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hook) c.hook();
        Held never;
        // The run that never saved, on one thread.
        Build(Case{c.name, c.build, nullptr, 1, nullptr}, never);
        const uint64_t atSave = TPhysics::StateHash();
        const std::vector<uint64_t> expected = StepHashes(COMPARED_STEPS);

        Held held;
        Build(c, held);
        const std::shared_ptr<TWorldState> state = TPhysics::SaveState();
        ASSERT_TRUE(state);
        EXPECT_EQ(state->Hash(), atSave);
        c.afterSave(held);
        StepHashes(CHANGED_STEPS);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first restore" : "second restore");
            ASSERT_EQ(TPhysics::RestoreState(state), 0);
            EXPECT_EQ(TPhysics::StateHash(), atSave);
            EXPECT_EQ(StepHashes(COMPARED_STEPS), expected);
        }
        if (c.hook) platform::RemoveHook(TColEvent::colHookId, ScaleForces);
    }
}

// A world of two masses joined in a body, above a line zone.
struct TwoMasses {
    std::shared_ptr<TBody> body = std::make_shared<TBody>();
    std::shared_ptr<TMass> a, b;
    std::shared_ptr<TConstraint> ab;
    std::shared_ptr<TZone> zone;
};
TwoMasses MakeTwoMasses() {
    TPhysics::Create(1000, 1000, 0.1f, 0, 4);
    TwoMasses w;
    w.a = TMass::Create(100, 100, 1, 5, 0.5f, -1);
    w.b = TMass::Create(130, 100, 1, 5, 0.5f, -1);
    w.ab = TConstraint::Create(w.a, w.b, -1, 1);
    w.ab->Assign(w.body);
    w.zone = TZone::Create({0, 900, 1000, 900}, TZone::LINE, 1, 1, 3);
    return w;
}

TEST_F(WorldStateTest, RestoringWorksOnTheCallersHandles) {
    auto [body, a, b, ab, zone] = MakeTwoMasses();
    TColEvent::Emit(TColEvent::Create(a, zone, 1, 2, 3));
    const auto polled = TColEvent::Poll();
    const auto state = TPhysics::SaveState();

    a->Position(500, 500);
    polled->force = 99;
    ab->SetRestLength(80);
    body->Clear();  // a, b and ab leave the world
    zone->Free();
    auto late = TMass::Create(0, 0, 1, 5, 0, -1);
    late->AddRef();  // joins after the save
    auto lateZone = TZone::Create({0, 0, 10, 10}, TZone::FILL, 1, 1, 3);
    TPhysics::Update();

    ASSERT_EQ(TPhysics::RestoreState(state), 0);
    EXPECT_EQ(a->GetX(), 100);
    EXPECT_EQ(ab->GetRestLength(), 30);
    EXPECT_TRUE(a->IsActive() && b->IsActive());
    EXPECT_TRUE(TPhysics::massList->Contains(*a) && TPhysics::massList->Contains(*b));
    EXPECT_TRUE(TPhysics::constraintList->Contains(*ab));
    EXPECT_TRUE(TPhysics::zoneList->Contains(*zone));
    // Listed after the save: out of the lists, still the holders'.
    EXPECT_FALSE(TPhysics::massList->Contains(*late));
    EXPECT_FALSE(TPhysics::zoneList->Contains(*lateZone));
    EXPECT_FALSE(late->gridlink);
    // The polled event is the current one again, the same object, as it was.
    EXPECT_EQ(TColEvent::GetCurrent(), polled);
    EXPECT_EQ(polled->GetForce(), 3);
    EXPECT_EQ(TColEvent::Seek(a, zone), polled);
    EXPECT_EQ(TColEvent::Poll(), nullptr);
}

// Every number a state holds comes back to the bit, whether the state keeps
// it for every object alike, in runs of neighbours or one by one, and an
// event keeps an id other than the one its objects would give it, held by
// the caller or not.
TEST_F(WorldStateTest, ARestorePutsBackEveryNumberOfEveryObject) {
    TPhysics::Create(1000, 1000, 0.1f, 0, 4);
    auto body = std::make_shared<TBody>();
    std::vector<std::shared_ptr<TMass>> masses;
    for (int i = 0; i < 64; ++i) {
        // Friction alike for all, mass and group in runs, radius one by one.
        masses.push_back(TMass::Create(10.0f + 7 * i, 20.0f + (i % 5), 1.0f + static_cast<float>(i / 8),
                                       2.0f + 0.01f * static_cast<float>(i), 0.5f, i < 40 ? -1 : 5));
        if (i % 5 == 0) masses.back()->Freeze();
        if (i % 9 == 0) masses.back()->AddRef();
    }
    std::vector<std::shared_ptr<TConstraint>> constraints;
    for (int i = 0; i + 1 < 64; ++i) {
        constraints.push_back(TConstraint::Create(masses[static_cast<size_t>(i)], masses[static_cast<size_t>(i + 1)],
                                                  -1, i % 2 ? 0.5f : 0.25f));
        constraints.back()->Assign(body);
    }
    for (auto& m : masses) m->AddRef();
    for (int k = 0; k < 3; ++k) TPhysics::Update();
    auto held = TColEvent::Create(masses[0], masses[1], 1, 2, 3);
    held->id = 7;
    TColEvent::Emit(held);
    {
        auto loose = TColEvent::Create(masses[2], masses[3], 4, 5, 6);
        loose->id = 9;
        TColEvent::Emit(loose);
    }

    using Numbers = std::vector<uint32_t>;
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    auto numbers = [&] {
        Numbers out;
        for (const auto& m : masses)
            for (uint32_t w : {bits(m->posX), bits(m->posY), bits(m->oldPosX), bits(m->oldPosY), bits(m->mass),
                               bits(m->radius), bits(m->colGroup), bits(m->friction), static_cast<uint32_t>(m->frozen),
                               static_cast<uint32_t>(m->refCounter)})
                out.push_back(w);
        for (const auto& c : constraints)
            for (uint32_t w : {bits(c->restLength), bits(c->stiffness), static_cast<uint32_t>(c->refCounter)})
                out.push_back(w);
        return out;
    };
    const Numbers saved = numbers();
    const auto state = TPhysics::SaveState();

    for (size_t i = 0; i < masses.size(); ++i) {
        TMass& m = *masses[i];
        for (float* f : {&m.posX, &m.posY, &m.oldPosX, &m.oldPosY, &m.mass, &m.radius, &m.colGroup, &m.friction})
            *f += 1.0f + static_cast<float>(i % 3);
        m.frozen = !m.frozen;
        m.refCounter += 2;
    }
    for (auto& c : constraints) {
        c->restLength += 1;
        c->stiffness = 0.9f;
        c->refCounter += 1;
    }
    held->id = 1;
    TColEvent::Flush();
    ASSERT_NE(numbers(), saved);

    ASSERT_EQ(TPhysics::RestoreState(state), 0);
    EXPECT_EQ(numbers(), saved);
    EXPECT_EQ(TColEvent::Seek(masses[0], masses[1]), held);
    EXPECT_EQ(held->id, 7);
    const auto loose = TColEvent::Seek(masses[2], masses[3]);
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->id, 9);
    EXPECT_EQ(loose->GetForce(), 6);
}

// A state holds the objects that leave the world after it was taken for as
// long as it lives, and no longer: once it goes they end with the last
// holder, the world's lists if the state put them back there.
TEST_F(WorldStateTest, AStateHoldsWhatLeftTheWorldWhileItLives) {
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "restored, then the world freed" : "never restored");
        Reset();
        auto [body, a, b, ab, zone] = MakeTwoMasses();
        TPhysics::Update();
        const std::weak_ptr<TMass> wa = a, wb = b;
        const std::weak_ptr<TConstraint> wab = ab;
        const std::weak_ptr<TZone> wzone = zone;
        auto alive = [&] { return !wa.expired() && !wb.expired() && !wab.expired() && !wzone.expired(); };
        auto gone = [&] { return wa.expired() && wb.expired() && wab.expired() && wzone.expired(); };

        auto state = TPhysics::SaveState();
        auto later = TPhysics::SaveState();  // a second state of the same lists
        body->Clear();
        zone->Free();
        body.reset();
        a.reset();
        b.reset();
        ab.reset();
        zone.reset();
        TColEvent::Flush();
        TPhysics::Update();
        EXPECT_TRUE(alive());
        later.reset();
        EXPECT_TRUE(alive());

        if (restored) {
            ASSERT_EQ(TPhysics::RestoreState(state), 0);
            state.reset();
            ASSERT_TRUE(alive());
            EXPECT_TRUE(TPhysics::massList->Contains(*wa.lock()));
            EXPECT_TRUE(TPhysics::constraintList->Contains(*wab.lock()));
            EXPECT_TRUE(TPhysics::zoneList->Contains(*wzone.lock()));
            TPhysics::Update();
            TColEvent::Flush();
            TPhysics::Free();
        } else {
            state.reset();
        }
        EXPECT_TRUE(gone());
    }
}

TEST_F(WorldStateTest, ARestoreThatCannotWorkChangesNothing) {
    EXPECT_EQ(TPhysics::SaveState(), nullptr);
    EXPECT_EQ(TPhysics::StateHash(), 0u);
    EXPECT_EQ(TPhysics::RestoreState(nullptr), -1);

    TPhysics::Create(1000, 1000, 0.1f, 0, 4);
    auto m = ActiveMass(10, 10);
    const auto freedWorld = TPhysics::SaveState();
    TPhysics::Free();
    EXPECT_EQ(TPhysics::RestoreState(freedWorld), -1);
    EXPECT_EQ(TPhysics::currentWorld, nullptr);

    TPhysics::Create(1000, 1000, 0.1f, 0, 4);
    const uint64_t fresh = TPhysics::StateHash();
    EXPECT_EQ(TPhysics::RestoreState(freedWorld), -1);  // a replaced world's
    EXPECT_EQ(TPhysics::StateHash(), fresh);
    EXPECT_FALSE(TPhysics::massList->Contains(*m));
}

// A hook that restores in the middle of a step is refused: the step walks
// the lists and cells it would change.
std::shared_ptr<TWorldState> savedForHook;
int hookRestores = 0;
ObjectPtr RestoreFromHook(int, const ObjectPtr& data, const ObjectPtr&) {
    hookRestores += TPhysics::RestoreState(savedForHook) == -1;
    return data;
}

TEST_F(WorldStateTest, ARestoreFromInsideAStepIsRefused) {
    TPhysics::Create(1000, 1000, 0.1f, 0, 4);
    auto m = ActiveMass(10, 995);
    savedForHook = TPhysics::SaveState();
    Hook(RestoreFromHook);
    hookRestores = 0;
    TPhysics::Update();
    EXPECT_GT(hookRestores, 0);
    savedForHook.reset();
}

TEST_F(WorldStateTest, StatesOfAnUnchangedWorldShareTheirLists) {
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    Held held;
    AddPile(held, 100);
    TPhysics::Update();
    const auto first = TPhysics::SaveState();
    const size_t alone = first->Bytes();
    TPhysics::Update();
    const auto second = TPhysics::SaveState();
    EXPECT_LT(first->Bytes() + second->Bytes(), 2 * alone);
    EXPECT_GT(second->Bytes(), 400u * 16);  // a mass's position and old position alone take 16 bytes
}

// The hash covers what the step reads: a change of one bit in any part of
// the state changes it, and the same state hashes alike.
TEST_F(WorldStateTest, TheHashSeesEveryPartOfTheState) {
    auto build = [] {
        Reset();
        TMass::nextColGroup = -2;
        TPhysics::Create(1000, 1000, 0.1f, 0, 4);
    };
    build();
    Held held;
    AddPile(held, 3);
    auto zone = TZone::Create({0, 900, 1000, 900}, TZone::LINE, 1, 1, 3);
    TPhysics::Update();
    const uint64_t base = TPhysics::StateHash();
    EXPECT_EQ(TPhysics::StateHash(), base);
    const auto state = TPhysics::SaveState();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"gravity", [] { TPhysics::SetGravity(0, 0.1000001f); }},
        {"mass position", [&] { held.masses[0]->posX += 0.001f; }},
        {"mass velocity", [&] { held.masses[1]->oldPosY += 0.001f; }},
        {"frozen", [&] { held.masses[2]->Freeze(); }},
        {"activation count", [&] { held.masses[3]->AddRef(); }},
        {"rest length", [&] { held.bodies[0]->conList.front()->restLength += 0.001f; }},
        {"zone offset", [&] { zone->Move(0, 1); }},
        {"zone vertex", [&] { zone->VertPosition(1, 1000, 901); }},
        {"event", [&] { TColEvent::Emit(TColEvent::Create(held.masses[0], zone, 1, 1, 1)); }},
        {"posting mode", [] { TColEvent::SetMode(TColEvent::MODE_REPLACE); }},
        {"fresh groups", [] { --TMass::nextColGroup; }},
        {"list order", [&] { held.bodies[1]->Clear(); held.bodies[1]->conList.clear(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ASSERT_EQ(TPhysics::RestoreState(state), 0);
        ASSERT_EQ(TPhysics::StateHash(), base);
        change();
        EXPECT_NE(TPhysics::StateHash(), base);
    }
}

}  // namespace
