// The soak's health check must see each kind of fault it exists to catch:
// a mass at no finite place, a mass that left the world, a crate missing,
// and bodies left in the world by a reset.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "game/buggy.h"
#include "game/config.h"
#include "game/game.h"
#include "physics/advbody.h"
#include "physics/mass.h"
#include "platform/display.h"
#include "platform/input.h"
#include "tools/soak/world_health.h"

using namespace dustrunner;

namespace {

class HealthOfAGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StartOnMemoryDisplay(1024, 768, std::make_shared<platform::ScriptedInput>()), "");
        // Made before the first frame and kept when a test resets the level, so one object judges
        // the world on both sides of the reset.
        health = std::make_unique<soak::WorldHealth>();
        for (int i = 0; i < 30; ++i) RunFrame();
    }
    void TearDown() override {
        EndGame();
        platform::EndGraphics();
        platform::SetInputSource(nullptr);
    }
    std::unique_ptr<soak::WorldHealth> health;
};

// Walks the crate list from its front, so crate must be below the list's size; nothing here checks
// it.
TMass& CrateMass(int crate, int slot) {
    auto it = Game().crateList.begin();
    std::advance(it, crate);
    return *(*it)->MassGet(slot);
}

}  // namespace

TEST_F(HealthOfAGame, AHealthyGameAndAResetPass) {
    EXPECT_EQ(health->Check(), "");
    ClearCrates();
    SetupLevel();
    // The old buggy is killed before its replacement is made; without this step both would stay in
    // the world, the fault that NamesEachFault stages with a kept buggy.
    Game().buggy->Kill();
    Game().buggy = TBuggy::Create(BUGGY_START.x, BUGGY_START.y);
    RunFrame();
    EXPECT_EQ(health->Check(), "");
}

TEST_F(HealthOfAGame, NamesEachFault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::shared_ptr<void>> kept;  // what a faulty reset would keep alive
    // Each make looks up Game() when it is called, not when the table is built, so it changes the
    // game that the loop has just started.
    struct Case {
        const char* fault;
        std::function<void()> make;
        const char* expected;  // part of the message
    } cases[] = {
        {"NaN position", [&] { CrateMass(3, 1).posX = nan; }, "not finite: crate 3 mass 1"},
        {"infinite old position", [&] { Game().buggy->chassis->MassGet(2)->oldPosY = -inf; }, "not finite: chassis mass 2"},
        {"past the right bound", [] { Game().buggy->wheel[1]->MassGet(0)->posX = BOUNDS_MAX_X + 1; },
         "outside the world bounds: wheel 1 mass 0"},
        {"below the world", [] { CrateMass(10, 0).posY = BOUNDS_MAX_Y + 0.5f; },
         "outside the world bounds: crate 10 mass 0"},
        {"a crate gone", [] {
             Game().crateList.back()->DeActivate();
             Game().crateList.pop_back();
         }, "there are 10 crates, not 11"},
        {"an old buggy left in the world", [&] {
             kept.push_back(Game().buggy);
             Game().buggy = TBuggy::Create(BUGGY_START.x, BUGGY_START.y);
         }, "masses, not"},
        {"a crate in the world but not in the list", [&] {
             // A reference into the list, so assigning to it swaps the crate in place. The list
             // keeps its 11 entries and the mass total stays the same, which leaves only the check
             // for masses without a crate to notice.
             auto& first = Game().crateList.front();
             kept.push_back(first);
             first = first->Copy();  // inactive: the world holds as many masses as before
         }, "left over in the world: a mass of no crate"},
    };
    for (const Case& c : cases) {
        // Lets go of the last case's bodies before its game ends. The restart then gives each case
        // a world without the earlier damage; the first pass ends the game that the fixture
        // started, and the fixture's own TearDown ends the last one.
        kept.clear();
        TearDown();
        SetUp();
        // Proves the new game passes first, so that a complaint below can only come from make.
        ASSERT_EQ(health->Check(), "") << c.fault;
        c.make();
        EXPECT_NE(health->Check().find(c.expected), std::string::npos)
            << c.fault << ": got \"" << health->Check() << "\"";
    }
}
