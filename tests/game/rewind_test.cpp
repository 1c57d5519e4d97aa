// Rewind in the game: held Backspace puts back the saved frames one per
// frame, and play then goes on from there exactly as it went the first time.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/config.h"
#include "game/game_fixture.h"
#include "physics/world.h"

using namespace dustrunner;

class RewindRun : public GameRun {
protected:
    // Plays the frames and gives the state hash after each.
    std::vector<uint64_t> PlayHashing(int first, int last) {
        std::vector<uint64_t> hashes;
        for (int frame = first; frame <= last && Play(frame, frame); ++frame) hashes.push_back(TPhysics::StateHash());
        return hashes;
    }
};

TEST_F(RewindRun, ThreeSecondsBackThenTheSameDriveAgain) {
    UseScript("1-400 hold Right\n"
              "401-580 hold Backspace\n"
              "581-620 hold Right\n");
    ASSERT_TRUE(Play(1, 220));
    const uint64_t at220 = TPhysics::StateHash();
    const float x220 = Buggy().x;
    const std::vector<uint64_t> firstTime = PlayHashing(221, 260);
    ASSERT_TRUE(Play(261, 400));
    ASSERT_GT(Buggy().x, x220 + 50);  // it drove on

    ASSERT_TRUE(Play(401, 580));  // 180 frames back
    EXPECT_TRUE(Game().rewinding);
    EXPECT_EQ(TPhysics::StateHash(), at220);
    EXPECT_EQ(Buggy().x, x220);
    // Released: the same input gives the same frames as the first time.
    EXPECT_EQ(PlayHashing(581, 620), firstTime);
    EXPECT_FALSE(Game().rewinding);
}

TEST_F(RewindRun, HeldLongerItWaitsAtTheOldestFrameAndNeverPassesAReset) {
    UseScript("1-100 hold Right\n"
              "101 hit R\n"
              "101-110 hold Right\n"
              "111-200 hold Backspace\n");
    ASSERT_TRUE(Play(1, 101));
    const uint64_t afterReset = TPhysics::StateHash();
    ASSERT_TRUE(Play(102, 200));
    EXPECT_EQ(TPhysics::StateHash(), afterReset);
    EXPECT_EQ(Game().crateList.size(), CRATE_POSITIONS.size());
    EXPECT_EQ(Game().rewind.Frames(), 1u);
}

TEST_F(RewindRun, TheRecordKeepsTenSeconds) {
    UseScript("1-700 hold Right\n");
    ASSERT_TRUE(Play(1, 700));
    EXPECT_EQ(Game().rewind.Frames(), static_cast<size_t>(REWIND_FRAMES));
}
