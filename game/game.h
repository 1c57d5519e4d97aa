#pragma once
// The game: its state for the whole run, start-up, one frame of the loop
// and shutdown. The game program and the display-free runner share all of
// it; they differ only in the display and where input comes from.

#include <list>
#include <memory>
#include <string>

#include "game/media.h"
#include "game/stuck_watch.h"
#include "game/rewind.h"

class TAdvBody;
class TBuggy;
class TZone;

namespace platform {
class ScriptedInput;
}

namespace dustrunner {

struct GameState {
    Media media;                   // kept from LoadMedia until EndGame
    float displayScale = 1.0f;     // screen width / 1024
    std::shared_ptr<TZone> levelZone;  // the world's copy of the media's level
    std::list<std::shared_ptr<TAdvBody>> crateList;  // in creation order
    std::shared_ptr<TBuggy> buggy;
    float cameraX = 0;             // world x of the view centre
    StuckWatch stuck;              // watches the buggy for the overlay's caption
    Rewind rewind;                 // the last frames, for running backwards
    bool rewinding = false;        // this frame went back one frame
};

GameState& Game();

// Start-up before the display: the library and the particle list.
void InitGame();
// Start-up once the media are in Game().media (see LoadMedia) and the
// display is open: world, view, level, crates, buggy.
void StartGame(float displayScale);
// The whole start-up on the display-free backend, as the runner, the soak,
// the benchmarks and the tests play the game: the input source, the media,
// a width x height memory display and StartGame. Returns "" or what stopped
// it.
std::string StartOnMemoryDisplay(int width, int height, std::shared_ptr<platform::ScriptedInput> input);
// One frame: controls, particles, reset, world step, camera, drawing,
// presenting. False once Escape ended the loop.
bool RunFrame();
// Frees the world and drops the game's objects and media.
void EndGame();

// Level, crates and reset, from the media.
void SetupLevel();
void ClearCrates();

}  // namespace dustrunner
