/*
 * Checks how collision events are made, merged per pair of objects, filtered by callbacks and
 * handed out. An event goes from Create through Emit, where registered callbacks may replace or
 * drop it, into a queue with an index by pair; Poll takes events from the front, Seek finds them
 * by pair, and Flush clears both. This state is static in TColEvent, so a test that wants a fresh
 * event for a used pair flushes first. Contacts come from hand-made events, direct Collide calls
 * and whole world steps.
 */
#include "physics_test.h"

namespace {

class ColEventTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(800, 600, 0, 0, 1);
        // Radii of 5 and centres 8 apart give an overlap of 2 along x, so a single Collide reports
        // a force of 2.
        a = TMass::Create(0, 0, 1, 5, 0, 1);
        b = TMass::Create(8, 0, 1, 5, 0, 2);
    }
    std::shared_ptr<TMass> a, b;
};

// Neither mass, zone, world nor event: it yields the custom kind in Create and an unusable result
// from a callback.
struct Other : TObject {};

TEST_F(ColEventTest, CreateNamesTheKindOfTheSecondObject) {
    auto zone = std::make_shared<TZone>();
    auto other = std::make_shared<Other>();
    struct Case {
        ObjectPtr obj;
        int id;
        bool isMass, isZone;
    };
    // The kind follows the second object alone. A null one counts as custom, not as the world
    // bounds.
    const Case cases[] = {
        {b, TColEvent::MASS_MASS, true, false},
        {zone, TColEvent::MASS_ZONE, false, true},
        {TPhysics::currentWorld, TColEvent::MASS_BOUNDS, false, false},
        {other, TColEvent::MASS_CUSTOM, false, false},
        {nullptr, TColEvent::MASS_CUSTOM, false, false},
    };
    for (const Case& c : cases) {
        auto ev = TColEvent::Create(a, c.obj, 1, 2, 3);
        EXPECT_EQ(ev->GetID(), c.id);
        EXPECT_EQ(ev->GetMass1(), a);
        EXPECT_EQ(ev->GetMass2() != nullptr, c.isMass);
        EXPECT_EQ(ev->GetZone() != nullptr, c.isZone);
        EXPECT_EQ(ev->GetX(), 1.0f);
        EXPECT_EQ(ev->GetY(), 2.0f);
        EXPECT_EQ(ev->GetForce(), 3.0f);
    }
    EXPECT_FALSE(TColEvent::Peek());  // Create queues nothing
    TColEvent empty;
    EXPECT_EQ(empty.GetID(), 0);
    EXPECT_FALSE(empty.GetMass1());
}

// Two contacts of a and b in one update, the second one possibly posted as (b, a).
TEST_F(ColEventTest, RepeatedPairsMergeIntoTheFirstEvent) {
    struct Case {
        int mode;
        bool reversed;
        float force;
    };
    // The forces are 2, then 3: adding gives 5, replacing gives 3. The position is taken from the
    // second contact in every mode.
    const Case cases[] = {
        {TColEvent::MODE_UPDATE, false, 5}, {TColEvent::MODE_UPDATE, true, 5},
        {TColEvent::MODE_REPLACE, false, 3}, {TColEvent::MODE_REPLACE, true, 3},
        {7, false, 5},  // any other mode adds
    };
    for (const Case& c : cases) {
        // Without this the first contact would merge into the event left in the index by the
        // previous case, since all cases use the same pair.
        TColEvent::Flush();
        TColEvent::SetMode(c.mode);
        auto first = TColEvent::Create(a, b, 1, 1, 2);
        TColEvent::Emit(first);
        TColEvent::Emit(c.reversed ? TColEvent::Create(b, a, 4, 4, 3) : TColEvent::Create(a, b, 4, 4, 3));
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " reversed " << c.reversed);
        auto all = Drain();
        ASSERT_EQ(all.size(), 1u);
        // The queued object itself is updated, so a caller's handle sees the merge. Its masses
        // stay in the order of the first contact, even when the second came as (b, a).
        EXPECT_EQ(all[0], first);
        EXPECT_EQ(first->GetMass1(), a);
        EXPECT_EQ(first->GetMass2(), b);
        EXPECT_EQ(first->GetX(), 4.0f);
        EXPECT_EQ(first->GetY(), 4.0f);
        EXPECT_EQ(first->GetForce(), c.force);
    }
}

TEST_F(ColEventTest, PairsAreKeyedByBothObjects) {
    auto c = TMass::Create(0, 0, 1, 5, 0, 3);
    TColEvent::Post(TColEvent::Create(a, b, 0, 0, 1), TColEvent::MODE_UPDATE);
    TColEvent::Post(TColEvent::Create(a, c, 0, 0, 1), TColEvent::MODE_UPDATE);
    TColEvent::Post(TColEvent::Create(b, c, 0, 0, 1), TColEvent::MODE_UPDATE);
    TColEvent::Post(TColEvent::Create(a, a, 0, 0, 1), TColEvent::MODE_UPDATE);  // a pair too
    TColEvent::Post(TColEvent::Create(a, nullptr, 0, 0, 1), TColEvent::MODE_UPDATE);
    // Merges into the (b, c) event, because a pair has no direction: six posts leave five events,
    // and this one has force 1 + 1 = 2.
    TColEvent::Post(TColEvent::Create(c, b, 0, 0, 1), TColEvent::MODE_UPDATE);
    EXPECT_EQ(TColEvent::eventQueue.Count(), 5u);
    EXPECT_EQ(TColEvent::pairIndex.Count(), 5u);
    EXPECT_EQ(TColEvent::Seek(c, b)->GetForce(), 2.0f);
    EXPECT_EQ(TColEvent::Seek(a, a)->GetForce(), 1.0f);
    EXPECT_FALSE(TColEvent::Seek(a, nullptr));  // none stands for the world, not for none
}

// A mass with many partners (more than its memo holds in place), posted by
// the caller and found by the step in mixed orders, before and after an
// event that names no mass: every pair keeps one event, found by Seek.
TEST_F(ColEventTest, ManyPartnersOfOneMassKeepOneEventEach) {
    auto zone = std::make_shared<TZone>();
    for (bool unkeyedFirst : {false, true}) {
        SCOPED_TRACE(unkeyedFirst ? "after an event with no mass" : "events of masses only");
        TColEvent::Flush();
        if (unkeyedFirst) TColEvent::Post(TColEvent::Create(nullptr, zone, 0, 0, 1), TColEvent::MODE_UPDATE);
        std::vector<std::shared_ptr<TMass>> partners;
        // Groups 3 to 22, all different from the group of a.
        for (int k = 0; k < 20; ++k) partners.push_back(TMass::Create(0, 0, 1, 5, 0, 3 + k));
        for (int round = 0; round < 3; ++round) {
            for (size_t k = 0; k < partners.size(); ++k) {
                const auto& p = partners[k];
                // Over the three rounds k + round takes each remainder once, so every pair arrives
                // once by each route, in both orders, and its force adds up to 3.
                if ((k + round) % 3 == 0)
                    TColEvent::EmitContact(*a, TColEvent::MASS_MASS, *p, 0, 0, 1);
                else if ((k + round) % 3 == 1)
                    TColEvent::Post(TColEvent::Create(p, a, 0, 0, 1), TColEvent::MODE_UPDATE);
                else
                    TColEvent::EmitContact(*p, TColEvent::MASS_MASS, *a, 0, 0, 1);
            }
            TColEvent::Post(TColEvent::Create(a, zone, 0, 0, 1), TColEvent::MODE_UPDATE);
        }
        // Twenty partners and the zone make 21 events, or 22 with the one that names no mass.
        EXPECT_EQ(TColEvent::eventQueue.Count(), partners.size() + 1 + (unkeyedFirst ? 1 : 0));
        for (const auto& p : partners) {
            ASSERT_TRUE(TColEvent::Seek(a, p));
            EXPECT_EQ(TColEvent::Seek(p, a)->GetForce(), 3.0f);
        }
        EXPECT_EQ(TColEvent::Seek(a, zone)->GetForce(), 3.0f);
    }
}

TEST_F(ColEventTest, PollPeekAndCurrent) {
    EXPECT_FALSE(TColEvent::Poll());
    EXPECT_FALSE(TColEvent::GetCurrent());
    auto e1 = TColEvent::Create(a, b, 0, 0, 1);
    // Shares only its first mass with e1, so the two stay separate and come out in the order they
    // were emitted.
    auto e2 = TColEvent::Create(a, TPhysics::currentWorld, 0, 0, 1);
    TColEvent::Emit(e1);
    TColEvent::Emit(e2);
    EXPECT_EQ(TColEvent::Peek(), e1);
    EXPECT_FALSE(TColEvent::GetCurrent());  // Peek leaves it
    EXPECT_EQ(TColEvent::Poll(), e1);
    EXPECT_EQ(TColEvent::GetCurrent(), e1);
    EXPECT_EQ(TColEvent::Peek(), e2);
    EXPECT_EQ(TColEvent::Poll(), e2);
    EXPECT_FALSE(TColEvent::Poll());
    // Polling an empty queue also clears the current event.
    EXPECT_FALSE(TColEvent::GetCurrent());
}

TEST_F(ColEventTest, PolledEventsStayIndexedUntilTheFlush) {
    auto e = TColEvent::Create(a, b, 1, 1, 2);
    TColEvent::Emit(e);
    ASSERT_EQ(TColEvent::Poll(), e);
    // The polled event has left the queue but not the index, so this contact still lands in it:
    // force 2 + 3 = 5, position (6, 7).
    TColEvent::Emit(TColEvent::Create(b, a, 6, 7, 3));
    EXPECT_FALSE(TColEvent::Peek());  // merged, not queued again
    EXPECT_EQ(e->GetForce(), 5.0f);
    EXPECT_EQ(e->GetX(), 6.0f);
    EXPECT_EQ(TColEvent::Seek(a, b), e);
    EXPECT_EQ(TColEvent::Seek(b, a), e);

    TColEvent::Flush();
    EXPECT_FALSE(TColEvent::GetCurrent());
    EXPECT_FALSE(TColEvent::Seek(a, b));
    // A handed-out event keeps its values, whatever later steps post.
    EXPECT_EQ(e->GetForce(), 5.0f);
    EXPECT_EQ(e->GetMass1(), a);
    // Many rounds of posting and flushing, so that any reuse of event objects would show up as
    // changed values in e.
    for (int k = 0; k < 50; ++k) {
        auto x = TMass::Create(0, 0, 1, 5, 0, 1);
        TColEvent::Emit(TColEvent::Create(x, a, 9, 9, 9));
        TColEvent::Flush();
    }
    EXPECT_EQ(e->GetForce(), 5.0f);
    EXPECT_EQ(e->GetX(), 6.0f);
    EXPECT_EQ(e->GetMass2(), b);
}

TEST_F(ColEventTest, StepEventsStayValidAfterTheNextStep) {
    // Reaches past the left edge, as 2 - 5 is below 0, and overlaps n by 3. The left side of n
    // starts at 4, clear of the edge.
    auto m = ActiveMass(2, 300, 5, 0, 1);
    auto n = ActiveMass(9, 300, 5, 0, 2);
    TPhysics::Update();
    auto bounds = TColEvent::Seek(m, nullptr);
    auto pair = TColEvent::Seek(n, m);
    ASSERT_TRUE(bounds);
    ASSERT_TRUE(pair);
    EXPECT_EQ(bounds->GetID(), TColEvent::MASS_BOUNDS);
    EXPECT_EQ(pair->GetMass1(), m);  // the first mass's turn found it
    const float force = bounds->GetForce();
    // The first step pushed the masses, so they are put back to make the contacts happen again.
    m->Position(2, 300);
    n->Position(9, 300);
    TPhysics::Update();
    EXPECT_EQ(bounds->GetForce(), force);
    EXPECT_EQ(bounds->GetMass1(), m);
    EXPECT_EQ(pair->GetMass2(), n);
    // The second step posts a new event for the same contact instead of adding to the one held
    // here.
    EXPECT_NE(TColEvent::Seek(m, nullptr), bounds);
    EXPECT_FALSE(TColEvent::Seek(n, nullptr));
}

// Context shared by the callbacks below, which cast to it unchecked: hook them only with a Tally.
struct Tally : TObject {
    int calls = 0;
    std::vector<int> order;
    ObjectPtr replacement;
};
ObjectPtr Count(int, const ObjectPtr& data, const ObjectPtr& ctx) {
    auto& t = static_cast<Tally&>(*ctx);
    ++t.calls;
    t.order.push_back(1);
    // Handing the event back unchanged lets it go on to the queue.
    return data;
}
ObjectPtr Count2(int, const ObjectPtr& data, const ObjectPtr& ctx) {
    static_cast<Tally&>(*ctx).order.push_back(2);
    return data;
}
ObjectPtr Replace(int, const ObjectPtr&, const ObjectPtr& ctx) { return static_cast<Tally&>(*ctx).replacement; }

TEST_F(ColEventTest, DiscardRunsTheChainButQueuesNothing) {
    auto tally = std::make_shared<Tally>();
    Hook(Count, tally);
    TColEvent::SetMode(TColEvent::MODE_DISCARD);
    TColEvent::Emit(TColEvent::Create(a, b, 0, 0, 1));
    a->Collide(b);
    // One call for the Emit and one for the contact found by Collide: the mode takes effect only
    // after the callbacks.
    EXPECT_EQ(tally->calls, 2);
    EXPECT_FALSE(TColEvent::Peek());
    TColEvent::Post(TColEvent::Create(a, b, 0, 0, 1), TColEvent::MODE_DISCARD);
    EXPECT_TRUE(TColEvent::Peek());  // a direct Post still queues
}

TEST_F(ColEventTest, CallbacksSeeChangeReplaceOrDropEvents) {
    auto tally = std::make_shared<Tally>();
    Hook(Count, tally, 0);
    Hook(Count2, tally, 5);  // higher priority runs first
    // Lowest priority, so both counters have run before the event is swapped.
    Hook(Replace, tally, -1);

    auto substitute = TColEvent::Create(b, a, 7, 7, 7);
    tally->replacement = substitute;
    a->Collide(b);
    EXPECT_EQ(tally->order, (std::vector<int>{2, 1}));
    EXPECT_EQ(TColEvent::Peek(), substitute);

    TColEvent::Flush();
    tally->replacement = nullptr;  // dropped
    // The first Collide left the masses at -1 and 9, just touching, which is no contact. Without
    // the reset nothing would be emitted, and the empty queue would not show that the callback
    // dropped the event.
    a->Position(0, 0);
    b->Position(8, 0);
    a->Collide(b);
    EXPECT_FALSE(TColEvent::Peek());

    tally->replacement = std::make_shared<Other>();  // not an event: dropped
    // Emit needs no overlap, so the positions do not matter here.
    TColEvent::Emit(TColEvent::Create(a, b, 0, 0, 1));
    EXPECT_FALSE(TColEvent::Peek());
}

TEST_F(ColEventTest, MassContactsEmitOnePerTestAndMergeInTheQueue) {
    auto tally = std::make_shared<Tally>();
    Hook(Count, tally);
    for (int k = 0; k < 3; ++k) {
        // Each Collide separates the pair, so every round has to restore the overlap of 2.
        a->Position(0, 0);
        b->Position(8, 0);
        a->Collide(b);
    }
    EXPECT_EQ(tally->calls, 3);
    auto all = Drain();
    ASSERT_EQ(all.size(), 1u);
    // Three contacts of force 2 add up to 6. The contact point is the edge of a after its push: -1
    // + 5 = 4.
    EXPECT_FLOAT_EQ(all[0]->GetForce(), 6.0f);
    EXPECT_FLOAT_EQ(all[0]->GetX(), 4.0f);
}

}  // namespace
