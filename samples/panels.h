#pragma once
// The ImGui panels: scenes and files, controls and overlays, numbers.

#include <string>

namespace samples {

class SampleApp;

// What the panels keep between frames.
struct PanelState {
    char path[1024] = "media/chassis.knb";
    bool pileSliderHeld = false;
};

// Builds the panels of this frame (between ImGui::NewFrame and Render);
// they change `app` directly.
void BuildPanels(SampleApp& app, PanelState& state);

}  // namespace samples
