// Objects end once nothing holds them: no reference cycles between the world,
// its lists, the grid, bodies and events.

#include <tuple>

#include "bench/scenes.h"
#include "physics_test.h"

namespace {

class LifetimeTest : public PhysicsTest {};

template <class T>
size_t Alive(const std::vector<std::weak_ptr<T>>& refs) {
    size_t n = 0;
    for (const auto& r : refs) n += !r.expired();
    return n;
}

TEST_F(LifetimeTest, FreedWorldReleasesItselfAndItsMasses) {
    std::weak_ptr<TPhysics> world = TPhysics::Create(800, 600, 0.1f, 0, 4);
    TPhysics::UseShiftedGrid(1);
    std::vector<std::weak_ptr<TMass>> masses;
    for (int k = 0; k < 20; ++k) {
        auto m = TMass::Create(20.0f + 7 * k, 590, 1, 5, 0, -1);
        m->AddRef();  // held by the world alone from here on
        masses.push_back(m);
    }
    for (int step = 0; step < 5; ++step) TPhysics::Update();
    ASSERT_TRUE(TColEvent::Peek());

    TPhysics::Free();
    EXPECT_GT(Alive(masses), 0u);  // the step's events still hold them
    EXPECT_FALSE(world.expired());
    TColEvent::Flush();
    EXPECT_EQ(Alive(masses), 0u);
    EXPECT_TRUE(world.expired());
}

// Masses that left the world while the queue named them end with the next
// step's flush; the events asked for then carry that step's numbers.
TEST_F(LifetimeTest, MassesHeldOnlyByQueuedEventsEndWithTheNextStep) {
    TPhysics::Create(800, 600, 0.1f, 0, 4);
    std::vector<std::shared_ptr<TMass>> kept;
    std::vector<std::weak_ptr<TMass>> dropped;
    for (int k = 0; k < 20; ++k) {
        auto m = TMass::Create(20.0f + 10 * k, 595, 1, 5, 0, -1);  // resting on the floor
        m->AddRef();
        if (k % 2)
            dropped.push_back(m);
        else
            kept.push_back(m);
    }
    for (int step = 0; step < 5; ++step) TPhysics::Update();
    for (const auto& w : dropped) w.lock()->SubRef();  // now only their events hold them
    ASSERT_EQ(Alive(dropped), 10u);
    const std::weak_ptr<TColEvent> before = TColEvent::Seek(kept[3], nullptr);
    ASSERT_FALSE(before.expired());
    kept[3]->Position(kept[3]->posX, 596);

    TPhysics::Update();
    EXPECT_EQ(Alive(dropped), 0u);
    EXPECT_EQ(TColEvent::eventQueue.Count(), kept.size());
    const auto after = TColEvent::Seek(kept[3], nullptr);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetMass1(), kept[3]);
    EXPECT_NEAR(after->GetForce(), 1.1f, 1e-4f);  // a mass deep, plus one step of gravity
}

// The step queues its contacts by their objects, and makes an event only
// when one is asked for: a mass that leaves the world first stays alive for
// it until the next flush.
TEST_F(LifetimeTest, AMassLeavingTheWorldLivesUntilItsQueuedContactsAreFlushed) {
    TPhysics::Create(800, 600, 0.1f, 0, 4);
    std::weak_ptr<TMass> watch;
    {
        auto m = TMass::Create(100, 595, 1, 5, 0, -1);  // resting on the floor
        m->AddRef();
        watch = m;
    }
    TPhysics::Update();
    ASSERT_EQ(TColEvent::eventQueue.Count(), 1u);
    watch.lock()->SubRef();  // out of the world: only the queue names it
    ASSERT_FALSE(watch.expired());
    std::shared_ptr<TColEvent> ev = TColEvent::Poll();
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->GetID(), TColEvent::MASS_BOUNDS);
    EXPECT_EQ(ev->GetMass1(), watch.lock());
    EXPECT_EQ(ev->obj2, TPhysics::currentWorld);
    ev.reset();
    TPhysics::Update();
    EXPECT_TRUE(watch.expired());
}

// What no queued contact names ends as its lists let go of it.
TEST_F(LifetimeTest, AMassNoQueuedContactNamesEndsAtOnce) {
    TPhysics::Create(800, 600, 0.1f, 0, 4);
    auto resting = TMass::Create(100, 595, 1, 5, 0, -1);
    resting->AddRef();
    std::weak_ptr<TMass> watch;
    {
        auto m = TMass::Create(400, 300, 1, 5, 0, -1);  // in mid-air
        m->AddRef();
        watch = m;
    }
    TPhysics::Update();
    ASSERT_EQ(TColEvent::eventQueue.Count(), 1u);
    watch.lock()->SubRef();
    EXPECT_TRUE(watch.expired());
}

// A restored queue keeps alive what its contacts name, as the step's did.
TEST_F(LifetimeTest, ARestoredQueueKeepsWhatItsContactsName) {
    TPhysics::Create(800, 600, 0.1f, 0, 4);
    std::weak_ptr<TMass> resting, flying;
    for (auto [x, y, watch] : {std::tuple{100.0f, 595.0f, &resting}, std::tuple{400.0f, 300.0f, &flying}}) {
        auto m = TMass::Create(x, y, 1, 5, 0, -1);
        m->AddRef();
        *watch = m;
    }
    TPhysics::Update();
    std::shared_ptr<TWorldState> state = TPhysics::SaveState();
    TPhysics::Update();
    ASSERT_EQ(TPhysics::RestoreState(state), 0);
    state.reset();
    ASSERT_EQ(TColEvent::eventQueue.Count(), 1u);
    resting.lock()->SubRef();
    flying.lock()->SubRef();
    EXPECT_FALSE(resting.expired());  // its bounds contact names it
    EXPECT_TRUE(flying.expired());
    TColEvent::Flush();
    EXPECT_TRUE(resting.expired());
}

// Outside a step a contact may name a mass that no list holds: its event is
// made at once and holds it.
TEST_F(LifetimeTest, AContactOfAMassNoListHoldsKeepsItInItsEvent) {
    TPhysics::Create(800, 600, 0, 0, 1);
    auto zone = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 4);
    std::weak_ptr<TMass> watch;
    {
        auto m = TMass::Create(50, 3, 1, 5, 0, 2);
        watch = m;
        zone->Collide(m);
        m->Collide(*TMass::Create(52, 3, 1, 5, 0, 3));
    }
    ASSERT_EQ(TColEvent::eventQueue.Count(), 2u);
    ASSERT_FALSE(watch.expired());
    for (const auto& ev : TColEvent::eventQueue) EXPECT_EQ(ev->GetMass1(), watch.lock());
    EXPECT_EQ(TColEvent::eventQueue[0]->GetZone(), zone);
    ASSERT_TRUE(TColEvent::eventQueue[1]->GetMass2());
    TColEvent::Flush();
    EXPECT_TRUE(watch.expired());
}

TEST_F(LifetimeTest, EmptiedOrDroppedBodiesReleaseTheirConstraints) {
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    scenes::CratePile pile = scenes::BuildCratePile(6);
    std::vector<std::weak_ptr<TMass>> masses(pile.masses.begin(), pile.masses.end());
    std::vector<std::weak_ptr<TConstraint>> cons;
    for (const auto& body : pile.crates)
        for (const auto& c : body->conList) cons.push_back(c);
    pile.masses.clear();
    for (int step = 0; step < 200; ++step) TPhysics::Update();
    TColEvent::Flush();
    ASSERT_EQ(Alive(cons), 36u);

    for (int k = 0; k < 3; ++k) pile.crates[k]->Clear();
    pile.crates.resize(5);
    pile.crates.erase(pile.crates.begin() + 3);  // crates 3 and 5 dropped
    EXPECT_EQ(Alive(cons), 6u);
    EXPECT_EQ(Alive(masses), 4u);
    EXPECT_EQ(TPhysics::constraintList->Count(), 6u);
    EXPECT_EQ(TPhysics::massList->Count(), 4u);
}

TEST_F(LifetimeTest, SecondCreateDropsTheOldWorldAndWhatOnlyItHeld) {
    std::weak_ptr<TPhysics> first = TPhysics::Create(800, 600, 0, 0, 1);
    std::weak_ptr<TMass> listed = ActiveMass(100, 100);
    auto kept = ActiveMass(200, 200);
    TPhysics::Create(800, 600, 0, 0, 1);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(listed.expired());
    EXPECT_EQ(kept->IsActive(), 1);
    EXPECT_FALSE(kept->link);
    EXPECT_FALSE(kept->gridlink);
}

}  // namespace
