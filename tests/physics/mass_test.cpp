/*
 * Exercises a single mass through its public methods and fields: how it is created, how groups and
 * friction are stored, how it moves, and how reference counting makes it active. Velocity is not a
 * separate value here but the gap between the position and the old position, so the motion checks
 * read both as one state. A counter above zero means active; with a world present, the step from 0
 * to 1 also enters the mass in the world's mass list and in a grid cell, and the step back removes
 * it from both.
 */
#include <cmath>
#include <limits>

#include "physics_test.h"

namespace {

class MassTest : public PhysicsTest {};

TEST_F(MassTest, CreateStartsAtRestAndInactive) {
    auto m = TMass::Create(10, 20, 1, 5, 1.7f, 3);
    EXPECT_EQ(m->GetName(), "Mass");
    EXPECT_EQ(m->posX, 10.0f);
    EXPECT_EQ(m->posY, 20.0f);
    // Old position equal to position is what "at rest" means: the difference, which is the
    // velocity, is 0.
    EXPECT_EQ(m->oldPosX, 10.0f);
    EXPECT_EQ(m->oldPosY, 20.0f);
    EXPECT_EQ(m->friction, 1.0f);
    EXPECT_EQ(m->colGroup, 3.0f);
    EXPECT_EQ(m->IsActive(), 0);
    EXPECT_EQ(m->GetIndex(), -1);
    EXPECT_FALSE(m->link);
    EXPECT_FALSE(m->gridlink);
}

TEST_F(MassTest, GroupMinusOneTakesFreshGroups) {
    // The counter is static and outlives each test, so it is set here to make the numbers
    // predictable: a takes -2, b takes -3, c's -7 takes none, and SetColGroup(-1) takes -4,
    // leaving -5.
    TMass::nextColGroup = -2;
    auto a = TMass::Create(0, 0, 1, 1, 0, -1);
    auto b = TMass::Create(0, 0, 1, 1, 0, -1);
    auto c = TMass::Create(0, 0, 1, 1, 0, -7);  // other negatives are stored as given
    EXPECT_EQ(a->GetColGroup(), -2);
    EXPECT_EQ(b->GetColGroup(), -3);
    EXPECT_EQ(c->GetColGroup(), -7);
    c->SetColGroup(-1);
    EXPECT_EQ(c->GetColGroup(), -4);
    EXPECT_EQ(TMass::nextColGroup, -5);
    c->colGroup = -2.9f;
    EXPECT_EQ(c->GetColGroup(), -2);  // truncated towards zero
}

// A stored group reads back truncated towards zero; groups beyond the int
// range (which have no int conversion) read as the nearest end of it.
TEST_F(MassTest, GroupReadsAsAnIntTruncatedOrClampedIntoRange) {
    struct Case { float stored; int read; };
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-0.5f, 0},
        {16777216.0f, 16777216},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {2147483648.0f, std::numeric_limits<int>::max()},
        {1e30f, std::numeric_limits<int>::max()},
        {INFINITY, std::numeric_limits<int>::max()},
        {-2147483648.0f, std::numeric_limits<int>::min()},
        {-2147483904.0f, std::numeric_limits<int>::min()},  // the next float below -2^31
        {-INFINITY, std::numeric_limits<int>::min()},
        {NAN, 0},
    };
    auto m = TMass::Create(0, 0, 1, 1, 0, 1);
    for (const Case& c : cases) {
        // Written straight to the float field, so only the conversion in GetColGroup is under
        // test.
        m->colGroup = c.stored;
        EXPECT_EQ(m->GetColGroup(), c.read) << c.stored;
    }
}

TEST_F(MassTest, FrictionIsClamped) {
    struct Case { float in, stored; };
    for (Case c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}, Case{3.0f, 1.0f}}) {
        auto m = TMass::Create(0, 0, 1, 1, c.in, 0);
        EXPECT_EQ(m->GetFriction(), c.stored) << c.in;
        // Moves the stored value away from what Create left, so the next check fails if
        // SetFriction merely ignores an out-of-range value.
        m->SetFriction(0.5f);
        m->SetFriction(c.in);
        EXPECT_EQ(m->GetFriction(), c.stored) << c.in;
    }
}

// Every way of moving a mass, free and frozen, from rest at (1, 2).
TEST_F(MassTest, MotionOperations) {
    enum Op { MOVE, TRANSLATE, POSITION, SET_VELOCITY, ADD_VELOCITY };
    struct Case {
        Op op;
        bool frozen;
        float x, y, vx, vy;  // afterwards
    };
    // Move shifts only the position, so x goes 1 to 4 and the velocity becomes 4 - 1 = 3;
    // Translate and Position carry the old position along and leave it 0. Frozen masses ignore
    // Move and both velocity calls, yet can still be translated or placed.
    const Case cases[] = {
        {MOVE, false, 4, 2, 3, 0},          {MOVE, true, 1, 2, 0, 0},
        {TRANSLATE, false, 4, 2, 0, 0},     {TRANSLATE, true, 4, 2, 0, 0},
        {POSITION, false, 3, 0, 0, 0},      {POSITION, true, 3, 0, 0, 0},
        {SET_VELOCITY, false, 1, 2, 3, 0},  {SET_VELOCITY, true, 1, 2, 0, 0},
        {ADD_VELOCITY, false, 1, 2, 6, 0},  {ADD_VELOCITY, true, 1, 2, 0, 0},
    };
    for (const Case& c : cases) {
        auto m = TMass::Create(1, 2, 1, 1, 0, 0);
        // Must come before Freeze, since a frozen mass ignores SetVelocity. Free, the sum is 3 + 3
        // = 6; frozen, Freeze has already cleared the 3.
        if (c.op == ADD_VELOCITY) m->SetVelocity(3, 0);
        if (c.frozen) m->Freeze();
        switch (c.op) {
            case MOVE: m->Move(3, 0); break;
            case TRANSLATE: m->Translate(3, 0); break;
            case POSITION: m->Position(3, 0); break;
            case SET_VELOCITY: m->SetVelocity(3, 0); break;
            case ADD_VELOCITY: m->AddVelocity(3, 0); break;
        }
        SCOPED_TRACE(testing::Message() << "op " << c.op << " frozen " << c.frozen);
        EXPECT_EQ(m->GetX(), c.x);
        EXPECT_EQ(m->GetY(), c.y);
        EXPECT_EQ(m->GetVX(), c.vx);
        EXPECT_EQ(m->GetVY(), c.vy);
    }
}

TEST_F(MassTest, FreezeStopsAndThawKeepsState) {
    auto m = TMass::Create(0, 0, 1, 1, 0, 0);
    m->SetVelocity(3, 4);
    EXPECT_EQ(m->GetVelocity(), 5.0f);
    m->Freeze();
    EXPECT_EQ(m->IsFrozen(), 1);
    EXPECT_EQ(m->GetVelocity(), 0.0f);
    m->posX = 7;  // a bounds push moves only the position
    // Thaw does not realign the old position, still 0, so the push to 7 turns into a velocity of 7
    // - 0 = 7.
    m->Thaw();
    EXPECT_EQ(m->IsFrozen(), 0);
    EXPECT_EQ(m->GetX(), 7.0f);
    EXPECT_EQ(m->GetVX(), 7.0f);
}

TEST_F(MassTest, CopyIsInactiveWithSameStateAndGroup) {
    TPhysics::Create(800, 600, 0, 0, 1);
    auto m = ActiveMass(700, 500, 5, 0.3f, -1);
    m->SetVelocity(1, -2);
    m->SetName("wheel");
    m->index = 4;
    auto c = m->Copy();
    EXPECT_EQ(c->IsActive(), 0);
    EXPECT_EQ(c->refCounter, 0);
    EXPECT_FALSE(c->link);
    EXPECT_FALSE(c->gridlink);
    EXPECT_EQ(c->gridx, 0);
    EXPECT_EQ(c->gridy, 0);
    EXPECT_EQ(c->GetName(), "wheel");
    // Compared with the original's group, not a number: -1 drew a fresh group from the shared
    // counter, and the copy must not draw another.
    EXPECT_EQ(c->colGroup, m->colGroup);
    EXPECT_EQ(c->GetVX(), 1.0f);
    EXPECT_EQ(c->GetVY(), -2.0f);
    EXPECT_EQ(c->GetIndex(), 4);
    EXPECT_EQ(c->friction, 0.3f);
}

TEST_F(MassTest, ActivationCountsAndLists) {
    TPhysics::Create(800, 600, 0, 0, 1);
    auto m = TMass::Create(450, 310, 1, 5, 0, 1);
    // A reference, so the later checks see the cell as it changes.
    auto& cell = TPhysics::currentWorld->shiftgrid[4][4];

    m->AddRef();
    m->AddRef();
    m->SubRef();
    EXPECT_EQ(m->IsActive(), 1);
    // The second AddRef only raises the counter; the mass is listed once.
    EXPECT_EQ(TPhysics::massList->Count(), 1u);
    EXPECT_TRUE(TPhysics::massList->Contains(*m));
    EXPECT_TRUE(cell.Contains(*m));

    m->SubRef();
    EXPECT_EQ(m->IsActive(), 0);
    EXPECT_EQ(TPhysics::massList->Count(), 0u);
    EXPECT_EQ(cell.Count(), 0u);
    EXPECT_FALSE(m->link);
    EXPECT_FALSE(m->gridlink);

    // No floor: the next AddRef only brings the counter back to zero.
    m->SubRef();
    EXPECT_EQ(m->refCounter, -1);
    m->AddRef();
    EXPECT_EQ(m->refCounter, 0);
    EXPECT_EQ(m->IsActive(), 0);
    EXPECT_EQ(TPhysics::massList->Count(), 0u);

    // Order of activation is list order.
    auto a = ActiveMass(1, 1);
    // Raises the counter from 0 to 1, so m is listed now, after a, although it was created first.
    m->AddRef();
    auto b = ActiveMass(2, 2);
    std::vector<TMass*> order;
    for (TMass& x : *TPhysics::massList) order.push_back(&x);
    EXPECT_EQ(order, (std::vector<TMass*>{a.get(), m.get(), b.get()}));
}

TEST_F(MassTest, ActivationWithoutWorldOnlyCounts) {
    // The fixture's set-up frees any world, so there is no list or grid to enter and only the
    // counter changes.
    auto m = TMass::Create(0, 0, 1, 1, 0, 1);
    m->AddRef();
    EXPECT_EQ(m->IsActive(), 1);
    EXPECT_FALSE(m->link);
    EXPECT_FALSE(m->gridlink);
    m->SubRef();
    EXPECT_EQ(m->IsActive(), 0);
}

}  // namespace
