/*
 * Routes the global input functions to one current source and implements the scripted one. A
 * source set by the program wins over the default, and a ScriptedInput is created on first use if
 * neither exists. ScriptedInput keeps pending hits apart from held keys, so releasing a key does
 * not lose its hits and reading hits does not release it.
 */
#include "platform/input.h"

#include <algorithm>
#include <utility>

#include "platform/screen.h"

namespace platform {

namespace {
std::shared_ptr<InputSource> chosen;    // set by the program
std::shared_ptr<InputSource> fallback;  // otherwise
bool quitRequested = false;

bool ValidKey(int key) { return key >= 0 && key < KEY_CODE_COUNT; }
}  // namespace

// --- scripted input ---

int ScriptedInput::KeyHit(int key) {
    if (!ValidKey(key)) return 0;
    // Reads and clears in one step: after three presses the first call returns 3, the next 0.
    return std::exchange(hits_[key], 0);
}

bool ScriptedInput::KeyDown(int key) { return ValidKey(key) && down_[key]; }

// Never blocks. With two hits pending on key 65 and one on 13, successive calls return 13, 65, 65
// and then 0, whatever order the hits came in.
int ScriptedInput::WaitKey() {
    for (int key = 0; key < KEY_CODE_COUNT; ++key) {
        if (hits_[key] > 0) {
            --hits_[key];
            return key;
        }
    }
    return 0;
}

bool ScriptedInput::JoyDown(int button, int port) {
    return port == 0 && button >= 0 && button < static_cast<int>(buttons_.size()) && buttons_[button];
}

void ScriptedInput::Press(int key) {
    if (!ValidKey(key)) return;
    ++hits_[key];
    down_[key] = true;
}

void ScriptedInput::Release(int key) {
    if (ValidKey(key)) down_[key] = false;
}

void ScriptedInput::Hit(int key, int count) {
    if (ValidKey(key)) hits_[key] += count;
}

void ScriptedInput::ReleaseAll() { down_.fill(false); }

void ScriptedInput::SetJoyButton(int button, bool down) {
    if (button >= 0 && button < static_cast<int>(buttons_.size())) buttons_[button] = down;
}

// --- the current source ---

void SetInputSource(std::shared_ptr<InputSource> source) { chosen = std::move(source); }

void SetDefaultInputSource(std::shared_ptr<InputSource> source) { fallback = std::move(source); }

// The reference does not keep the source alive, so fetch it again after a source is replaced.
InputSource& CurrentInput() {
    if (chosen) return *chosen;
    if (!fallback) fallback = std::make_shared<ScriptedInput>();
    return *fallback;
}

// The request is latched: nothing here sets it back to false.
void NoteQuitRequested() { quitRequested = true; }
bool QuitRequested() { return quitRequested; }

int KeyHit(int key) { return CurrentInput().KeyHit(key); }
bool KeyDown(int key) { return CurrentInput().KeyDown(key); }
int WaitKey() { return CurrentInput().WaitKey(); }
int MouseX() { return CurrentInput().MouseX(); }
int MouseY() { return CurrentInput().MouseY(); }
void HideMouse() { CurrentInput().HideMouse(); }
void ShowMouse() { CurrentInput().ShowMouse(); }
bool JoyDown(int button, int port) { return CurrentInput().JoyDown(button, port); }
float JoyX(int port) { return CurrentInput().JoyX(port); }
float JoyZ(int port) { return CurrentInput().JoyZ(port); }
void FlushKeys() { CurrentInput().FlushKeys(); }

}  // namespace platform
