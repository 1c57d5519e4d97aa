// Whole frames of the game played from input scripts, as the runner plays
// them: start-up, rest, driving, reset, thrust and Escape.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/config.h"
#include "game/game_fixture.h"
#include "game/thrust.h"
#include "physics/advbody.h"
#include "physics/zone.h"

using namespace dustrunner;

namespace {

std::vector<std::shared_ptr<TAdvBody>> Bodies(const GameState& g) {
    std::vector<std::shared_ptr<TAdvBody>> bodies{g.buggy->wheel[0], g.buggy->wheel[1], g.buggy->chassis};
    bodies.insert(bodies.end(), g.crateList.begin(), g.crateList.end());
    return bodies;
}

bool InsideTheWorld(float x, float y) {
    return std::isfinite(x) && std::isfinite(y) && x >= BOUNDS_MIN_X && x <= BOUNDS_MAX_X && y >= BOUNDS_MIN_Y &&
           y <= BOUNDS_MAX_Y;
}

}  // namespace

TEST_F(GameRun, CratesAfterTheFirstAreCopiesSharingItsPicture) {
    const auto& crates = Game().crateList;
    ASSERT_EQ(crates.size(), 11u);
    const auto picture = crates.front()->ImageGet(0);
    ASSERT_TRUE(picture);
    std::vector<const TMass*> masses;
    for (const auto& crate : crates) {
        EXPECT_EQ(crate->ImageGet(0), picture);  // a second load would read a picture of its own
        masses.push_back(crate->MassGet(0).get());
    }
    for (size_t i = 0; i < masses.size(); ++i)
        for (size_t j = i + 1; j < masses.size(); ++j) EXPECT_NE(masses[i], masses[j]);
}

TEST_F(GameRun, WithoutInputEverythingComesToRestOnTheGroundInsideTheWorld) {
    UseScript("");
    // The crate dropped onto the hill at x 1200 tumbles down it and rocks
    // on its corners for a while before it lies still.
    ASSERT_TRUE(Play(1, 450));
    const GameState& g = Game();
    std::vector<std::pair<float, float>> before;
    for (const auto& body : Bodies(g))
        for (int k = 0; k <= body->MassMaxIndex(); ++k) before.emplace_back(body->MassGetX(k), body->MassGetY(k));
    ASSERT_TRUE(Play(451, 480));
    // At rest: over the next half second no mass moves more than a unit.
    size_t at = 0;
    for (const auto& body : Bodies(g)) {
        for (int k = 0; k <= body->MassMaxIndex(); ++k, ++at) {
            const float x = body->MassGetX(k), y = body->MassGetY(k);
            EXPECT_TRUE(InsideTheWorld(x, y)) << body->GetName() << " mass " << k << " at " << x << ", " << y;
            EXPECT_LT(std::hypot(x - before[at].first, y - before[at].second), 1.0f)
                << body->GetName() << " mass " << k << " at " << x << ", " << y;
        }
    }
    // The buggy stands on its wheels where it started.
    EXPECT_TRUE(Buggy().wheel[0]->CollideZone(g.levelZone));
    EXPECT_TRUE(Buggy().wheel[1]->CollideZone(g.levelZone));
    EXPECT_FALSE(Buggy().chassis->CollideZone(g.levelZone));
    EXPECT_NEAR(Buggy().chassis->GetX(), BUGGY_START.x, 10);
    EXPECT_NEAR(Buggy().chassis->GetRotation(), 0, 5);
    // Every crate lies on the ground, or on a crate that does.
    for (const auto& crate : g.crateList) {
        bool supported = crate->CollideZone(g.levelZone) != nullptr;
        for (const auto& other : g.crateList)
            if (other != crate && other->CollideZone(g.levelZone) && crate->CollideAdvBody(other)) supported = true;
        EXPECT_TRUE(supported) << "crate at " << crate->GetX() << ", " << crate->GetY();
    }
}

TEST_F(GameRun, HoldingRightDrivesRightOnTheWheels) {
    UseScript("1-240 hold Right");
    ASSERT_TRUE(Play(1, 270));
    EXPECT_GT(Buggy().chassis->GetX(), BUGGY_START.x + 400);
    EXPECT_LT(std::fabs(Buggy().chassis->GetRotation()), 45);
    EXPECT_TRUE(Buggy().wheel[0]->CollideZone(Game().levelZone) || Buggy().wheel[1]->CollideZone(Game().levelZone));
    EXPECT_EQ(TThrust::thrustList().size(), 0u);
}

TEST_F(GameRun, SeveralResetHitsInOneFrameResetOnce) {
    UseScript("1-60 hold Right\n100 hit R 4");
    ASSERT_TRUE(Play(1, 99));
    auto before = Game().buggy;
    ASSERT_TRUE(Play(100, 100));
    auto after = Game().buggy;
    EXPECT_NE(after, before);
    // The new buggy and crates have had one world step since they were made.
    EXPECT_EQ(Game().crateList.size(), 11u);
    EXPECT_NEAR(Game().crateList.front()->GetX(), CRATE_POSITIONS[0].x, 0.01);
    EXPECT_NEAR(Game().crateList.front()->GetY(), CRATE_POSITIONS[0].y, 0.5);
    EXPECT_NEAR(Buggy().chassis->GetX(), BUGGY_START.x, 0.01);
    EXPECT_NEAR(Buggy().chassis->GetY(), BUGGY_START.y, 0.5);
    ASSERT_TRUE(Play(101, 110));
    EXPECT_EQ(Game().buggy, after);  // no hit was left over for later frames
    EXPECT_EQ(Game().crateList.size(), 11u);
}

TEST_F(GameRun, EachThrustingFrameMakesOneParticleThatLivesSixtyOneUpdates) {
    // Thrust over frames 50..79, then a reset that leaves the particles be.
    UseScript("50-79 hold Up\n90 hit R");
    struct Check {
        int frame;
        size_t particles;
    } checks[] = {
        {49, 0}, {50, 1}, {64, 15}, {79, 30}, {90, 30}, {109, 30}, {110, 29}, {138, 1}, {139, 0},
    };
    int played = 0;
    for (const Check& c : checks) {
        ASSERT_TRUE(Play(played + 1, c.frame));
        played = c.frame;
        EXPECT_EQ(TThrust::thrustList().size(), c.particles) << "after frame " << c.frame;
    }
}

TEST_F(GameRun, EscapeEndsTheScriptedRunInItsFrame) {
    UseScript("1-200 hold Right\n120 hit Escape");
    EXPECT_TRUE(Play(1, 119));
    EXPECT_FALSE(Play(120, 120));
}
