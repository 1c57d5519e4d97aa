// The game's own rules, run on the display-free backend with scripted input
// and the committed media.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/game_fixture.h"
#include "game/buggy.h"
#include "game/config.h"
#include "game/game.h"
#include "game/thrust.h"
#include "physics/advbody.h"
#include "physics/world.h"
#include "platform/display.h"
#include "platform/input.h"

using namespace dustrunner;


// SetUp has started the game but run no frame, so positions are compared exactly. Crates must
// stand in the list in the order of CRATE_POSITIONS, since k walks both together. The wheels start
// 32 to either side of the chassis at x 80, and 24 below it.
TEST_F(GameRun, StartsWithElevenCratesAndTheBuggyAtItsStart) {
    const auto& crates = Game().crateList;
    ASSERT_EQ(crates.size(), 11u);
    size_t k = 0;
    for (const auto& crate : crates) {
        EXPECT_EQ(crate->GetX(), CRATE_POSITIONS[k].x) << k;
        EXPECT_EQ(crate->GetY(), CRATE_POSITIONS[k].y) << k;
        EXPECT_EQ(crate->MassIsActive(0), 1) << k;
        ++k;
    }
    EXPECT_EQ(Buggy().chassis->GetX(), 80.0f);
    EXPECT_EQ(Buggy().chassis->GetY(), 950.0f);
    EXPECT_EQ(Buggy().wheel[0]->GetX(), 112.0f);
    EXPECT_EQ(Buggy().wheel[1]->GetX(), 48.0f);
    EXPECT_EQ(Buggy().wheel[0]->GetY(), 974.0f);
    EXPECT_EQ(Buggy().linkage->GetConstraints().size(), 13u);
}

// Each case gives the expected steer as a share of BUGGY_TOP_SPEED in degrees per Update. A stick
// at 0.09 does nothing while 0.1 counts in full, keys override the stick, and Left wins when both
// keys are down.
TEST_F(GameRun, SteeringSpinsTouchingWheelsOutsideTheDeadZone) {
    Frames(120);  // settle on the ground
    struct Case {
        float joyX;
        bool right, left;
        float steer;
    } cases[] = {
        {0.09f, false, false, 0}, {-0.09f, false, false, 0}, {0.1f, false, false, 0.1f},
        {-0.5f, false, false, -0.5f}, {0, true, false, 1}, {0.3f, true, true, -1},
    };
    for (const Case& c : cases) {
        input->SetJoyX(c.joyX);
        if (c.right) input->Press(KEY_RIGHT);
        if (c.left) input->Press(KEY_LEFT);
        float dx, dy;
        RimOffset(dx, dy);
        // The wheel must touch the level here, or a missing spin would say nothing about the dead
        // zone.
        ASSERT_TRUE(Buggy().wheel[0]->CollideZone(Game().levelZone));
        // Update is called alone rather than through RunFrame, so that no physics step turns the
        // rim between the two readings.
        Buggy().Update();
        float ex, ey;
        RimOffset(ex, ey);
        // Signed angle from the old rim offset to the new one, as atan2 of cross and dot product,
        // so the rim's radius drops out. From (1, 0) to (0, 1) it gives atan2(1, 0), which is 90
        // degrees.
        float turned = static_cast<float>(std::atan2(ex * dy * -1 + ey * dx, ex * dx + ey * dy) * 180 / std::numbers::pi);
        EXPECT_NEAR(turned, c.steer * BUGGY_TOP_SPEED, 1e-3) << "joy " << c.joyX << " right " << c.right;
        input->ReleaseAll();
        TPhysics::Update();
    }
}

// Thrust is half the pull on the negative side of the Z axis: -0.2 gives 0.1 and -1 gives 0.5,
// while -0.1 is too weak to count. Up and button 0 give the full 0.5, Up even with the stick
// pushed the other way.
TEST_F(GameRun, ThrustNeedsAFirmTriggerButUpAlwaysGivesFullThrust) {
    Frames(60);
    struct Case {
        float joyZ;
        bool up, button;
        float thrust;
    } cases[] = {
        {0, false, false, 0}, {-0.1f, false, false, 0}, {-0.2f, false, false, 0.1f},
        {-1, false, false, 0.5f}, {0.8f, true, false, 0.5f}, {0, false, true, 0.5f},
    };
    for (const Case& c : cases) {
        input->SetJoyZ(c.joyZ);
        if (c.up) input->Press(KEY_UP);
        input->SetJoyButton(0, c.button);
        TBuggy& b = Buggy();
        // Velocity and rotation are read before the Update, because the push is checked as a
        // change along the rotation held at that moment.
        float vy = b.chassis->MassGetVY(3), vx = b.chassis->MassGetVX(3);
        float rot = b.chassis->GetRotation();
        size_t particles = TThrust::thrustList().size();
        b.Update();
        EXPECT_EQ(TThrust::thrustList().size(), particles + (c.thrust > 0 ? 1 : 0)) << c.joyZ;
        // At rotation 0 a thrust of 0.5 changes VY by -0.5, which is upwards; at 90 degrees it
        // would all go into VX.
        EXPECT_NEAR(b.chassis->MassGetVY(3) - vy, -std::cos(rot * std::numbers::pi / 180) * c.thrust, 1e-4) << c.joyZ;
        EXPECT_NEAR(b.chassis->MassGetVX(3) - vx, std::sin(rot * std::numbers::pi / 180) * c.thrust, 1e-4) << c.joyZ;
        input->ReleaseAll();
        input->SetJoyButton(0, false);
        TPhysics::Update();
    }
}

TEST_F(GameRun, CameraFollowsTheBuggyWithinItsClamp) {
    Frames(1);
    EXPECT_EQ(Game().cameraX, CAMERA_MIN_X);  // the view spans world x 0..2048
    EXPECT_NEAR(TPhysics::ScreenX(0, 0), 0, 1e-3);
    // 2048 by 1536 world units fill the 1024 by 768 screen, so one pixel covers two units.
    EXPECT_NEAR(TPhysics::ScreenX(2048, 1536), 1024, 1e-3);
    EXPECT_NEAR(TPhysics::ScreenY(0, 1536), 768, 1e-3);
    // All three parts move by the same amount, which leaves the lengths of the linkage between
    // them unchanged.
    for (auto& part : {Buggy().chassis, Buggy().wheel[0], Buggy().wheel[1]}) part->Translate(4400, 0);
    Frames(30);
    EXPECT_EQ(Game().cameraX, CAMERA_MAX_X);  // the view spans 2886..4934
    EXPECT_NEAR(TPhysics::ScreenX(4934, 0), 1024, 1e-2);
}

TEST_F(GameRun, TheExitCarriesTheBuggyToTheEntry) {
    Frames(30);
    // The offsets are taken from the start position (80, 950), so the chassis lands near (4700,
    // 1200), give or take what it moved in the 30 frames.
    for (auto& part : {Buggy().chassis, Buggy().wheel[0], Buggy().wheel[1]}) part->Translate(4700 - 80, 1200 - 950);
    float wx = Buggy().wheel[0]->GetX(), wy = Buggy().wheel[0]->GetY();
    Buggy().Update();
    EXPECT_NEAR(Buggy().chassis->GetX(), Buggy().x + EXIT_CARRY.x, 1e-3);
    EXPECT_NEAR(Buggy().wheel[0]->GetX(), wx + EXIT_CARRY.x, 0.5);
    EXPECT_NEAR(Buggy().wheel[0]->GetY(), wy + EXIT_CARRY.y, 0.5);
    EXPECT_GT(Buggy().x, EXIT_RECT.x);  // x and y keep what was read before the carry
}

TEST_F(GameRun, ResetOncePerFrameRebuildsCratesAndBuggy) {
    Frames(100);
    // Holding the old objects keeps their masses readable after the reset, and keeps a new buggy
    // from getting the same address.
    auto oldBuggy = Game().buggy;
    auto oldCrate = Game().crateList.front();
    input->Hit(KEY_RESET, 3);
    RunFrame();
    EXPECT_EQ(Game().crateList.size(), 11u);
    EXPECT_NE(Game().buggy, oldBuggy);
    EXPECT_EQ(oldCrate->MassIsActive(0), 0);
    EXPECT_EQ(oldBuggy->chassis->MassIsActive(0), 0);
    EXPECT_EQ(Game().buggy->x, 0.0f);  // its first Update comes next frame
    // One frame used up all three presses, so the next frame does not reset again.
    EXPECT_EQ(platform::KeyHit(KEY_RESET), 0);
}

TEST_F(GameRun, ClearCratesTakesThemOutOfTheWorld) {
    // These references keep the crates alive after the list is emptied, so their masses can still
    // be asked.
    std::vector<std::shared_ptr<TAdvBody>> crates(Game().crateList.begin(), Game().crateList.end());
    ClearCrates();
    EXPECT_TRUE(Game().crateList.empty());
    for (const auto& crate : crates)
        for (int m = 0; m <= crate->MassMaxIndex(); ++m) EXPECT_EQ(crate->MassIsActive(m), 0);
    SetupLevel();
    EXPECT_EQ(Game().crateList.size(), 11u);
}

TEST_F(GameRun, EscapeEndsTheLoopAfterTheFrame) {
    EXPECT_TRUE(RunFrame());
    input->Hit(KEY_ESCAPE);
    EXPECT_FALSE(RunFrame());
}
