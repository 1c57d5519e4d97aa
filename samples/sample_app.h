#pragma once
// The samples program without its window: the running scene, the controls
// the panels change, the mouse tools, the step and its cost, and drawing.
// The window loop and the display-free mode both drive it frame by frame.

#include <memory>
#include <string>

#include "samples/file_view.h"
#include "samples/scenes/scene.h"
#include "samples/step_stats.h"

class TWorldState;

namespace samples {

// World settings the panels change; applied to the world before each step.
struct WorldControls {
    bool paused = false;
    int stepsPerFrame = 1;  // 1 .. 10
    int iterations = 4;     // 1 .. 32
    float gravityX = 0, gravityY = 0.1f;  // world units per step squared
    bool grid = false;
    int gridSize = 32;      // cells per axis, 8 .. 64
    int postMode = 1;       // TColEvent::MODE_*
    bool operator==(const WorldControls&) const = default;
};

// The pointer as the window saw it this frame, in screen pixels.
struct PointerState {
    float x = 0, y = 0;
    bool left = false, right = false;
    float wheel = 0;         // notches up (positive) or down since last frame
    bool overPanel = false;  // the panels take it: no world tools
};

// Counts after the last step.
struct WorldNumbers {
    int masses = 0, constraints = 0, zones = 0, events = 0, zoneContacts = 0;
};

class SampleApp {
public:
    SampleApp();
    ~SampleApp();

    // Starts a scene of the registry by its index; out of range does nothing.
    void StartScene(int index);
    // Builds the running scene (or the opened file) again.
    void Restart();
    // Opens a body or zone file; on success shows it, else only sets the message.
    void OpenFile(const std::string& path);

    // One frame of input and simulation. Keys come from the platform's
    // input; `keysTaken` means the panels are typing and get them. False once
    // the user asked to quit.
    bool Update(const PointerState& pointer, bool keysTaken);
    // Steps the world once now, timed, whether paused or not.
    void StepOnce();
    // Keeps the whole world as it is now, replacing what was kept.
    void SaveWorld();
    // Puts the world back as SaveWorld kept it; false when nothing is kept
    // or it was kept from a world that has since been started afresh.
    bool RestoreWorld();
    // The memory of the kept world, 0 when none.
    size_t SavedBytes() const;
    // Clears the screen and draws the world, overlays and caption.
    void Draw(bool caption = true);

    WorldNumbers Numbers() const;
    // The mass the mouse holds, or none.
    const TMass* Dragged() const { return dragged_.get(); }
    // While the left button drags a box from empty space: true, and its
    // corners in world coordinates.
    bool Selecting(float& x1, float& y1, float& x2, float& y2) const;
    std::string SceneTitle() const;

    Scene scene;
    SceneOptions options;
    OverlaySet overlays;
    WorldControls controls;
    StepStats stepStats;
    int sceneIndex = 0;
    bool showingFile = false;
    OpenedFile file;          // the last file opened well
    std::string fileMessage;  // what the last open said
    float framesPerSecond = 0;

private:
    // What every start of a scene or file resets: the view, the step
    // times, and the controls, which take the new world's settings.
    void StartedAfresh();
    void TakeControlsFromWorld();
    void ApplyControls();
    void HandleKeys(bool keysTaken, bool& quit);
    void HandlePointer(const PointerState& pointer);
    // Steps the world `steps` times and records their time as one entry.
    void TimedSteps(int steps);
    void DrawCaption();

    WorldControls applied_;
    std::shared_ptr<TMass> dragged_;
    bool selecting_ = false;
    float selectX_ = 0, selectY_ = 0;      // where the box began, world units
    float pointerWX_ = 0, pointerWY_ = 0;  // the pointer, world units
    std::shared_ptr<TWorldState> saved_;
    float lastPointerX_ = 0, lastPointerY_ = 0;
    bool viewMovedByUser_ = false;
    double lastFrameTime_ = 0;
};

}  // namespace samples
