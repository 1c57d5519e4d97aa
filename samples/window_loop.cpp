/*
 * Runs the interactive loop around a SampleApp, and draws the same panels once without a window.
 * An event watch collects wheel turns and dropped files between frames; the loop takes them over,
 * builds the panels, and only then fills the pointer state for app.Update, so ImGui can first
 * claim the mouse and keyboard. Drawing puts the panels over the scene before the flip. Set-up
 * goes from platform to ImGui to renderer to watch, and shutdown runs the other way.
 */
#include "samples/window_loop.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <cstdio>
#include <string>

#include "physics/mass.h"
#include "physics/world.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/sdl_access.h"
#include "platform/window.h"
#include "samples/imgui_sdl_renderer.h"
#include "samples/panels.h"
#include "samples/sample_app.h"

namespace samples {

namespace {

// What the window's events tell beside the platform's input: the wheel and
// dropped files. SDL calls the watch as each event is queued.
struct WindowEvents {
    float wheel = 0;
    std::string dropped;
};

int WatchEvents(void* data, SDL_Event* event) {
    auto& events = *static_cast<WindowEvents*>(data);
    ImGui_ImplSDL2_ProcessEvent(event);
    // Wheel steps add up until the loop takes them, as several events can arrive within one frame;
    // a dropped file instead replaces one still waiting.
    if (event->type == SDL_MOUSEWHEEL) events.wheel += static_cast<float>(event->wheel.y);
    if (event->type == SDL_DROPFILE && event->drop.file) events.dropped = event->drop.file;
    return 0;
}

// One line on standard output for each scene started from the keyboard
// and each mass the mouse grabs: the real-window test reads them.
void ReportChanges(const SampleApp& app, int sceneBefore, const TMass* draggedBefore) {
    // A shown file counts as -1, so it prints no scene line, and going from a file back to a scene
    // counts as a change.
    const int scene = app.showingFile ? -1 : app.sceneIndex;
    if (scene != sceneBefore && scene >= 0)
        std::printf("scene %s\n", SceneRegistry()[static_cast<size_t>(scene)].name);
    if (app.Dragged() && app.Dragged() != draggedBefore)
        std::printf("dragging the mass at (%.0f, %.0f)\n", app.Dragged()->posX, app.Dragged()->posY);
    // Output to a pipe is normally held in a buffer, so without the flush a reader would wait for
    // these lines.
    std::fflush(stdout);
}

}  // namespace

int RunWindow(int width, int height, const std::string& scene) {
    if (!platform::Graphics(width, height, 0, 60)) {
        std::fprintf(stderr, "kinetra_samples cannot open a window: %s\n", platform::GraphicsError().c_str());
        return 1;
    }
    platform::SetWindowTitle("kinetra samples");
    platform::SetWindowResizable(true);
    platform::FitLogicalSizeToWindow();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // panels start where the program puts them
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(platform::DisplayWindow());
    ImGuiRendererInit(platform::DisplayRenderer());
    WindowEvents events;
    SDL_AddEventWatch(WatchEvents, &events);

    int status = 0;
    {
        // The inner block destroys the app and the panels while the renderer, ImGui and the
        // platform still exist.
        SampleApp app;
        PanelState panels;
        const int first = SceneIndexOf(scene);
        // A name that matches no scene is taken as a file path: scene 0 starts first, then the
        // file is opened. An empty name just starts scene 0.
        if (!scene.empty() && first < 0) {
            app.StartScene(0);
            app.OpenFile(scene);
        } else {
            app.StartScene(first < 0 ? 0 : first);
        }
        // No scene has index -2, so the starting scene is reported even when it is scene 0.
        ReportChanges(app, -2, nullptr);
        while (true) {
            const int oldW = platform::GraphicsWidth(), oldH = platform::GraphicsHeight();
            platform::FitLogicalSizeToWindow();
            // The world's view transform is refreshed only when the logical size has really
            // changed.
            if (oldW != platform::GraphicsWidth() || oldH != platform::GraphicsHeight()) TPhysics::UpdateTransform();
            if (!events.dropped.empty()) {
                // The panel's path field has a fixed size and may cut a long path short; OpenFile
                // gets the whole string.
                std::snprintf(panels.path, sizeof panels.path, "%s", events.dropped.c_str());
                app.OpenFile(events.dropped);
                events.dropped.clear();
            }
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            BuildPanels(app, panels);
            const ImGuiIO& io = ImGui::GetIO();
            PointerState pointer;
            int x = 0, y = 0;
            // Only the button mask is used from this call; the position comes from the platform's
            // own mouse functions.
            const Uint32 buttons = SDL_GetMouseState(&x, &y);
            pointer.x = static_cast<float>(platform::MouseX());
            pointer.y = static_cast<float>(platform::MouseY());
            pointer.left = (buttons & SDL_BUTTON_LMASK) != 0;
            pointer.right = (buttons & SDL_BUTTON_RMASK) != 0;
            pointer.wheel = events.wheel;
            pointer.overPanel = io.WantCaptureMouse;
            // Cleared once handed over, so a wheel step acts in one frame only.
            events.wheel = 0;
            // Read after BuildPanels, so whatever the panels changed is already included and only
            // changes made by Update are reported.
            const int sceneBefore = app.showingFile ? -1 : app.sceneIndex;
            const TMass* draggedBefore = app.Dragged();
            const bool goOn = app.Update(pointer, io.WantCaptureKeyboard);
            ReportChanges(app, sceneBefore, draggedBefore);
            app.Draw();
            ImGui::Render();
            ImGuiRenderDrawData(ImGui::GetDrawData());
            // Leaving only here means the frame begun by NewFrame is also finished by Render on
            // the last pass.
            if (!goOn) break;
            platform::Flip(-1);
        }
    }
    // The watch holds a pointer to the local events and feeds the ImGui backend, so it has to go
    // before either of them does.
    SDL_DelEventWatch(WatchEvents, &events);
    ImGuiRendererShutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    platform::ShutdownPlatform();
    return status;
}

void DrawPanelsOffscreen(SampleApp& app) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // No SDL backend runs here to supply the display size and frame time, so both are set by hand.
    io.DisplaySize = ImVec2(static_cast<float>(platform::GraphicsWidth()), static_cast<float>(platform::GraphicsHeight()));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::StyleColorsDark();
    if (ImGuiRendererInit(platform::DisplayRenderer())) {
        PanelState panels;
        // Windows that fit their contents learn their size in the first frame.
        for (int frame = 0; frame < 2; ++frame) {
            ImGui::NewFrame();
            BuildPanels(app, panels);
            ImGui::Render();
        }
        ImGuiRenderDrawData(ImGui::GetDrawData());
    }
    ImGuiRendererShutdown();
    ImGui::DestroyContext();
}

}  // namespace samples
