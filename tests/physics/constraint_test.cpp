/*
 * Checks the link between two masses on three fronts: its rest length and stiffness rules, the
 * position correction it applies, and the counting that puts it and its masses in and out of the
 * world. A constraint is created idle, and assigning it to a body is what raises its counter and
 * lists it. The world's lists are static members shared by the tests, so the fixture creates a new
 * world before each one. The correction tests call Satisfy directly and never step the world.
 */
#include <cmath>

#include "physics_test.h"

namespace {

class ConstraintTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(800, 600, 0, 0, 1);
    }
};

TEST_F(ConstraintTest, RestLengthDefaultsToCurrentDistance) {
    auto a = TMass::Create(0, 0, 1, 1, 0, 0);
    auto b = TMass::Create(10, 0, 1, 1, 0, 0);
    struct Case { float given, rest; };
    // A length of zero or below means the current distance, here 10 from (0, 0) to (10, 0), while
    // 4 is kept although the masses are farther apart.
    for (Case c : {Case{0, 10}, Case{-3, 10}, Case{4, 4}}) {
        auto con = TConstraint::Create(a, b, c.given, 0.5f);
        EXPECT_EQ(con->GetRestLength(), c.rest) << c.given;
        EXPECT_EQ(con->GetName(), "Con");
        EXPECT_EQ(con->refCounter, 0);
        // Moves the rest length away first, so the next call has to work out 10 again and a setter
        // that ignored 0 or -3 would fail.
        con->SetRestLength(7);
        con->SetRestLength(c.given);
        EXPECT_EQ(con->GetRestLength(), c.rest) << c.given;
    }
}

TEST_F(ConstraintTest, StiffnessClampedOnlyBySetter) {
    auto a = TMass::Create(0, 0, 1, 1, 0, 0);
    auto b = TMass::Create(10, 0, 1, 1, 0, 0);
    auto con = TConstraint::Create(a, b, 10, 2);
    EXPECT_EQ(con->GetStiffness(), 2.0f);
    con->SetStiffness(2);
    EXPECT_EQ(con->GetStiffness(), 1.0f);
    con->SetStiffness(-1);
    EXPECT_EQ(con->GetStiffness(), 0.0f);
}

// Masses at (0, 0) and (12, 0), rest length 10.
TEST_F(ConstraintTest, SatisfySharesTheCorrectionByMass) {
    struct Case {
        float mass1, mass2, stiffness;
        bool frozen1, frozen2;
        float x1, x2;
    };
    // The stretch is 12 - 10 = 2, and each mass moves by the other's share of the total mass. With
    // masses 3 and 1 the first moves 2 * 1/4 = 0.5 and the second 2 * 3/4 = 1.5, giving 0.5 and
    // 10.5. Stiffness 0.5 halves both moves. A frozen mass leaves the whole 2 to its partner, and
    // two frozen masses keep the stretch.
    const Case cases[] = {
        {1, 1, 1, false, false, 1, 11},      {1, 1, 0.5f, false, false, 0.5f, 11.5f},
        {3, 1, 1, false, false, 0.5f, 10.5f}, {1, 3, 1, false, false, 1.5f, 11.5f},
        {1, 1, 1, true, false, 0, 10},       {1, 1, 1, false, true, 2, 12},
        {1, 1, 1, true, true, 0, 12},
    };
    for (const Case& c : cases) {
        auto a = TMass::Create(0, 0, c.mass1, 1, 0, 0);
        auto b = TMass::Create(12, 0, c.mass2, 1, 0, 0);
        if (c.frozen1) a->Freeze();
        if (c.frozen2) b->Freeze();
        auto con = TConstraint::Create(a, b, 10, c.stiffness);
        con->Satisfy();
        SCOPED_TRACE(testing::Message() << c.mass1 << "/" << c.mass2 << " k " << c.stiffness
                                        << " frozen " << c.frozen1 << c.frozen2);
        EXPECT_FLOAT_EQ(a->GetX(), c.x1);
        EXPECT_FLOAT_EQ(b->GetX(), c.x2);
        EXPECT_EQ(a->GetY(), 0.0f);
        EXPECT_EQ(b->GetY(), 0.0f);
        // Old positions stay: the correction shows up as velocity.
        EXPECT_EQ(a->oldPosX, 0.0f);
        EXPECT_EQ(b->oldPosX, 12.0f);
    }
}

TEST_F(ConstraintTest, CoincidentMassesAreNotMoved) {
    auto a = TMass::Create(5, 5, 1, 1, 0, 0);
    auto b = TMass::Create(5, 5, 1, 1, 0, 0);
    auto con = TConstraint::Create(a, b, 10, 1);
    // At distance zero there is no direction to push along, so the masses stay put despite the
    // rest length of 10. A division by that distance would give NaN, which fails the equality
    // checks.
    con->Satisfy();
    EXPECT_EQ(a->GetX(), 5.0f);
    EXPECT_EQ(b->GetX(), 5.0f);
    EXPECT_EQ(a->GetY(), 5.0f);
}

TEST_F(ConstraintTest, LengthStressAndAngle) {
    auto a = TMass::Create(0, 0, 1, 1, 0, 0);
    auto b = TMass::Create(12, 0, 1, 1, 0, 0);
    auto con = TConstraint::Create(a, b, 10, 1);
    EXPECT_FLOAT_EQ(con->GetLength(), 12.0f);
    // Stress is the length over the rest length, 12 / 10, so an unstretched constraint reads 1 and
    // not 0.
    EXPECT_FLOAT_EQ(con->GetStress(), 1.2f);
    struct Case { float x2, y2, angle; };
    // Angles are in degrees, seen from the first mass at the origin towards the second. The last
    // case needs the signs of both offsets, since their ratio alone would give 45.
    for (Case c : {Case{0, 10, 90}, Case{10, 0, 0}, Case{0, -10, -90}, Case{-10, 0, 180},
                   Case{-10, -10, -135}}) {
        b->Position(c.x2, c.y2);
        EXPECT_NEAR(con->GetAngle(), c.angle, 1e-4) << c.x2 << "," << c.y2;
    }
}

TEST_F(ConstraintTest, AssignAndFreeActivateOnce) {
    auto a = TMass::Create(0, 0, 1, 1, 0, 0);
    auto b = TMass::Create(10, 0, 1, 1, 0, 0);
    auto con = TConstraint::Create(a, b, 0, 1);
    auto body = std::make_shared<TBody>();

    con->Assign(body);
    // Assigning to the same body again must neither list the constraint twice nor count it twice,
    // or the single Free below would leave it active.
    con->Assign(body);
    EXPECT_EQ(body->conList.size(), 1u);
    EXPECT_EQ(con->refCounter, 1);
    EXPECT_TRUE(TPhysics::constraintList->Contains(*con));
    EXPECT_EQ(a->IsActive(), 1);
    EXPECT_EQ(b->IsActive(), 1);
    // Masses are listed before the constraint that brought them in.
    EXPECT_EQ(TPhysics::massList->First(), a.get());
    EXPECT_EQ(TPhysics::massList->Last(), b.get());

    auto other = std::make_shared<TBody>();
    con->Free(other);  // not held there: nothing
    EXPECT_EQ(con->refCounter, 1);

    // Dropping the last holder unlists the constraint and also gives up its hold on both masses,
    // which leave the world with it.
    con->Free(body);
    EXPECT_EQ(con->refCounter, 0);
    EXPECT_TRUE(body->conList.empty());
    EXPECT_FALSE(con->link);
    EXPECT_EQ(TPhysics::constraintList->Count(), 0u);
    EXPECT_EQ(a->IsActive(), 0);
    EXPECT_EQ(TPhysics::massList->Count(), 0u);
}

TEST_F(ConstraintTest, SharedMassStaysActiveWhileAnyConstraintHoldsIt) {
    auto a = TMass::Create(0, 0, 1, 1, 0, 0);
    auto b = TMass::Create(10, 0, 1, 1, 0, 0);
    auto c = TMass::Create(0, 10, 1, 1, 0, 0);
    auto body = std::make_shared<TBody>();
    auto ab = TConstraint::Create(a, b, 0, 1);
    auto ac = TConstraint::Create(a, c, 0, 1);
    ab->Assign(body);
    ac->Assign(body);
    // Each active constraint counts once on its masses, so freeing one takes the shared mass from
    // 2 to 1 and its other end from 1 to 0.
    EXPECT_EQ(a->refCounter, 2);
    ab->Free(body);
    EXPECT_EQ(a->IsActive(), 1);
    EXPECT_EQ(b->IsActive(), 0);
    EXPECT_TRUE(TPhysics::massList->Contains(*a));
    EXPECT_FALSE(TPhysics::massList->Contains(*b));
}

TEST_F(ConstraintTest, ClearReleasesEachConstraintOnce) {
    auto body = std::make_shared<TBody>();
    // These pointers keep the constraints alive after the bodies let go, so their counters can
    // still be read.
    std::vector<std::shared_ptr<TConstraint>> cons;
    auto hub = TMass::Create(0, 0, 1, 1, 0, 0);
    for (int k = 0; k < 3; ++k) {
        cons.push_back(TConstraint::Create(hub, TMass::Create(10.0f * (k + 1), 0, 1, 1, 0, 0), 0, 1));
        cons.back()->Assign(body);
    }
    // A second body sharing one constraint keeps it in the world.
    auto other = std::make_shared<TBody>();
    // Does by hand what assigning would do: the counter must rise along with the list entry,
    // because the second body gives back one count when it ends. The counter goes 2, then 1 after
    // Clear, then 0.
    cons[1]->AddRef();
    other->conList.push_back(cons[1]);

    auto copy = body->GetConstraints();
    copy.clear();
    EXPECT_EQ(body->conList.size(), 3u);

    body->Clear();
    EXPECT_TRUE(body->conList.empty());
    EXPECT_EQ(cons[0]->refCounter, 0);
    EXPECT_EQ(cons[1]->refCounter, 1);
    EXPECT_EQ(cons[2]->refCounter, 0);
    EXPECT_EQ(TPhysics::constraintList->Count(), 1u);
    // The hub was held by three constraints and is still held by the shared one.
    EXPECT_EQ(hub->IsActive(), 1);

    other.reset();  // a body that ends clears itself
    EXPECT_EQ(cons[1]->refCounter, 0);
    EXPECT_EQ(TPhysics::constraintList->Count(), 0u);
    EXPECT_EQ(hub->IsActive(), 0);
}

}  // namespace
