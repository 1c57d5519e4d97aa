#include <cmath>
#include <functional>
#include <string>

#include "physics_test.h"

namespace {

// What the hook saw, in order.
struct Recorder : TObject {
    std::vector<std::string> log;
    std::vector<TColEvent> events;  // copies, as emitted
};

ObjectPtr Record(int, const ObjectPtr& data, const ObjectPtr& ctx) {
    auto& rec = static_cast<Recorder&>(*ctx);
    auto& ev = static_cast<TColEvent&>(*data);
    rec.log.push_back(ev.id == TColEvent::MASS_BOUNDS ? "bounds" : "mass");
    TColEvent copy;
    copy.id = ev.id;
    copy.obj1 = ev.obj1;
    copy.obj2 = ev.obj2;
    copy.x = ev.x;
    copy.y = ev.y;
    copy.force = ev.force;
    rec.events.push_back(copy);
    return data;
}

// A zone that notes which masses reach it.
struct ProbeZone : TZone {
    std::shared_ptr<Recorder> rec;
    std::vector<TMass*> seen;
    std::function<void(const std::shared_ptr<TMass>&)> onCollide;
    int Collide(const std::shared_ptr<TMass>& m) override {
        seen.push_back(m.get());
        if (rec) rec->log.push_back("zone");
        if (onCollide) onCollide(m);
        return 0;
    }
};

class WorldTest : public PhysicsTest {
protected:
    std::shared_ptr<Recorder> Watch() {
        auto rec = std::make_shared<Recorder>();
        Hook(Record, rec);
        return rec;
    }
};

TEST_F(WorldTest, CreateSetsTheWorld) {
    auto w = TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    EXPECT_EQ(TPhysics::currentWorld, w);
    EXPECT_EQ(w->gravityY, 0.1f);
    EXPECT_EQ(w->gravityX, 0.0f);
    float minX = -1, minY = -1, maxX = -1, maxY = -1;
    TPhysics::GetBounds(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxX, 2048.0f);
    EXPECT_EQ(maxY, 1536.0f);
    EXPECT_EQ(w->ratiox, 8.0f / 2048.0f);
    EXPECT_EQ(w->ratioy, 8.0f / 1536.0f);
    EXPECT_EQ(w->gridsize, 8);
    EXPECT_EQ(w->gridon, 0);
    EXPECT_EQ(w->friction, 1.0f);
    EXPECT_EQ(w->i, 4);
    EXPECT_TRUE(TPhysics::massList && TPhysics::massList->IsEmpty());
    EXPECT_TRUE(TPhysics::constraintList && TPhysics::constraintList->IsEmpty());
    EXPECT_TRUE(TPhysics::zoneList && TPhysics::zoneList->IsEmpty());

    TPhysics::SetBounds(5024, 1636, -100, -100);
    TPhysics::GetBounds(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, -100.0f);
    EXPECT_EQ(minY, -100.0f);
    EXPECT_EQ(maxX, 5024.0f);
    EXPECT_EQ(maxY, 1636.0f);
    EXPECT_EQ(w->ratiox, 8.0f / 2048.0f);  // only Create and SetGridSize size the cells

    TPhysics::SetGravity(0.5f, 0.25f);
    TPhysics::SetIterations(-3);
    TPhysics::SetFriction(7);
    EXPECT_EQ(w->gravityX, 0.5f);
    EXPECT_EQ(w->gravityY, 0.25f);
    EXPECT_EQ(w->i, -3);
    EXPECT_EQ(w->friction, 7.0f);
}

TEST_F(WorldTest, MoveIntegratesFreeActiveMassesOnly) {
    TPhysics::Create(800, 600, 0.5f, 0.25f, 0);
    auto free = ActiveMass(100, 100);
    free->SetVelocity(2, -1);
    auto frozen = ActiveMass(200, 100);
    frozen->Freeze();
    auto idle = TMass::Create(300, 100, 1, 5, 0, 1);
    idle->SetVelocity(1, 1);
    TPhysics::Update();
    EXPECT_EQ(free->GetX(), 102.25f);
    EXPECT_EQ(free->GetY(), 99.5f);
    EXPECT_EQ(free->oldPosX, 100.0f);
    EXPECT_EQ(free->oldPosY, 100.0f);
    EXPECT_EQ(frozen->GetX(), 200.0f);
    EXPECT_EQ(idle->GetX(), 300.0f);
    // The grid follows every active mass, frozen too, even with the grid off.
    free->Position(790, 590);
    frozen->Position(790, 590);
    TPhysics::Update();
    EXPECT_EQ(free->gridx, 7);
    EXPECT_EQ(frozen->gridx, 7);
    EXPECT_EQ(frozen->gridy, 7);
}

// One mass of radius 5 in an 800 x 600 world, one iteration, no gravity.
TEST_F(WorldTest, BoundsContactsPushBackAndReport) {
    struct Case {
        float x, y;          // placed at rest
        float toX, toY;      // afterwards
        bool contact;
        float evX, evY, force;
    };
    const Case cases[] = {
        {5, 300, 5, 300, false, 0, 0, 0},           // exactly on the left bound + r
        {4.5f, 300, 5, 300, true, 0, 300, 0.5f},    // left
        {797, 300, 795, 300, true, 800, 300, 2},    // right
        {400, 2, 400, 5, true, 400, 0, 3},          // top
        {400, 596, 400, 595, true, 400, 600, 1},    // bottom
        {795, 595, 795, 595, false, 0, 0, 0},       // exactly in the corner
    };
    for (const Case& c : cases) {
        TPhysics::Create(800, 600, 0, 0, 1);
        auto m = ActiveMass(c.x, c.y, 5, 0, 0);
        TPhysics::Update();
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        EXPECT_FLOAT_EQ(m->GetX(), c.toX);
        EXPECT_FLOAT_EQ(m->GetY(), c.toY);
        auto ev = TColEvent::Seek(m, nullptr);
        ASSERT_EQ(ev != nullptr, c.contact);
        if (!ev) continue;
        EXPECT_EQ(ev->GetID(), TColEvent::MASS_BOUNDS);
        EXPECT_EQ(ev->obj2, TPhysics::currentWorld);
        EXPECT_FLOAT_EQ(ev->GetX(), c.evX);
        EXPECT_FLOAT_EQ(ev->GetY(), c.evY);
        EXPECT_FLOAT_EQ(ev->GetForce(), c.force);
        EXPECT_EQ(TColEvent::eventQueue.Count(), 1u);
    }
}

TEST_F(WorldTest, CornerContactReportsXThenYWithCorrectedX) {
    auto rec = Watch();
    TPhysics::Create(800, 600, 0, 0, 1);
    auto m = ActiveMass(2, 598, 5, 0, 0);
    TPhysics::Update();
    ASSERT_EQ(rec->events.size(), 2u);
    EXPECT_EQ(rec->events[0].x, 0.0f);
    EXPECT_EQ(rec->events[0].y, 598.0f);
    EXPECT_EQ(rec->events[0].force, 3.0f);
    EXPECT_EQ(rec->events[1].x, 5.0f);  // after the x correction
    EXPECT_EQ(rec->events[1].y, 600.0f);
    EXPECT_EQ(rec->events[1].force, 3.0f);
    // One pair, so one queued event: the last point and the summed force.
    auto all = Drain();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->GetForce(), 6.0f);
    EXPECT_EQ(all[0]->GetX(), 5.0f);
}

// A mass sliding along the floor at depth 0.2 (mass friction 0.5, world 1.0,
// so the budget is 0.15), or along the left wall.
TEST_F(WorldTest, BoundsFrictionActsOnTheOldPosition) {
    struct Case {
        bool wall;
        float speed, after;
    };
    const Case cases[] = {
        {false, 0.5f, 0.35f}, {false, -0.5f, -0.35f}, {false, 0.1f, 0.0f},
        {false, 0.0f, 0.0f},  {true, 0.5f, 0.35f},    {true, -0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        TPhysics::Create(800, 600, 0, 0, 1);
        std::shared_ptr<TMass> m;
        if (c.wall) {
            m = ActiveMass(5 - 0.2f, 300, 5, 0.5f, 0);
            m->SetVelocity(0, c.speed);
            m->Translate(0, -c.speed);  // lands at y = 300 after the move
        } else {
            m = ActiveMass(400, 595.2f, 5, 0.5f, 0);
            m->SetVelocity(c.speed, 0);
            m->Translate(-c.speed, 0);
        }
        TPhysics::Update();
        SCOPED_TRACE(testing::Message() << "wall " << c.wall << " speed " << c.speed);
        if (c.wall) {
            EXPECT_EQ(m->GetX(), 5.0f);
            EXPECT_NEAR(m->GetVY(), c.after, 1e-4);
        } else {
            EXPECT_EQ(m->GetY(), 595.0f);
            EXPECT_NEAR(m->GetVX(), c.after, 1e-4);
        }
    }
}

TEST_F(WorldTest, EveryIterationSatisfiesThenBoundsAndEventsMerge) {
    auto rec = Watch();
    TPhysics::Create(800, 600, 0, 0, 4);
    // A rigid stick from a pinned anchor pushes the mass 5 past the floor on
    // every iteration, and the floor pushes it back on every iteration.
    auto anchor = TMass::Create(100, 500, 1, 5, 0, 0);
    anchor->Freeze();
    auto m = TMass::Create(100, 590, 1, 5, 0, 0);
    auto body = std::make_shared<TBody>();
    TConstraint::Create(anchor, m, 100, 1)->Assign(body);
    // Frozen masses are pushed inside too; the push becomes a velocity.
    auto pinned = ActiveMass(300, 700, 5, 0, 0);
    pinned->Freeze();

    TPhysics::Update();
    size_t massEvents = 0;
    for (const TColEvent& ev : rec->events) massEvents += ev.obj1 == m;
    EXPECT_EQ(massEvents, 4u);
    EXPECT_EQ(m->GetY(), 595.0f);
    EXPECT_EQ(pinned->GetY(), 595.0f);
    EXPECT_EQ(pinned->oldPosY, 700.0f);
    EXPECT_EQ(TColEvent::eventQueue.Count(), 2u);  // one per pair
    auto ev = TColEvent::Seek(m, nullptr);
    ASSERT_TRUE(ev);
    EXPECT_FLOAT_EQ(ev->GetForce(), 20.0f);
}

TEST_F(WorldTest, NoIterationsMeansMoveAndFlushOnly) {
    TPhysics::Create(800, 600, 0, 0, 1);
    auto m = ActiveMass(2, 300, 5, 0, 0);
    TPhysics::Update();
    ASSERT_TRUE(TColEvent::Peek());
    TPhysics::SetIterations(0);
    m->Position(2, 300);
    TPhysics::Update();
    EXPECT_FALSE(TColEvent::Peek());  // flushed, nothing new
    EXPECT_EQ(m->GetX(), 2.0f);       // and not pushed
}

TEST_F(WorldTest, ZonesFollowTheGroupRuleAndSkipFrozenMasses) {
    struct Case {
        int massGroup, zoneGroup;
        bool frozen, tested;
    };
    const Case cases[] = {
        {3, 5, false, true},  {-2, 5, false, true}, {0, 5, false, false},
        {3, 0, false, false}, {3, 3, false, false}, {3, 5, true, false},
    };
    for (const Case& c : cases) {
        TPhysics::Create(800, 600, 0, 0, 2);
        auto zone = std::make_shared<ProbeZone>();
        zone->colGroup = c.zoneGroup;
        TPhysics::zoneList->Append(zone);
        auto m = ActiveMass(100, 100, 5, 0, c.massGroup);
        if (c.frozen) m->Freeze();
        TPhysics::Update();
        EXPECT_EQ(zone->seen.size(), c.tested ? 2u : 0u)
            << c.massGroup << " vs " << c.zoneGroup << " frozen " << c.frozen;
    }
}

TEST_F(WorldTest, EachMassMeetsBoundsThenZonesThenMasses) {
    auto rec = Watch();
    TPhysics::Create(800, 600, 0, 0, 1);
    auto zone = std::make_shared<ProbeZone>();
    zone->colGroup = 9;
    zone->rec = rec;
    TPhysics::zoneList->Append(zone);
    auto a = ActiveMass(3, 100, 5, 0, 1);  // against the left bound and b
    auto b = ActiveMass(10, 100, 5, 0, 2);
    TPhysics::Update();
    // a: bounds, zone, its pair with b; then b: zone, and no pair (tested once).
    EXPECT_EQ(rec->log, (std::vector<std::string>{"bounds", "zone", "mass", "zone"}));
}

// A zone of a class of the caller's runs code of its own in Collide: like a
// zone response, it sees the events queued so far, without a hook registered.
TEST_F(WorldTest, ADerivedZoneSeesTheEventsQueuedSoFar) {
    TPhysics::Create(800, 600, 0, 0, 1);
    auto zone = std::make_shared<ProbeZone>();
    zone->colGroup = 9;
    std::vector<size_t> queued;
    zone->onCollide = [&](const std::shared_ptr<TMass>&) { queued.push_back(TColEvent::eventQueue.Count()); };
    TPhysics::zoneList->Append(zone);
    auto a = ActiveMass(3, 100, 5, 0, 1);  // against the left bound and b
    auto b = ActiveMass(10, 100, 5, 0, 2);
    TPhysics::Update();
    // a meets the zone after its bounds event, b after the pair's event too.
    EXPECT_EQ(queued, (std::vector<size_t>{1, 2}));
}

TEST_F(WorldTest, MassesActivatedDuringAPassWaitForTheNext) {
    TPhysics::Create(800, 600, 0, 0, 2);
    auto zone = std::make_shared<ProbeZone>();
    zone->colGroup = 9;
    std::shared_ptr<TMass> late;
    zone->onCollide = [&](const std::shared_ptr<TMass>&) {
        if (!late) late = ActiveMass(300, 300, 5, 0, 1);
    };
    TPhysics::zoneList->Append(zone);
    auto first = ActiveMass(100, 100, 5, 0, 1);
    TPhysics::Update();
    // Iteration 1: first only; iteration 2: first, then late.
    EXPECT_EQ(zone->seen, (std::vector<TMass*>{first.get(), first.get(), late.get()}));
}

TEST_F(WorldTest, WorldOperationsWithoutAWorldDoNothing) {
    auto m = TMass::Create(50, 50, 1, 5, 0, 1);
    m->AddRef();
    float a = 7, b = 7, c = 7, d = 7;
    EXPECT_EQ(TPhysics::Update(), 0);
    EXPECT_EQ(TPhysics::SetBounds(0, 0, 1, 1), 0);
    EXPECT_EQ(TPhysics::GetBounds(a, b, c, d), 0);
    EXPECT_EQ(a + b + c + d, 28.0f);
    EXPECT_EQ(TPhysics::SetGridSize(16), 0);
    EXPECT_EQ(TPhysics::SetDrawZoom(2), 0);
    EXPECT_EQ(TPhysics::ScreenX(3, 4), 0.0f);
    EXPECT_EQ(TPhysics::SimY(3, 4), 0.0f);
    EXPECT_EQ(TPhysics::DrawRect(0, 0, 5, 5), 0);
    EXPECT_EQ(m->Draw(), 0);
    EXPECT_EQ(m->AddToGrid(), 0);
    EXPECT_EQ(TPhysics::Free(), 0);
    EXPECT_EQ(m->GetX(), 50.0f);
}

TEST_F(WorldTest, SecondCreateLeavesTheOldObjectsCountedButOutside) {
    TPhysics::Create(800, 600, 0, 0, 1);
    auto old = ActiveMass(100, 100, 5, 0, 1);
    auto oldZone = std::make_shared<ProbeZone>();
    oldZone->colGroup = 4;
    TPhysics::zoneList->Append(oldZone);

    auto second = TPhysics::Create(800, 600, 0, 0, 1);
    EXPECT_TRUE(TPhysics::massList->IsEmpty());
    EXPECT_TRUE(TPhysics::zoneList->IsEmpty());
    EXPECT_EQ(old->IsActive(), 1);

    old->AddRef();  // counted, not listed
    EXPECT_EQ(old->refCounter, 2);
    EXPECT_TRUE(TPhysics::massList->IsEmpty());
    auto fresh = ActiveMass(200, 200, 5, 0, 1);

    old->SubRef();
    old->SubRef();
    EXPECT_EQ(old->IsActive(), 0);
    EXPECT_EQ(TPhysics::massList->Count(), 1u);
    EXPECT_TRUE(TPhysics::massList->Contains(*fresh));

    TPhysics::Update();
    EXPECT_TRUE(oldZone->seen.empty());

    TPhysics::Free();
    EXPECT_FALSE(TPhysics::currentWorld);
    EXPECT_FALSE(TPhysics::massList);
    EXPECT_EQ(second->boundsMaxX, 0.0f);
    EXPECT_EQ(second->friction, 0.0f);
    EXPECT_EQ(second->i, 0);
    TPhysics::Create(800, 600, 0, 0, 1);
    EXPECT_TRUE(TPhysics::massList->IsEmpty());
    EXPECT_EQ(fresh->IsActive(), 1);
}

}  // namespace
