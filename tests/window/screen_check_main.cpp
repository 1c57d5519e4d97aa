// Checks that a screenshot of the game window shows the level; prints what
// it measured either way.
//   window_screen_check SHOT.png

#include <cstdio>

#include "platform/image.h"
#include "tests/window/screen_check.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screen_check SHOT.png\n");
        return 2;
    }
    ImagePtr shot = platform::LoadImage(argv[1], 0);
    if (!shot) {
        std::fprintf(stderr, "cannot read the screenshot %s as PNG\n", argv[1]);
        return 1;
    }
    window_check::ScreenReport r = window_check::JudgeScreen(*shot);
    std::printf("%s: %dx%d, %d distinct colours, %.1f%% lit, entry rectangle %.1f%% yellow\n", argv[1],
                shot->width, shot->height, r.distinctColours, r.litShare * 100, r.entryYellow * 100);
    if (!r.problem.empty()) {
        std::fprintf(stderr, "the screenshot does not show the level: %s\n", r.problem.c_str());
        return 1;
    }
    return 0;
}
