#pragma once
// Scripted play for the display-free runner and the tests: a small text
// format of frame ranges with keys held or hit, joystick axes and buttons.
//
//   # a comment
//   1-120   hold Right          keys held over frames 1..120 (pressed at 1)
//   200     hit R               one hit of R in frame 200
//   200     hit R 3             three hits in one frame
//   300-360 joyx -0.5           joystick X over the frames (0 outside)
//   300-360 joyz -1             joystick Z (the right trigger pulls to -1)
//   400-420 button 0            joystick button held over the frames
//
// Keys are named (Left, Right, Up, Down, Escape, Space, Enter, Backspace,
// A..Z, 0..9)
// or given by their key code.

#include <string>
#include <vector>

#include "platform/input.h"

namespace dustrunner {

class InputScript {
public:
    // Parses the script; false with a message naming the line otherwise.
    bool Parse(const std::string& text, std::string& error);
    bool Load(const std::string& path, std::string& error);
    // Sets the input for frame (counted from 1) on the scripted source.
    void Apply(int frame, platform::ScriptedInput& input);
    // The last frame any instruction names; 0 for an empty script.
    int LastFrame() const;

private:
    enum Kind { HOLD, HIT, JOY_X, JOY_Z, BUTTON };
    struct Instruction {
        int first, last;
        Kind kind;
        int code;     // key or button
        float value;  // axis value, or number of hits
    };
    std::vector<Instruction> instructions_;
    std::vector<int> held_;  // keys held in the last frame applied
};

// The key code of a key name or number; 0 when unknown.
int KeyCodeFromName(const std::string& name);

}  // namespace dustrunner
