// The stuck watch and the caption it puts in the overlay.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/config.h"
#include "game/game_fixture.h"
#include "game/stuck_watch.h"
#include "physics/advbody.h"
#include "platform/display.h"
#include "platform/text.h"
#include "platform/draw.h"

using namespace dustrunner;

namespace {

// A stretch of frames fed to the watch: the chassis moves by (dx, dy) each
// frame from where the last stretch left it.
struct Stretch {
    int frames;
    // dx and dy are added on every frame, while rotation is the chassis angle in degrees held for
    // the whole stretch.
    float dx, dy, rotation;
    bool driving;
};

struct Case {
    std::string name;
    std::vector<Stretch> stretches;
    bool stuck;
};

// The position carries over from one stretch to the next, and only the verdict after the last
// frame counts.
bool Watch(const std::vector<Stretch>& stretches) {
    StuckWatch watch;
    float x = 500, y = 900;
    for (const Stretch& s : stretches) {
        for (int f = 0; f < s.frames; ++f) {
            x += s.dx;
            y += s.dy;
            watch.Update(x, y, s.rotation, s.driving);
        }
    }
    return watch.IsStuck();
}

}  // namespace

// At 60 frames a second, 240 driving frames without getting away make it stuck, as do 60 frames in
// a row turned over, whether driving or not. Idle frames leave the driving count standing: 200 +
// 39 stays free, 200 + 40 does not. Creeping 0.15 a frame covers 36 units in 240 frames, too
// little, while a jump of 41 starts afresh. An angle of 70 does not count as turned over, 88 does,
// and one upright frame breaks the run.
TEST(StuckWatch, NoProgressWhileDrivingOrLyingTurnedOver) {
    const std::vector<Case> cases = {
        {"driving in place just under 4 s", {{239, 0, 0, 0, true}}, false},
        {"driving in place 4 s", {{240, 0, 0, 0, true}}, true},
        {"standing idle for a minute", {{3600, 0, 0, 0, false}}, false},
        {"idle frames pause the count", {{200, 0, 0, 0, true}, {500, 0, 0, 0, false}, {39, 0, 0, 0, true}}, false},
        {"and do not forgive it", {{200, 0, 0, 0, true}, {500, 0, 0, 0, false}, {40, 0, 0, 0, true}}, true},
        {"creeping 36 units in 4 s", {{240, 0.15f, 0, 0, true}}, true},
        {"getting 41 units away starts afresh", {{200, 0, 0, 0, true}, {1, 41, 0, 0, true}, {200, 0, 0, 0, true}}, false},
        {"rocking to and fro in a pit", {{60, 0.5f, 0, 0, true}, {60, -0.5f, 0, 0, true}, {120, 0.25f, 0.1f, 0, true}}, true},
        {"driving along", {{600, 3, 0, 10, true}}, false},
        {"on the side a second", {{60, 0, 0, 95, false}}, true},
        {"on the side just under a second", {{59, 0, 0, 95, false}}, false},
        {"on the nose", {{60, 0.1f, 0, 88, true}}, true},
        {"standing on the tail", {{60, 0, 0, -100, false}}, true},
        {"on the back", {{60, 0, 0, 180, false}}, true},
        {"on the back while sliding down a hill", {{60, 2, 1, -175, false}}, true},
        {"at 70 degrees on a steep climb", {{600, 1, -1, -70, true}}, false},
        {"a roll in the air that lands upright",
         {{30, 3, 0, 120, true}, {1, 3, 0, 10, true}, {30, 3, 0, -120, true}},
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(Watch(c.stretches), c.stuck) << c.name;
}

TEST(StuckWatch, ResetForgetsEverything) {
    StuckWatch watch;
    // Driving in place upside down fills both counts, so the 59 frames after the reset would tip
    // over if either were left standing.
    for (int f = 0; f < 240; ++f) watch.Update(0, 0, 180, true);
    ASSERT_TRUE(watch.IsStuck());
    watch.Reset();
    EXPECT_FALSE(watch.IsStuck());
    for (int f = 0; f < 59; ++f) watch.Update(0, 0, 180, true);
    EXPECT_FALSE(watch.IsStuck());
}

namespace {

// Yellow pixels in the band of the screen where the caption goes.
int CaptionPixels() {
    // Only the caption's own height is scanned, over the full screen width. The mask drops the top
    // byte, so just the colour decides.
    const int top = static_cast<int>(STUCK_CAPTION_Y), bottom = top + platform::TextHeight(STUCK_CAPTION);
    int yellow = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < platform::GraphicsWidth(); ++x)
            if ((platform::ReadPixel(x, y) & 0xFFFFFF) == 0xFFFF00) ++yellow;
    return yellow;
}

}  // namespace

TEST_F(GameRun, TheOverlaySaysHowToGetOutWhileStuckUntilTheReset) {
    UseScript("400 hit R");
    ASSERT_TRUE(Play(1, 60));
    EXPECT_EQ(CaptionPixels(), 0);
    // Four seconds of steering against something that does not give.
    const TAdvBody& chassis = *Buggy().chassis;
    // The watch is fed directly, with the chassis standing still between the calls, so the driving
    // limit is reached without moving the buggy.
    for (int f = 0; f < STUCK_DRIVING_FRAMES; ++f)
        Game().stuck.Update(chassis.GetX(), chassis.GetY(), chassis.GetRotation(), true);
    // The script presses nothing before frame 400, and these idle frames must not clear the
    // verdict.
    ASSERT_TRUE(Play(61, 399));
    EXPECT_TRUE(Game().stuck.IsStuck());
    EXPECT_GT(CaptionPixels(), 50);
    ASSERT_TRUE(Play(400, 400));
    EXPECT_FALSE(Game().stuck.IsStuck());
    EXPECT_EQ(CaptionPixels(), 0);
}
