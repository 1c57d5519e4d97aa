/*
 * Runs a game session on one shared GameState, from start-up through the frame loop to shutdown.
 * The order is InitGame, LoadMedia, opening the display, StartGame, RunFrame until it returns
 * false, then EndGame. Each frame either plays forwards, which steps the world and records the
 * result, or goes back one recorded frame; both end in the same drawing. Crates and buggy are made
 * from copies of the media's bodies, so a reset can replace them without loading again.
 */
#include "game/game.h"

#include <algorithm>
#include <utility>

#include "game/buggy.h"
#include "game/config.h"
#include "game/thrust.h"
#include "physics/advbody.h"
#include "physics/kinetra.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/text.h"

namespace dustrunner {

namespace {

void CreateWorld() {
    TPhysics::Create(WORLD_WIDTH, WORLD_HEIGHT, WORLD_GRAVITY_Y, WORLD_GRAVITY_X, WORLD_ITERATIONS);
}

// Closes half the distance to the buggy each frame: from 1100 towards a buggy at 2100 the camera
// goes to 1600, then 1850. The limits are applied afterwards, and without a buggy the target 0
// brings the camera down to CAMERA_MIN_X.
void FollowWithCamera() {
    GameState& g = Game();
    float buggyX = g.buggy ? g.buggy->x : 0;
    g.cameraX = (g.cameraX + buggyX) * 0.5f;
    g.cameraX = std::max(CAMERA_MIN_X, g.cameraX);
    g.cameraX = std::min(CAMERA_MAX_X, g.cameraX);
    TPhysics::SetDrawCoords(g.cameraX, VIEW_Y);
}

void ResetOnRequest() {
    if (!platform::KeyHit(KEY_RESET)) return;
    GameState& g = Game();
    // SetupLevel only appends, so the old crates must go first or there would be two sets.
    ClearCrates();
    SetupLevel();
    // Kill must come before the pointer is replaced, because nothing in TBuggy itself takes its
    // parts out of the world when it is merely dropped.
    if (g.buggy) g.buggy->Kill();
    g.buggy = TBuggy::Create(BUGGY_START.x, BUGGY_START.y);
    g.stuck.Reset();
    g.rewind.Clear();  // the older frames hold the crates and buggy just dropped
}

void WatchForStuck() {
    GameState& g = Game();
    if (!g.buggy) return;
    const TAdvBody& chassis = *g.buggy->chassis;
    // Read after the world step, so this is the pose the step produced; steer and thrust are the
    // controls the buggy last read.
    g.stuck.Update(chassis.GetX(), chassis.GetY(), chassis.GetRotation(), g.buggy->steer != 0 || g.buggy->thrust != 0);
}

bool RewindHeld() { return platform::KeyDown(KEY_REWIND) || platform::JoyDown(JOY_REWIND_BUTTON, 0); }

// The frame played forwards: controls, particles, reset, the world step
// and the camera, all of which the rewind record keeps.
void PlayForwards() {
    GameState& g = Game();
    if (g.buggy) g.buggy->Update();
    TThrust::Update();
    ResetOnRequest();
    TPhysics::Update();
    FollowWithCamera();
    WatchForStuck();
    // Last, so the saved frame holds the state after the step; after a reset it is the first in
    // the emptied record.
    g.rewind.Record();
}

void DrawRewindCaption() {
    const float s = Game().displayScale;
    platform::SetColor(255, 255, 255);
    platform::DrawText("REWIND", 20 * s, 20 * s);
}

void DrawRectangles() {
    platform::SetColor(255, 255, 0);
    TPhysics::DrawRect(EXIT_RECT.x, EXIT_RECT.y, EXIT_RECT.w, EXIT_RECT.h);
    TPhysics::DrawRect(ENTRY_RECT.x, ENTRY_RECT.y, ENTRY_RECT.w, ENTRY_RECT.h);
    platform::SetColor(255, 255, 255);
}

void DrawOverlay() {
    const float s = Game().displayScale;
    const float tx = TPhysics::ScreenX(20, 0);  // these lines scroll with the world
    platform::DrawText("Dustrunner by Quorrel", tx, 550 * s);
    platform::DrawText("Controls: Arrow keys, joypad or Xbox360 controller^", tx, 600 * s);
    platform::DrawText("Move/Spin left/right: Left/right arrow or left stick^", tx, 625 * s);
    platform::DrawText("Thruster: Up arrow, 1/'A' button or right trigger^", tx, 650 * s);
    platform::DrawText("Rewind: hold Backspace or 2/'B' button", tx, 675 * s);
    platform::DrawText("^Recommended control method", tx, 700 * s);
    platform::DrawText("Reset game: 'R' key        Exit game: 'Esc' key", 10, 750 * s);
    if (Game().stuck.IsStuck()) {
        const float x = (platform::GraphicsWidth() - platform::TextWidth(STUCK_CAPTION)) / 2.0f;
        platform::SetColor(255, 255, 0);
        platform::DrawText(STUCK_CAPTION, x, STUCK_CAPTION_Y * s);
        platform::SetColor(255, 255, 255);
    }
}

void DrawLogo() {
    const auto& logo = Game().media.logo;
    platform::SetBlend(platform::BLEND_ALPHA);
    platform::SetScale(0.5f, 0.5f);
    if (logo) {
        platform::DrawImage(*logo, static_cast<float>(platform::GraphicsWidth() - 90),
                            static_cast<float>(platform::GraphicsHeight() - 70));
    }
    platform::SetScale(1, 1);
    platform::SetBlend(platform::BLEND_MASK);
}

}  // namespace

// Made on the first call and afterwards only assigned to, so a reference taken before StartGame or
// EndGame stays valid.
GameState& Game() {
    static GameState state;
    return state;
}

void InitGame() {
    KinetraInit();
    // The particle list lives outside GameState, so resetting the state does not empty it.
    TThrust::thrustList().clear();
}

std::string StartOnMemoryDisplay(int width, int height, std::shared_ptr<platform::ScriptedInput> input) {
    platform::SetInputSource(std::move(input));
    InitGame();
    if (std::string problem = LoadMedia(Game().media); !problem.empty()) return problem;
    if (!platform::MemoryGraphics(width, height))
        return "Cannot open the memory display: " + platform::GraphicsError();
    StartGame(static_cast<float>(width) / 1024.0f);
    return "";
}

void StartGame(float displayScale) {
    GameState& g = Game();
    // Everything but the media starts afresh.
    Media media = std::move(g.media);
    g = GameState{};
    g.media = std::move(media);
    g.displayScale = displayScale;
    g.cameraX = VIEW_START_X;
    platform::HideMouse();
    CreateWorld();
    TPhysics::SetDrawCoords(VIEW_START_X, VIEW_Y);
    // The zoom grows with the screen width, which keeps the visible width at 2048 units: 1024
    // pixels at zoom 0.5, or 2048 pixels at zoom 1.
    TPhysics::SetDrawZoom(VIEW_ZOOM * displayScale);
    TPhysics::SetBounds(BOUNDS_MIN_X, BOUNDS_MIN_Y, BOUNDS_MAX_X, BOUNDS_MAX_Y);
    if (g.media.level) g.levelZone = g.media.level->Copy();
    SetupLevel();
    g.buggy = TBuggy::Create(BUGGY_START.x, BUGGY_START.y);
}

bool RunFrame() {
    GameState& g = Game();
    // Held rewind goes back one saved frame; with none left it waits at the
    // oldest. The particles go on fading either way.
    g.rewinding = RewindHeld();
    if (g.rewinding) {
        g.rewind.StepBack();
        g.stuck.Reset();  // the player is doing something about it
        TThrust::Update();
    } else {
        PlayForwards();
    }

    platform::Cls();
    DrawRectangles();
    if (g.levelZone) g.levelZone->Draw();
    for (const auto& crate : g.crateList) crate->Draw();
    TThrust::Draw();
    if (g.buggy) g.buggy->Draw();
    DrawOverlay();
    if (g.rewinding) DrawRewindCaption();
    DrawLogo();
    platform::Flip(-1);
    // Tested after drawing, so the frame in which Escape is hit is still played and shown.
    return platform::KeyHit(KEY_ESCAPE) == 0;
}

// Empties the media too, so another StartGame needs LoadMedia first.
void EndGame() {
    TPhysics::Free();
    Game() = GameState{};
}

// Lays out crates only; the level zone is copied in StartGame and outlasts a reset. Each crate is
// placed before it is activated, and without a crate body the list stays as it is.
void SetupLevel() {
    GameState& g = Game();
    if (!g.media.crate) return;
    for (const Point& at : CRATE_POSITIONS) {
        std::shared_ptr<TAdvBody> crate = g.media.crate->Copy();
        crate->Position(at.x, at.y);
        crate->Activate();
        g.crateList.push_back(crate);
    }
}

void ClearCrates() {
    GameState& g = Game();
    for (const auto& crate : g.crateList) crate->DeActivate();
    g.crateList.clear();
}

}  // namespace dustrunner
