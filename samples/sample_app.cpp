/*
 * Runs a scene in the current TPhysics world and turns each frame's keys, pointer and panel edits
 * into changes of it. Update takes the keys, the pointer, ApplyControls, the timed steps and the
 * follow camera in that order; Draw then shows the outcome. controls holds what the user wants and
 * applied_ what the world was last known to have, and only the differences are sent. Starting a
 * scene or file, or restoring a state, refills both from the world and lets go of dragged_, which
 * refers to a mass of the world before.
 */
#include "samples/sample_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "physics/colevent.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/text.h"
#include "samples/world_draw.h"

namespace samples {

namespace {

constexpr float PICK_PIXELS = 40.0f;  // how near the pointer a mass must be to be grabbed
constexpr float DRAG_PULL = 0.6f;     // share of the way to the pointer a dragged mass moves per step
constexpr float WHEEL_ZOOM = 1.15f;

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float WorldScale() { return TPhysics::currentWorld ? TPhysics::currentWorld->drawScale : 1.0f; }

// Splits text into lines no wider than `width` pixels, at spaces.
std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        // An empty line takes any word, so one wider than the limit still gets a line of its own.
        // With room for seven characters, "one two three" gives "one two" and "three".
        if (!line.empty() && platform::TextWidth(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

SampleApp::SampleApp() {
    KinetraInit();
    lastFrameTime_ = Seconds();
}

SampleApp::~SampleApp() {
    dragged_.reset();
    EndScene(scene);
}

void SampleApp::StartScene(int index) {
    const auto& registry = SceneRegistry();
    // Key 0 asks for the tenth scene whatever the registry's length, so an index out of range is
    // simply ignored.
    if (index < 0 || index >= static_cast<int>(registry.size())) return;
    dragged_.reset();
    sceneIndex = index;
    showingFile = false;
    // Qualified, because inside the class the plain name means this method.
    samples::StartScene(registry[static_cast<size_t>(index)], options, scene);
    overlays = scene.overlays;
    StartedAfresh();
}

void SampleApp::Restart() {
    if (!showingFile) {
        const OverlaySet kept = overlays;
        const WorldControls wanted = controls;
        // StartScene overwrites overlays and controls with the new scene's, hence the copies. It
        // leaves applied_ holding the new world's values, so the next ApplyControls sees where the
        // user's settings differ and sends those.
        StartScene(sceneIndex);
        overlays = kept;
        controls = wanted;  // what the user set stays; ApplyControls sets it
        return;
    }
    dragged_.reset();
    StartFileScene(file, scene);
    StartedAfresh();
}

void SampleApp::OpenFile(const std::string& path) {
    OpenedFile opened = OpenSampleFile(path);
    if (!opened.error.empty()) {
        fileMessage = opened.error;
        return;
    }
    file = std::move(opened);
    fileMessage = "Opened " + file.path + ".";
    showingFile = true;
    dragged_.reset();
    StartFileScene(file, scene);
    overlays = scene.overlays;
    StartedAfresh();
}

void SampleApp::SaveWorld() { saved_ = TPhysics::SaveState(); }

bool SampleApp::RestoreWorld() {
    // Nonzero means the state was refused; it is then dropped, so SavedBytes goes back to 0.
    if (TPhysics::RestoreState(saved_) != 0) {
        saved_.reset();  // of a world started afresh since
        return false;
    }
    dragged_.reset();
    TakeControlsFromWorld();  // the settings come back with the world
    return true;
}

size_t SampleApp::SavedBytes() const { return saved_ ? saved_->Bytes() : 0; }

void SampleApp::StartedAfresh() {
    // Lets the follow camera work again; clearing the timings keeps the old scene out of the new
    // one's mean.
    viewMovedByUser_ = false;
    stepStats.Clear();
    TakeControlsFromWorld();
}

void SampleApp::TakeControlsFromWorld() {
    TPhysics* world = TPhysics::currentWorld.get();
    if (!world) return;
    // stepsPerFrame and paused are not read from the world, so they keep their values from scene
    // to scene.
    controls.iterations = world->i;
    controls.gravityX = world->gravityX;
    controls.gravityY = world->gravityY;
    controls.grid = world->gridon != 0;
    controls.gridSize = world->gridsize > 0 ? world->gridsize : 32;
    controls.postMode = TColEvent::postMode;
    applied_ = controls;
}

void SampleApp::ApplyControls() {
    if (!TPhysics::currentWorld) return;
    controls.stepsPerFrame = std::clamp(controls.stepsPerFrame, 1, 10);
    controls.iterations = std::clamp(controls.iterations, 1, 32);
    controls.gridSize = std::clamp(controls.gridSize, 8, TPhysics::MAX_GRID);
    if (controls.iterations != applied_.iterations) TPhysics::SetIterations(controls.iterations);
    if (controls.gravityX != applied_.gravityX || controls.gravityY != applied_.gravityY)
        TPhysics::SetGravity(controls.gravityX, controls.gravityY);
    if (controls.grid != applied_.grid) TPhysics::UseShiftedGrid(controls.grid ? 1 : 0);
    // A size changed while the grid is off is not sent, yet applied_ records it. Switching the
    // grid on must therefore send the size even when the two agree.
    if (controls.grid && (controls.gridSize != applied_.gridSize || controls.grid != applied_.grid))
        TPhysics::SetGridSize(controls.gridSize);
    if (controls.postMode != applied_.postMode) TColEvent::SetMode(controls.postMode);
    applied_ = controls;
}

void SampleApp::HandleKeys(bool keysTaken, bool& quit) {
    // Every hit is read each frame, so that keys typed into a panel are not
    // acted on later.
    int sceneKey = -1;
    // Key 1 is index 0, key 9 is index 8 and key 0 is index 9. With several hit in one frame, the
    // highest digit wins.
    for (int k = 0; k <= 9; ++k)
        if (platform::KeyHit(platform::KEY_0 + k)) sceneKey = k == 0 ? 9 : k - 1;  // 0 after 9
    const bool restart = platform::KeyHit(platform::KEY_R) > 0;
    const bool pause = platform::KeyHit(platform::KEY_SPACE) > 0;
    const bool step = platform::KeyHit(platform::KEY_A + ('N' - 'A')) > 0;
    const bool escape = platform::KeyHit(platform::KEY_ESCAPE) > 0;
    // A quit request counts even while a panel has the keyboard; Escape does not.
    if (platform::QuitRequested()) quit = true;
    if (keysTaken) return;
    if (escape) quit = true;
    if (sceneKey >= 0) StartScene(sceneKey);
    if (restart) Restart();
    if (pause) controls.paused = !controls.paused;
    if (step) {
        controls.paused = true;
        StepOnce();
    }
}

void SampleApp::HandlePointer(const PointerState& p) {
    if (!TPhysics::currentWorld) return;
    const float wx = TPhysics::SimX(p.x, p.y), wy = TPhysics::SimY(p.x, p.y);
    pointerWX_ = wx;
    pointerWY_ = wy;
    if (!p.left) {
        dragged_.reset();
        selecting_ = false;
    }
    // A press begins either a drag or a selection, and while one lasts no new pick is made. A
    // dragged mass that goes inactive is dropped below, so the next frame picks again.
    if (p.left && !dragged_ && !selecting_ && !p.overPanel) {
        // The nearest mass within reach of the pointer: its centre within
        // the pick distance, or its circle round the pointer. Every such
        // circle meets the square of the pick distance round the pointer.
        const float pick = PICK_PIXELS / WorldScale();
        // Distances are compared squared. At a scale of 2, 40 pixels are 20 world units, so best
        // starts at 400.
        float best = pick * pick;
        for (const auto& m : TPhysics::QueryBox(wx - pick, wy - pick, wx + pick, wy + pick)) {
            const float dx = m->posX - wx, dy = m->posY - wy;
            const float reach = std::max(best, m->radius * m->radius);
            if (dx * dx + dy * dy <= reach) {
                best = dx * dx + dy * dy;
                dragged_ = m;
            }
        }
        if (!dragged_) {
            selecting_ = true;
            selectX_ = wx;
            selectY_ = wy;
        }
    }
    if (dragged_ && !dragged_->IsActive()) dragged_.reset();
    if (dragged_) {
        // A frozen mass is carried; a free one is pulled, so it flies on
        // when let go.
        if (dragged_->IsFrozen()) dragged_->Position(wx, wy);
        else dragged_->SetVelocity((wx - dragged_->posX) * DRAG_PULL, (wy - dragged_->posY) * DRAG_PULL);
    }
    if (p.wheel != 0 && !p.overPanel) {
        // Steps multiply: a wheel value of 2 zooms by 1.15 * 1.15 = 1.3225, and -2 undoes it
        // unless a limit cut in.
        const float zoom = std::clamp(WorldScale() * std::pow(WHEEL_ZOOM, p.wheel), 0.01f, 50.0f);
        TPhysics::SetDrawZoom(zoom);
        // Keep the world point under the pointer where it was.
        TPhysics& w = *TPhysics::currentWorld;
        // SimX and SimY already use the new zoom here, while wx and wy come from the old. If the
        // pointer stood on x = 100 and now reads 90, the centre moves by +10.
        TPhysics::SetDrawCoords(w.centerX + wx - TPhysics::SimX(p.x, p.y), w.centerY + wy - TPhysics::SimY(p.x, p.y));
        viewMovedByUser_ = true;
    }
    if (p.right && !p.overPanel) {
        // The last pointer position is kept in screen pixels and converted with the present view,
        // so a view that moved between frames does not count as panning.
        const float dx = TPhysics::SimX(lastPointerX_, lastPointerY_) - wx;
        const float dy = TPhysics::SimY(lastPointerX_, lastPointerY_) - wy;
        if (dx != 0 || dy != 0) {
            TPhysics::SetDrawCoords(TPhysics::currentWorld->centerX + dx, TPhysics::currentWorld->centerY + dy);
            viewMovedByUser_ = true;
        }
    }
    lastPointerX_ = p.x;
    lastPointerY_ = p.y;
}

bool SampleApp::Selecting(float& x1, float& y1, float& x2, float& y2) const {
    x1 = selectX_;
    y1 = selectY_;
    x2 = pointerWX_;
    y2 = pointerWY_;
    return selecting_;
}

void SampleApp::StepOnce() {
    if (!TPhysics::currentWorld) return;
    ApplyControls();
    TimedSteps(1);
}

void SampleApp::TimedSteps(int steps) {
    const double start = Seconds();
    for (int k = 0; k < steps; ++k) TPhysics::Update();
    // One sample covers the whole batch: ten steps of 2 ms are recorded as 20 ms.
    stepStats.Add(static_cast<float>((Seconds() - start) * 1000.0));
}

bool SampleApp::Update(const PointerState& pointer, bool keysTaken) {
    const double now = Seconds();
    const double frame = now - lastFrameTime_;
    lastFrameTime_ = now;
    // A running mean with a tenth from the newest frame: at 60, one 50 ms frame (20 per second)
    // gives 54 + 2 = 56. A zero interval would divide by zero and is skipped.
    if (frame > 0) framesPerSecond = framesPerSecond * 0.9f + static_cast<float>(1.0 / frame) * 0.1f;

    bool quit = false;
    HandleKeys(keysTaken, quit);
    if (quit) return false;
    if (!TPhysics::currentWorld) return true;
    HandlePointer(pointer);
    ApplyControls();
    if (!controls.paused) {
        if (scene.beforeStep) scene.beforeStep();
        TimedSteps(controls.stepsPerFrame);
    }
    float fx, fy;
    // Covers half the remaining distance each frame: towards a target at 100 the centre goes 0,
    // 50, 75. Zooming or panning by hand stops this until a scene starts afresh.
    if (!viewMovedByUser_ && scene.follow && scene.follow(fx, fy)) {
        const TPhysics& w = *TPhysics::currentWorld;
        TPhysics::SetDrawCoords((w.centerX + fx) * 0.5f, (w.centerY + fy) * 0.5f);
    }
    return true;
}

void SampleApp::Draw(bool caption) {
    platform::SetClsColor(28, 32, 40);
    platform::Cls();
    DrawScene(scene, overlays, dragged_.get());
    float x1, y1, x2, y2;
    if (Selecting(x1, y1, x2, y2)) DrawSelection(x1, y1, x2, y2);
    if (caption) DrawCaption();
}

void SampleApp::DrawCaption() {
    const int w = platform::GraphicsWidth(), h = platform::GraphicsHeight();
    const std::vector<std::string> lines = Wrap(SceneTitle() + ": " + scene.caption, w - 24);
    const int lineHeight = platform::TextHeight("Ag") + 2;
    // With h = 800 and two lines of 18 pixels, top is 800 - 36 - 10 = 754; the bar then runs from
    // 748 for 52 pixels, right to the lower edge.
    const float top = static_cast<float>(h - lineHeight * static_cast<int>(lines.size()) - 10);
    platform::SetBlend(platform::BLEND_ALPHA);
    platform::SetAlpha(0.7f);
    platform::SetColor(0, 0, 0);
    platform::DrawRect(0, top - 6, static_cast<float>(w), static_cast<float>(h) - top + 6);
    // Back to opaque, masked drawing, or the text would be blended like the bar.
    platform::SetAlpha(1.0f);
    platform::SetBlend(platform::BLEND_MASK);
    platform::SetColor(255, 255, 255);
    for (size_t k = 0; k < lines.size(); ++k)
        platform::DrawText(lines[k], 12, top + static_cast<float>(k * lineHeight));
}

WorldNumbers SampleApp::Numbers() const {
    WorldNumbers n;
    // Without a world the lists are not touched and the default numbers are returned.
    if (!TPhysics::currentWorld) return n;
    n.masses = static_cast<int>(TPhysics::massList->Count());
    n.constraints = static_cast<int>(TPhysics::constraintList->Count());
    n.zones = static_cast<int>(TPhysics::zoneList->Count());
    n.events = static_cast<int>(TColEvent::eventQueue.Count());
    for (const auto& e : TColEvent::eventQueue)
        if (e->id == TColEvent::MASS_ZONE) ++n.zoneContacts;
    return n;
}

std::string SampleApp::SceneTitle() const {
    if (showingFile) return file.title;
    const auto& registry = SceneRegistry();
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(registry.size())) return "";
    return std::to_string(sceneIndex + 1) + ". " + registry[static_cast<size_t>(sceneIndex)].title;
}

}  // namespace samples
