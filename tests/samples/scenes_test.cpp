// Every scene of the samples program, run display-free as the program's
// --scene/--frames/--shot mode runs it: it must stay healthy and its
// picture must show something besides the background.

#include <gtest/gtest.h>

#include "platform/image.h"
#include "samples/display_free.h"
#include "samples/scenes/scene.h"
#include "support/temp_dir.h"

namespace {

constexpr int SHOT_W = 640, SHOT_H = 400;
constexpr int CAPTION_BAND = 80;  // the caption's rows at the bottom are left out

// Share of pixels above the caption that differ from the clear colour.
double SceneShare(const TImage& shot) {
    int drawn = 0, total = 0;
    for (int y = 0; y < shot.height - CAPTION_BAND; ++y)
        for (int x = 0; x < shot.width; ++x, ++total) {
            const uint32_t p = shot.GetPixel(x, y) & 0xFFFFFF;
            if (p != 0x1C2028) ++drawn;  // the samples' clear colour (28, 32, 40)
        }
    return total ? static_cast<double>(drawn) / total : 0.0;
}

class EveryScene : public testing::TestWithParam<std::string> {};

TEST_P(EveryScene, RunsHealthyAndItsPictureShowsIt) {
    TempDir dir;
    samples::DisplayFreeRun run;
    run.scene = GetParam();
    run.frames = 300;
    run.shot = dir.Path("shot.png");
    run.width = SHOT_W;
    run.height = SHOT_H;
    run.pileCrates = 300;
    const samples::DisplayFreeResult result = samples::RunDisplayFree(run);
    ASSERT_EQ(result.problem, "");
    EXPECT_GT(result.masses, 0);
    auto shot = platform::LoadImage(run.shot, 0);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, SHOT_W);
    EXPECT_GT(SceneShare(*shot), 0.02) << "the picture is nearly blank";
}

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const auto& entry : samples::SceneRegistry()) names.push_back(entry.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Samples, EveryScene, testing::ValuesIn(SceneNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(DisplayFree, NamesWhatItCannotRun) {
    samples::DisplayFreeRun run;
    run.scene = "no-such-scene";
    run.frames = 1;
    const samples::DisplayFreeResult result = samples::RunDisplayFree(run);
    EXPECT_NE(result.problem.find("no-such-scene"), std::string::npos) << result.problem;
}

}  // namespace
