#pragma once
// The samples program in a window, and its panels drawn onto the memory
// display for pictures.

#include <string>

namespace samples {

class SampleApp;

// Opens a resizable window, starts the named scene (the first when empty)
// and runs until Escape or the window closes; the exit status.
int RunWindow(int width, int height, const std::string& scene);

// Draws the panels over the frame on the memory display.
void DrawPanelsOffscreen(SampleApp& app);

}  // namespace samples
