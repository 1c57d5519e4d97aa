#include <gtest/gtest.h>

#include <cmath>

#include "game/thrust.h"

namespace {

class Particles : public ::testing::Test {
protected:
    void SetUp() override { TThrust::thrustList().clear(); }
    void TearDown() override { TThrust::thrustList().clear(); }
};

}  // namespace

TEST_F(Particles, LeaveTwentyUnitsBehindTheEmitterGoingBackwards) {
    TThrust::Create(100, 50, 2, -1, 0);
    ASSERT_EQ(TThrust::thrustList().size(), 1u);
    const TThrust& p = *TThrust::thrustList().front();
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 70);
    // One unit per update relative to the emitter, within 30 degrees of
    // straight backwards (down for an upright emitter).
    float rx = p.vx - 2, ry = p.vy + 1;
    EXPECT_NEAR(std::hypot(rx, ry), 1.0f, 1e-5);
    EXPECT_GE(ry, std::cos(30 * 3.14159265f / 180) - 1e-5f);
    EXPECT_EQ(p.green, 255);
    EXPECT_EQ(p.alpha, 1.0f);

    TThrust::Create(0, 0, 0, 0, 90);  // turned to the right: exhaust leaves to the left
    const TThrust& q = *TThrust::thrustList().back();
    EXPECT_NEAR(q.x, -20, 1e-4);
    EXPECT_NEAR(q.y, 0, 1e-4);
}

TEST_F(Particles, MoveUnderTheirOwnGravity) {
    TThrust::Create(0, 0, 0, 0, 0);
    TThrust& p = *TThrust::thrustList().front();
    float vx = p.vx, vy = p.vy;
    TThrust::Update();
    EXPECT_FLOAT_EQ(p.vy, vy + 0.02f);
    EXPECT_FLOAT_EQ(p.x, vx);
    EXPECT_FLOAT_EQ(p.y, 20 + vy + 0.02f);
}

TEST_F(Particles, FadeFromYellowToRedAndVanishAfterSixtyOneUpdates) {
    TThrust::Create(0, 0, 0, 0, 0);
    auto p = TThrust::thrustList().front();  // kept to watch it after it leaves
    for (int i = 0; i < 51; ++i) TThrust::Update();
    EXPECT_EQ(p->green, 0);
    EXPECT_EQ(p->alpha, 1.0f);
    TThrust::Update();
    EXPECT_EQ(p->green, -5);
    EXPECT_FLOAT_EQ(p->alpha, 0.9f);
    for (int i = 52; i < 60; ++i) TThrust::Update();
    EXPECT_EQ(TThrust::thrustList().size(), 1u);  // drawn 60 times
    TThrust::Update();
    EXPECT_TRUE(TThrust::thrustList().empty());
    EXPECT_LT(p->alpha, 0.0f);
    EXPECT_FALSE(p->linked);
}

TEST_F(Particles, RemovingOneKeepsTheWalkOverTheOthers) {
    // One particle per update, as under steady thrust: the oldest leaves
    // while the others go on.
    for (int frame = 0; frame < 200; ++frame) {
        TThrust::Create(0, 0, 0, 0, 0);
        TThrust::Update();
        ASSERT_LE(TThrust::thrustList().size(), 61u);
    }
    EXPECT_EQ(TThrust::thrustList().size(), 60u);
}
