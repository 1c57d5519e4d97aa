// Numbers that stop being numbers: a NaN that a caller writes into a mass
// stays with the masses it touches, weights that sum to 0 never divide 0 by
// 0, and the 0..1 clamps give NaN a defined value.

#include <cmath>
#include <limits>

#include "physics/step/solver_math.h"
#include "physics_test.h"
#include "platform/mathx.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

bool Finite(const TMass& m) {
    return std::isfinite(m.posX) && std::isfinite(m.posY) && std::isfinite(m.oldPosX) && std::isfinite(m.oldPosY);
}

class NonFiniteTest : public PhysicsTest {};

TEST(BoxesMeetTest, NaNMeetsNothing) {
    using kinetra::BoxesMeet;
    EXPECT_TRUE(BoxesMeet(0, 0, 3, 4, 5));
    EXPECT_TRUE(BoxesMeet(0, 0, 5, -5, 5));  // touching edges overlap
    EXPECT_FALSE(BoxesMeet(0, 0, 5.5f, 0, 5));
    EXPECT_TRUE(BoxesMeet(0, 0, 1e30f, 0, INF));
    for (float bad : {NaN, -NaN}) {
        EXPECT_FALSE(BoxesMeet(bad, 0, 0, 0, 5));
        EXPECT_FALSE(BoxesMeet(0, bad, 0, 0, 5));
        EXPECT_FALSE(BoxesMeet(0, 0, bad, 0, 5));
        EXPECT_FALSE(BoxesMeet(0, 0, 0, bad, 5));
        EXPECT_FALSE(BoxesMeet(0, 0, 0, 0, bad));
    }
}

// With the grid off every mass is tested against every other, with it on a
// NaN mass is filed in the first cell: either way the masses around it stay
// numbers. A mass whose radius is NaN stays where a mass lies; one whose
// position is NaN is put into the world's corner by the bounds (which ask
// "not inside", true for NaN), and the masses there keep their distance.
TEST_F(NonFiniteTest, ANaNMassReachesNoMassItDoesNotTouch) {
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid on" : "grid off");
        TPhysics::Create(2048, 1536, 0, 0, 4);
        if (grid) TPhysics::UseShiftedGrid(1);
        std::vector<std::shared_ptr<TMass>> masses;
        const float places[][2] = {{1000, 700}, {1004, 700}, {25, 25}, {40, 5}, {2000, 20}, {30, 1500}};
        for (const auto& p : places) {
            masses.push_back(TMass::Create(p[0], p[1], 1, 5, 0.5f, -1));
            masses.back()->AddRef();
        }
        auto badRadius = TMass::Create(1000, 700, 1, NaN, 0.5f, -1);
        auto badPlace = TMass::Create(NaN, NaN, 1, 5, 0.5f, -1);
        badRadius->AddRef();
        badPlace->AddRef();
        for (int step = 0; step < 30; ++step) TPhysics::Update();
        for (size_t k = 0; k < masses.size(); ++k) EXPECT_TRUE(Finite(*masses[k])) << "mass " << k;
        EXPECT_FALSE(Finite(*badRadius));
        for (auto& m : masses) m->SubRef();
        badRadius->SubRef();
        badPlace->SubRef();
        Reset();
    }
}

// The correction is shared by weight over the sum of the weights; where that
// sum is 0 the masses are left where they are instead of becoming NaN.
TEST_F(NonFiniteTest, WeightsThatSumToZeroMoveNothing) {
    struct Case {
        float w1, w2;
    };
    for (Case c : {Case{0, 0}, Case{1, -1}, Case{-2.5f, 2.5f}}) {
        SCOPED_TRACE(std::to_string(c.w1) + " and " + std::to_string(c.w2));
        auto a = TMass::Create(0, 0, c.w1, 5, 0.5f, 2);
        auto b = TMass::Create(6, 0, c.w2, 5, 0.5f, 3);
        auto con = TConstraint::Create(a, b, 10, 1);
        con->Satisfy();
        EXPECT_EQ(a->GetX(), 0.0f);
        EXPECT_EQ(b->GetX(), 6.0f);
        a->Collide(b);  // overlapping: 6 apart, radii 10
        EXPECT_EQ(a->GetX(), 0.0f);
        EXPECT_EQ(b->GetX(), 6.0f);
        EXPECT_TRUE(Finite(*a) && Finite(*b));
        EXPECT_EQ(TColEvent::eventQueue.Count(), 1);  // still a contact
        TColEvent::Flush();
    }
}

// The same pair in a world, stepped: with a third mass joined to one of them
// by a constraint, everything stays finite.
TEST_F(NonFiniteTest, AWorldWithWeightsSummingToZeroStaysFinite) {
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    auto a = TMass::Create(500, 500, 1, 5, 0.5f, 2);
    auto b = TMass::Create(505, 500, -1, 5, 0.5f, 3);
    auto c = TMass::Create(520, 500, 1, 5, 0.5f, 4);
    auto body = std::make_shared<TBody>();
    TConstraint::Create(a, b, 20, 1)->Assign(body);
    TConstraint::Create(b, c, 20, 1)->Assign(body);
    for (int step = 0; step < 60; ++step) TPhysics::Update();
    EXPECT_TRUE(Finite(*a) && Finite(*b) && Finite(*c));
    body->Clear();
}

// A zone's friction is loaded unclamped, and a negative one gives a negative
// budget: a mass without tangential motion then has no direction to be
// moved in, rather than 0 / 0.
TEST_F(NonFiniteTest, NegativeZoneFrictionOnAMassWithoutTangentialMotion) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 2);
    z->friction = -3;
    auto m = TMass::Create(50, 2, 1, 5, 0, 2);  // at rest, 3 into the line
    TZone::ColDefault(*z, *m, 0, -1, 3);
    EXPECT_TRUE(Finite(*m));
    EXPECT_EQ(m->GetX(), 50.0f);
    EXPECT_EQ(m->GetY(), -1.0f);
}

TEST_F(NonFiniteTest, ClampsOfZeroToOneGiveNaNADefinedValue) {
    EXPECT_EQ(platform::Clamp01(NaN), 0.0f);
    EXPECT_EQ(platform::Clamp01(NaN, 1.0f), 1.0f);
    EXPECT_EQ(platform::Clamp01(INF), 1.0f);
    EXPECT_EQ(platform::Clamp01(-INF), 0.0f);
    EXPECT_EQ(platform::Clamp01(0.25f), 0.25f);

    auto m = TMass::Create(0, 0, 1, 5, NaN, 2);
    EXPECT_EQ(m->GetFriction(), 0.0f);
    m->SetFriction(NaN);
    EXPECT_EQ(m->GetFriction(), 0.0f);
    auto con = TConstraint::Create(m, TMass::Create(5, 0, 1, 5, 0, 2), 10, 0.5f);
    con->SetStiffness(NaN);
    EXPECT_EQ(con->GetStiffness(), 0.0f);
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, NaN, 1, 2);
    EXPECT_EQ(z->GetFriction(), 0.0f);
    z->SetFriction(NaN);
    EXPECT_EQ(z->GetFriction(), 0.0f);
}

}  // namespace
