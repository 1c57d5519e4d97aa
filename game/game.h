#pragma once
// The game: its state for the whole run, start-up, one frame of the loop
// and shutdown. The game program and the display-free runner share all of
// it; they differ only in the display and where input comes from.

#include <list>
#include <memory>
#include <string>

class TAdvBody;
class TBuggy;
class TImage;
class TZone;

namespace platform {
class ScriptedInput;
}

namespace dustrunner {

struct GameState {
    float displayScale = 1.0f;     // screen width / 1024
    std::shared_ptr<TImage> logoImage;
    std::shared_ptr<TZone> levelZone;
    std::list<std::shared_ptr<TAdvBody>> crateList;  // in creation order
    std::shared_ptr<TBuggy> buggy;
    float cameraX = 0;             // world x of the view centre
};

GameState& Game();

// Start-up before the display: the library and the particle list.
void InitGame();
// Loads every media file once to see that the game can run; returns a
// message naming the first file that is missing or unreadable, or "".
std::string CheckMedia();
// Start-up once the display is open: world, view, level, logo, crates, buggy.
void StartGame(float displayScale);
// The whole start-up on the display-free backend, as the runner, the soak,
// the benchmarks and the tests play the game: the input source, the media
// check, a width x height memory display and StartGame. Returns "" or what
// stopped it.
std::string StartOnMemoryDisplay(int width, int height, std::shared_ptr<platform::ScriptedInput> input);
// One frame: controls, particles, reset, world step, camera, drawing,
// presenting. False once Escape ended the loop.
bool RunFrame();
// Frees the world and drops the game's objects.
void EndGame();

// Level, crates and reset.
void SetupLevel();
void ClearCrates();

}  // namespace dustrunner
