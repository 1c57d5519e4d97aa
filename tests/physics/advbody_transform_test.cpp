/*
 * Checks how a TAdvBody is placed, turned and moved as a whole, and how it reports its contacts.
 * The transforms differ in what they do to velocity: some stop the masses, some add the
 * displacement as velocity and some leave it alone, so the tests read both positions and
 * velocities back. The contact queries answer from the events posted to TColEvent, which the tests
 * post by hand or get by stepping the world. World and events are static state, so the fixture
 * creates a new world before each test.
 */
#include "body_test.h"

namespace {

class AdvBodyTransformTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // No gravity here; the one test that steps the world sets its own.
        TPhysics::Create(800, 600, 0, 0, 1);
    }
    // Masses at (0, 0) and (10, 0) joined by one constraint.
    static std::shared_ptr<TAdvBody> Stick() {
        // The constraint gives GetRotation a direction to read; without one it reads 0.
        auto body = MassRow(2);
        body->ConAdd(0, 1, 0, 1);
        return body;
    }
};

TEST_F(AdvBodyTransformTest, RotateSpinAndTurnAboutTheReferenceMass) {
    struct Case {
        const char* op;
        float vx, vy;  // the second mass's velocity afterwards
    };
    // The second mass starts with velocity (1, 2); each turn by 90 degrees
    // takes it from (10, 0) to (0, 10).
    const Case cases[] = {{"Rotate", 0, 0}, {"Spin", -9, 12}, {"Turn", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        auto body = Stick();
        body->MassSetVelocity(1, 1, 2);
        // Placing the mass discards the velocity set before. Otherwise the two would add up to (2,
        // 4) and Turn could not end with (1, 2).
        body->MassPosition(1, 10, 0);
        body->MassAddVelocity(1, 1, 2);
        // Rotate takes an absolute angle, so it makes the same quarter turn as Spin and Turn only
        // when starting from 0.
        ASSERT_EQ(body->GetRotation(), 0.0f);
        const std::string op = c.op;
        if (op == "Rotate") body->Rotate(90);
        if (op == "Spin") body->Spin(90);
        if (op == "Turn") body->Turn(90);
        EXPECT_NEAR(body->MassGetX(1), 0.0f, 1e-4f);
        EXPECT_NEAR(body->MassGetY(1), 10.0f, 1e-4f);
        EXPECT_NEAR(body->MassGetVX(1), c.vx, 1e-4f);
        EXPECT_NEAR(body->MassGetVY(1), c.vy, 1e-4f);
        EXPECT_EQ(body->MassGetX(0), 0.0f);
        EXPECT_EQ(body->MassGetY(0), 0.0f);
        EXPECT_NEAR(body->GetRotation(), 90.0f, 1e-3f);
    }
}

TEST_F(AdvBodyTransformTest, RotateIsAbsoluteFromTheReferenceConstraint) {
    auto body = MassRow(3);  // (0, 0), (10, 0), (20, 0)
    body->ConAdd(0, 1, 0, 1);
    body->Rotate(30);
    // Ends at -45, not at 30 - 45 = -15. Mass 2 is in no constraint but still turns with the
    // others.
    body->Rotate(-45);
    EXPECT_NEAR(body->GetRotation(), -45.0f, 1e-3f);
    EXPECT_NEAR(body->MassGetX(2), 20 * 0.70710678f, 1e-3f);
    EXPECT_NEAR(body->MassGetY(2), -20 * 0.70710678f, 1e-3f);
    // Without a constraint the rotation reads 0, so Rotate turns by the angle.
    auto loose = MassRow(2);
    loose->Rotate(90);
    loose->Rotate(90);
    // Two turns of 90 make 180, from (10, 0) to (-10, 0); an absolute Rotate would have left x at
    // 0.
    EXPECT_NEAR(loose->MassGetX(1), -10.0f, 1e-4f);
    EXPECT_EQ(loose->GetRotation(), 0.0f);
}

TEST_F(AdvBodyTransformTest, PositionPlacesTheLowestMassAndStopsTheBody) {
    auto body = MassRow(3);
    // With slot 0 empty, mass 1 becomes the reference that Position places.
    body->MassRemove(0);
    body->MassPosition(1, 3, 4);
    body->MassPosition(2, 5, 4);
    body->MassSetVelocity(2, 7, 7);
    // Mass 1 goes from (3, 4) to (100, 50), so mass 2 is shifted by the same (97, 46), from (5, 4)
    // to (102, 50).
    body->Position(100, 50);
    EXPECT_EQ(body->MassGetX(1), 100.0f);
    EXPECT_EQ(body->MassGetY(1), 50.0f);
    EXPECT_EQ(body->MassGetX(2), 102.0f);
    EXPECT_EQ(body->MassGetY(2), 50.0f);
    EXPECT_EQ(body->MassGetVX(2), 0.0f);
    EXPECT_EQ(body->GetX(), 100.0f);
    float x = 0, y = 0;
    body->GetPosition(x, y);
    EXPECT_EQ(y, 50.0f);

    // Move shifts the masses and adds the shift to their velocity, here 0 + 1; Translate below
    // shifts without touching velocity.
    body->Move(1, 2);
    EXPECT_EQ(body->MassGetVX(2), 1.0f);
    EXPECT_EQ(body->MassGetY(2), 52.0f);
    body->Translate(10, 0);
    EXPECT_EQ(body->MassGetVX(2), 1.0f);
    EXPECT_EQ(body->MassGetX(2), 113.0f);
}

TEST_F(AdvBodyTransformTest, FrozenMassesFollowOnlyTheShapeMovers) {
    struct Case {
        const char* op;
        bool carried;
    };
    const Case cases[] = {{"Translate", true}, {"Position", true}, {"Rotate", true},
                          {"Turn", true},      {"Move", false},    {"Spin", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        auto body = Stick();
        body->MassFreeze(1);
        const std::string op = c.op;
        if (op == "Translate") body->Translate(0, 10);
        if (op == "Position") body->Position(0, 10);
        if (op == "Rotate") body->Rotate(90);
        if (op == "Turn") body->Turn(90);
        if (op == "Move") body->Move(0, 10);
        if (op == "Spin") body->Spin(90);
        // Exact comparison is right here: a mass left alone keeps its coordinates bit for bit.
        const bool moved = body->MassGetX(1) != 10.0f || body->MassGetY(1) != 0.0f;
        EXPECT_EQ(moved, c.carried);
        EXPECT_EQ(body->MassIsFrozen(1), 1);
    }
}

TEST_F(AdvBodyTransformTest, BodyWithoutMassesIgnoresTransformsAndFindsNoContacts) {
    TAdvBody body;
    body.Position(5, 5);
    body.Rotate(10);
    body.Spin(10);
    body.Turn(10);
    body.Move(1, 1);
    body.Translate(1, 1);
    EXPECT_EQ(body.GetX(), 0.0f);
    EXPECT_EQ(body.GetY(), 0.0f);
    EXPECT_EQ(body.GetRotation(), 0.0f);
    // Values other than 0 show that GetPosition leaves its arguments untouched, while GetX and
    // GetY return 0.
    float x = 7, y = 8;
    body.GetPosition(x, y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 8.0f);
    EXPECT_EQ(body.CollideBounds(), nullptr);
    EXPECT_EQ(body.CollideZone(std::make_shared<TZone>()), nullptr);
}

TEST_F(AdvBodyTransformTest, ContactQueriesLookUpThePairsOfTheLastStep) {
    auto body = MassRow(3);
    auto other = MassRow(2);
    auto zone = std::make_shared<TZone>();
    auto post = [](const std::shared_ptr<TMass>& m, const ObjectPtr& o) {
        TColEvent::Post(TColEvent::Create(m, o, 0, 0, 1), TColEvent::MODE_UPDATE);
    };
    EXPECT_EQ(body->CollideZone(zone), nullptr);  // none, not an empty list
    EXPECT_EQ(body->CollideAdvBody(other), nullptr);

    // Slot 2 is posted before slot 0, so that slot order can be told from posting order below.
    post(body->MassGet(2), zone);
    post(body->MassGet(0), zone);
    post(other->MassGet(0), zone);
    // The mass of the other body comes first in this event; CollideAdvBody has to find the pair
    // whichever side it is asked from.
    post(other->MassGet(1), body->MassGet(1));
    post(body->MassGet(1), TPhysics::currentWorld);
    TColEvent::Poll();  // polled events are still found

    auto hits = body->CollideZone(zone);
    ASSERT_NE(hits, nullptr);
    ASSERT_EQ(hits->size(), 2u);
    EXPECT_EQ(hits->front()->GetMass1(), body->MassGet(0));  // slot order
    EXPECT_EQ(hits->back()->GetMass1(), body->MassGet(2));
    auto pair = body->CollideAdvBody(other);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->size(), 1u);
    auto bounds = body->CollideBounds();
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->front()->GetID(), TColEvent::MASS_BOUNDS);
    EXPECT_EQ(other->CollideBounds(), nullptr);
    // Five were posted and Poll took one.
    EXPECT_EQ(TColEvent::eventQueue.Count(), 4u);  // the queries take nothing out

    TColEvent::Flush();
    EXPECT_EQ(body->CollideZone(zone), nullptr);
    EXPECT_EQ(hits->size(), 2u);  // earlier answers stay valid
}

TEST_F(AdvBodyTransformTest, ActiveBodyFallingOntoTheFloorReportsItsBoundsContacts) {
    TPhysics::SetGravity(0, 1);
    auto body = MassRow(3);
    body->Translate(100, 590);
    body->ConAddAll(1);
    body->Activate();
    std::shared_ptr<TColEventList> contacts;
    // Asks after every update, since a query covers the last step only, and stops at the first
    // contact.
    for (int step = 0; step < 20 && !contacts; ++step) {
        TPhysics::Update();
        contacts = body->CollideBounds();
    }
    ASSERT_NE(contacts, nullptr);
    // The masses lie level, so all three reach the floor in the same step.
    EXPECT_EQ(contacts->size(), 3u);
}

}  // namespace
