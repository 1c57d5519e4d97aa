// The judge of the real-window screenshot: a frame of the game passes, at
// its own size and letterboxed into a larger screen; screens that lack the
// level do not.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/game.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/input.h"
#include "tests/support/temp_dir.h"
#include "tests/window/screen_check.h"

namespace {

// A frame the game drew on the memory display, as an image.
ImagePtr GameFrame() {
    EXPECT_EQ(dustrunner::StartOnMemoryDisplay(1024, 768, std::make_shared<platform::ScriptedInput>()), "");
    for (int i = 0; i < 10; ++i) dustrunner::RunFrame();
    TempDir dir;
    EXPECT_TRUE(platform::SaveScreenshot(dir.Path("frame.png")));
    dustrunner::EndGame();
    platform::EndGraphics();
    platform::SetInputSource(nullptr);
    return platform::LoadImage(dir.Path("frame.png"), 0);
}

// The frame scaled by 1.25 into the middle of a black 1280 x 1024 screen,
// as SDL letterboxes the 1024 x 768 game on that display.
ImagePtr Letterboxed(const TImage& frame) {
    ImagePtr screen = platform::CreateImage(1280, 1024, 0);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1280; ++x) {
            const int fy = (y - 32) * 4 / 5, fx = x * 4 / 5;
            const bool inside = y >= 32 && fy < frame.height;
            screen->SetPixel(x, y, inside ? frame.GetPixel(fx, fy) : 0xFF000000);
        }
    return screen;
}

ImagePtr Copy(const TImage& image) {
    ImagePtr copy = platform::CreateImage(image.width, image.height, 0);
    copy->pixels = image.pixels;
    return copy;
}

void Fill(TImage& image, int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) image.SetPixel(x, y, argb);
}

}  // namespace

TEST(ScreenCheck, PassesTheGameAndFailsScreensWithoutTheLevel) {
    ImagePtr frame = GameFrame();
    ASSERT_TRUE(frame);
    struct Case {
        const char* name;
        std::function<ImagePtr()> make;
        bool shows;
    } cases[] = {
        {"game frame", [&] { return Copy(*frame); }, true},
        {"letterboxed game frame", [&] { return Letterboxed(*frame); }, true},
        {"black screen", [&] { return platform::CreateImage(1280, 1024, 0); }, false},
        {"grey screen",
         [&] {
             ImagePtr s = Copy(*frame);
             Fill(*s, 0, 0, s->width, s->height, 0xFF808080);
             return s;
         },
         false},
        {"level without the entry rectangle",
         [&] {
             ImagePtr s = Copy(*frame);
             Fill(*s, 0, 0, 200, 200, 0xFF000000);
             return s;
         },
         false},
        {"game frame not letterboxed on a larger screen",
         [&] {
             ImagePtr s = platform::CreateImage(1280, 1024, 0);
             for (int y = 0; y < frame->height; ++y)
                 for (int x = 0; x < frame->width; ++x) s->SetPixel(x, y, frame->GetPixel(x, y));
             return s;
         },
         false},
    };
    for (const Case& c : cases) {
        ImagePtr shot = c.make();
        window_check::ScreenReport r = window_check::JudgeScreen(*shot);
        EXPECT_EQ(r.problem.empty(), c.shows) << c.name << ": " << r.problem << ", " << r.distinctColours
                                              << " colours, lit " << r.litShare << ", yellow " << r.entryYellow;
    }
}
