// The soak's random play: a seed replays the same drive, it resets now and
// then, and the thruster rests before every reset so that memory taken
// right after resets compares like with like.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "tools/soak/random_driver.h"

namespace {

struct Controls {
    bool right, left, up, button, reset;
    float joyX, joyZ;
    bool operator==(const Controls&) const = default;
};

std::vector<Controls> Drive(uint64_t seed, int frames) {
    soak::RandomDriver driver(seed);
    platform::ScriptedInput input;
    std::vector<Controls> out;
    for (int f = 0; f < frames; ++f) {
        const bool reset = driver.Apply(input);
        out.push_back({input.KeyDown(platform::KEY_RIGHT), input.KeyDown(platform::KEY_LEFT),
                       input.KeyDown(platform::KEY_UP), input.JoyDown(0, 0), input.KeyHit(platform::KEY_R) > 0,
                       input.JoyX(0), input.JoyZ(0)});
        EXPECT_EQ(reset, out.back().reset) << "frame " << f + 1;
    }
    return out;
}

bool Thrusting(const Controls& c) { return c.up || c.button || c.joyZ <= -0.2f; }

}  // namespace

TEST(RandomDriver, ASeedReplaysTheSameDrive) {
    EXPECT_TRUE(Drive(7, 5000) == Drive(7, 5000));
    EXPECT_FALSE(Drive(7, 5000) == Drive(8, 5000));
}

TEST(RandomDriver, UsesEveryControlAndResetsNowAndThen) {
    const std::vector<Controls> drive = Drive(20240601, 5000);
    int right = 0, left = 0, up = 0, button = 0, stick = 0, trigger = 0, resets = 0;
    for (const Controls& c : drive) {
        right += c.right;
        left += c.left;
        up += c.up;
        button += c.button;
        stick += c.joyX != 0;
        trigger += c.joyZ != 0;
        resets += c.reset;
    }
    for (int used : {right, left, up, button, stick, trigger}) EXPECT_GT(used, 0);
    EXPECT_GT(right, left);  // onwards, mostly
    EXPECT_GE(resets, 5);    // the short soak needs a few past its warm-up
}

TEST(RandomDriver, TheThrusterRestsForAParticleLifetimeBeforeEachReset) {
    const std::vector<Controls> drive = Drive(3, 20000);
    int checked = 0;
    for (size_t f = 0; f < drive.size(); ++f) {
        if (!drive[f].reset) continue;
        ++checked;
        for (size_t back = 1; back <= 61 && back <= f; ++back)
            EXPECT_FALSE(Thrusting(drive[f - back])) << "reset at frame " << f + 1 << ", thrust " << back
                                                     << " frames before";
    }
    EXPECT_GT(checked, 5);
}
