#pragma once
// The display-free mode: a scene run for some frames on the memory
// display, checked, and its last frame written as a PNG.

#include <functional>
#include <string>

#include "platform/display.h"

namespace samples {

class SampleApp;

struct DisplayFreeRun {
    std::string scene;   // a registry name, or a .knb / .knz file to open
    int frames = 300;
    std::string shot;    // PNG path; none when empty
    int width = 1280, height = 800;
    int pileCrates = 600;
};

struct DisplayFreeResult {
    std::string problem;  // "" when the scene ran, stayed healthy and the shot was written
    int masses = 0;
};

// Runs `run` on a memory display, which it opens with `openScreen` and
// closes. `drawPanels`, when given, draws over each frame after the world
// (the program passes its ImGui panels when asked to, and a screen that SDL
// draws: platform::SdlMemoryGraphics).
DisplayFreeResult RunDisplayFree(const DisplayFreeRun& run, const std::function<void(SampleApp&)>& drawPanels = {},
                                 bool (*openScreen)(int, int) = platform::MemoryGraphics);

}  // namespace samples
