/*
 * Builds three ImGui windows anew each frame and writes the user's choices straight into
 * SampleApp. Buttons and scene rows call its methods at once, while the sliders and checkboxes of
 * the Controls window only alter app.controls and app.overlays; changed controls reach the world
 * when SampleApp next applies them. ScenesPanel comes first, so a scene picked there already fills
 * the other two windows in the same frame. PanelState keeps the typed path, because ImGui edits
 * the caller's buffer.
 */
#include "samples/panels.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "physics/colevent.h"
#include "samples/sample_app.h"

namespace samples {

namespace {

constexpr float PANEL_WIDTH = 330;

void ScenesPanel(SampleApp& app, PanelState& state) {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(PANEL_WIDTH, 0), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, yet End must still be called to match it.
    if (!ImGui::Begin("Scenes")) {
        ImGui::End();
        return;
    }
    const auto& registry = SceneRegistry();
    for (size_t k = 0; k < registry.size(); ++k) {
        char label[96];
        // Numbered from 1 to match the keys; snprintf cuts a title that would overrun the label.
        std::snprintf(label, sizeof label, "%zu  %s", k + 1, registry[k].title);
        if (ImGui::Selectable(label, !app.showingFile && app.sceneIndex == static_cast<int>(k)))
            app.StartScene(static_cast<int>(k));
    }
    ImGui::PushItemWidth(200);
    ImGui::SliderInt("crates (pile)", &app.options.pileCrates, 1, MAX_PILE_CRATES);
    // PopItemWidth adds no item, so the test below still asks about the slider.
    ImGui::PopItemWidth();
    // The pile is rebuilt when the slider is let go, not on every value.
    if (ImGui::IsItemDeactivatedAfterEdit() && !app.showingFile && std::string(registry[app.sceneIndex].name) == "pile")
        app.Restart();

    ImGui::Separator();
    ImGui::TextWrapped("Open a .knb body or .knz zone file (or drop one on the window):");
    ImGui::PushItemWidth(250);
    // Read before the button is drawn: with this call first in the || below, the button would be
    // skipped in the frame Enter is pressed.
    const bool enter = ImGui::InputText("##path", state.path, sizeof state.path, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopItemWidth();
    ImGui::SameLine();
    if (ImGui::Button("Open") || enter) app.OpenFile(state.path);
    if (!app.fileMessage.empty()) {
        // SampleApp::OpenFile starts its success message with "Opened", and the colour hangs on
        // that word; changing it there would turn successes red.
        const bool failed = app.fileMessage.rfind("Opened", 0) != 0;
        ImGui::PushStyleColor(ImGuiCol_Text, failed ? ImVec4(1, 0.45f, 0.4f, 1) : ImVec4(0.6f, 1, 0.6f, 1));
        ImGui::TextWrapped("%s", app.fileMessage.c_str());
        ImGui::PopStyleColor();
    }
    if (app.showingFile) {
        ImGui::TextUnformatted(app.file.title.c_str());
        for (const std::string& line : app.file.counts) ImGui::BulletText("%s", line.c_str());
        if (ImGui::TreeNode("Slots")) {
            for (const std::string& line : app.file.slots) ImGui::TextUnformatted(line.c_str());
            ImGui::TreePop();
        }
    }
    ImGui::End();
}

void ControlsPanel(SampleApp& app) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Ten pixels in from the right edge: 1280 - 330 - 10 = 940. FirstUseEver leaves a window the
    // user has moved where it is.
    ImGui::SetNextWindowPos(ImVec2(display.x - PANEL_WIDTH - 10, 200), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(PANEL_WIDTH, 0), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Controls")) {
        ImGui::End();
        return;
    }
    WorldControls& c = app.controls;
    ImGui::PushItemWidth(170);
    ImGui::Checkbox("Pause (Space)", &c.paused);
    ImGui::SameLine();
    if (ImGui::Button("Step (N)")) {
        // Pausing keeps the simulation from running on past the single step.
        c.paused = true;
        app.StepOnce();
    }
    ImGui::SameLine();
    if (ImGui::Button("Restart (R)")) app.Restart();
    if (ImGui::Button("Save state")) app.SaveWorld();
    ImGui::SameLine();
    if (ImGui::Button("Restore state")) app.RestoreWorld();
    ImGui::SameLine();
    // Zero bytes means no state is held. The division rounds down, so 1535 bytes show as 1 kB.
    if (const size_t bytes = app.SavedBytes())
        ImGui::Text("%zu kB kept", bytes / 1024);
    else
        ImGui::TextUnformatted("nothing kept");
    // ImGui lets a typed value go past a slider's ends, so ApplyControls clamps the steps,
    // iterations and cells again; gravity is passed on as it is.
    ImGui::SliderInt("steps per frame", &c.stepsPerFrame, 1, 10);
    ImGui::SliderInt("iterations", &c.iterations, 1, 32);
    ImGui::SliderFloat("gravity x", &c.gravityX, -0.5f, 0.5f, "%.3f");
    ImGui::SliderFloat("gravity y", &c.gravityY, -0.5f, 0.5f, "%.3f");
    ImGui::Checkbox("grid", &c.grid);
    ImGui::SameLine();
    ImGui::SliderInt("cells", &c.gridSize, 8, 64);
    // The position in this list is the postMode value itself, so the order must match TColEvent's
    // modes.
    const char* modes[] = {"discard", "update (add forces)", "replace"};
    ImGui::Combo("event posting", &c.postMode, modes, 3);
    ImGui::PopItemWidth();

    ImGui::Separator();
    ImGui::TextUnformatted("Overlays");
    OverlaySet& o = app.overlays;
    ImGui::Checkbox("grid cells in use", &o.gridCells);
    ImGui::Checkbox("quadtree leaves", &o.quadtrees);
    ImGui::Checkbox("constraints", &o.constraints);
    ImGui::Checkbox("contact events", &o.contacts);
    ImGui::Checkbox("mass indices", &o.massIndices);
    ImGui::Separator();
    ImGui::TextWrapped("Mouse: left drags the nearest mass (from empty space, a box that lights up the masses under it), wheel zooms, right button pans. Keys 1-9 and 0 pick a "
                       "scene, Escape quits.");
    ImGui::End();
}

void NumbersPanel(SampleApp& app) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - PANEL_WIDTH - 10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(PANEL_WIDTH, 0), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Numbers")) {
        ImGui::End();
        return;
    }
    const StepStats& s = app.stepStats;
    ImGui::Text("step  %.2f ms   mean %.2f   max %.2f", s.Last(), s.Mean(), s.Max());
    const std::vector<float> history = s.History();
    // The scale reaches at least 16.7 ms, one frame at 60 Hz, so quick steps stay low in the plot;
    // a 30 ms peak stretches it to 30.
    ImGui::PlotLines("##steps", history.data(), static_cast<int>(history.size()), 0, "step ms, last 5 s", 0.0f,
                     std::max(16.7f, s.Max()), ImVec2(PANEL_WIDTH - 20, 60));
    const WorldNumbers n = app.Numbers();
    ImGui::Text("masses %d   constraints %d", n.masses, n.constraints);
    ImGui::Text("events %d   zone contacts %d", n.events, n.zoneContacts);
    ImGui::Text("zones %d   %.0f frames/s", n.zones, app.framesPerSecond);
    if (s.Mean() > 16.7f) ImGui::TextColored(ImVec4(1, 0.5f, 0.3f, 1), "a step takes longer than a 60 Hz frame");
    ImGui::End();
}

}  // namespace

void BuildPanels(SampleApp& app, PanelState& state) {
    ScenesPanel(app, state);
    ControlsPanel(app);
    NumbersPanel(app);
}

}  // namespace samples
