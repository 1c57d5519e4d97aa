/*
 * Turns script text into a list of instructions, each with a range of frames, and plays them onto
 * a scripted input source. Parse reads the text line by line and stops at the first error; Apply
 * then sets the input for one frame from the instructions whose range covers it. Apply keeps the
 * held keys from call to call and sends only the changes, so frames are to be applied one after
 * another, in order.
 */
#include "game/input_script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace dustrunner {

namespace {

// Reads 120 as 120 to 120 and 1-120 as 1 to 120. Frames start at 1 and may not run backwards, and
// the upper limit keeps both ends within an int. The results are written only on success.
bool ParseFrames(const std::string& word, int& first, int& last) {
    char* end = nullptr;
    long a = std::strtol(word.c_str(), &end, 10);
    long b = a;
    if (*end == '-') b = std::strtol(end + 1, &end, 10);
    if (*end != '\0' || a < 1 || b < a || b > 100000000) return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

bool ParseNumber(const std::string& word, float& value) {
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    // The whole word must be a number, so 1.5x fails; an empty word would pass the end test alone.
    return !word.empty() && *end == '\0';
}

}  // namespace

int KeyCodeFromName(const std::string& name) {
    static const std::map<std::string, int> named = {
        {"left", 37}, {"up", 38},     {"right", 39}, {"down", 40},
        {"escape", 27}, {"esc", 27},  {"space", 32}, {"enter", 13},
        {"backspace", 8},
    };
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (auto it = named.find(lower); it != named.end()) return it->second;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    // A single digit means the key with that digit, so 8 gives 56; only longer numbers are read as
    // key codes, so 37 gives Left.
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) return name[0];
    char* end = nullptr;
    long code = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == '\0' && code > 0 && code < platform::KEY_CODE_COUNT) return static_cast<int>(code);
    return 0;
}

bool InputScript::Parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a # find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string frames, action;
        if (!(words >> frames)) continue;  // blank line
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        Instruction in{};
        if (!ParseFrames(frames, in.first, in.last)) return fail("bad frame range '" + frames + "'");
        if (!(words >> action)) return fail("missing action");
        std::string arg;
        if (action == "hold") {
            int count = 0;
            while (words >> arg) {
                // Each key becomes its own instruction with the same range, so 1-120 hold Right Up
                // adds two.
                in.kind = HOLD;
                in.code = KeyCodeFromName(arg);
                if (!in.code) return fail("unknown key '" + arg + "'");
                instructions_.push_back(in);
                ++count;
            }
            if (!count) return fail("hold needs a key");
            continue;
        }
        if (action == "hit") {
            in.kind = HIT;
            if (!(words >> arg) || !(in.code = KeyCodeFromName(arg))) return fail("hit needs a key");
            in.value = 1;
            if (words >> arg && (!ParseNumber(arg, in.value) || in.value < 1)) return fail("bad hit count");
        } else if (action == "joyx" || action == "joyz") {
            in.kind = action == "joyx" ? JOY_X : JOY_Z;
            if (!(words >> arg) || !ParseNumber(arg, in.value)) return fail(action + " needs a value");
        } else if (action == "button") {
            in.kind = BUTTON;
            float button = 0;
            if (!(words >> arg) || !ParseNumber(arg, button) || button < 0) return fail("button needs a number");
            in.code = static_cast<int>(button);
        } else {
            return fail("unknown action '" + action + "'");
        }
        if (words >> arg) return fail("unexpected '" + arg + "'");
        instructions_.push_back(in);
    }
    return true;
}

bool InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

int InputScript::LastFrame() const {
    int last = 0;
    for (const Instruction& in : instructions_) last = std::max(last, in.last);
    return last;
}

void InputScript::Apply(int frame, platform::ScriptedInput& input) {
    std::vector<int> held;
    // Axes start at 0 each frame, so they return to centre outside their ranges; where ranges
    // overlap, the later instruction wins.
    float joyX = 0, joyZ = 0;
    std::vector<int> buttons;
    for (const Instruction& in : instructions_) {
        if (frame < in.first || frame > in.last) continue;
        switch (in.kind) {
            case HOLD: held.push_back(in.code); break;
            // Sent in every frame of the range: 200-202 hit R 3 gives three hits in each of three
            // frames.
            case HIT: input.Hit(in.code, static_cast<int>(in.value)); break;
            case JOY_X: joyX = in.value; break;
            case JOY_Z: joyZ = in.value; break;
            case BUTTON: buttons.push_back(in.code); break;
        }
    }
    // With 1-120 hold Right the key is pressed at frame 1 and released at 121; adjoining ranges
    // for one key make a single unbroken press.
    for (int key : held_)
        if (std::find(held.begin(), held.end(), key) == held.end()) input.Release(key);
    for (int key : held)
        if (std::find(held_.begin(), held_.end(), key) == held_.end()) input.Press(key);
    held_ = held;
    input.SetJoyX(joyX);
    input.SetJoyZ(joyZ);
    // Setting all 16 buttons each frame also releases those whose range has ended.
    for (int b = 0; b < 16; ++b) input.SetJoyButton(b, std::find(buttons.begin(), buttons.end(), b) != buttons.end());
}

}  // namespace dustrunner
