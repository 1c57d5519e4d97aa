#pragma once
/// @file
/// Keyboard, pointer and joystick input. Keys are Windows virtual-key codes.

#include <array>
#include <memory>

namespace platform {

/// Named key codes. The digits run from KEY_0 to KEY_9, the letters from KEY_A
/// to KEY_Z, the keypad digits from KEY_NUM0 to KEY_NUM9 and the function keys
/// from KEY_F1 to KEY_F12.
enum KeyCode {
    KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_ENTER = 13, KEY_SHIFT = 16, KEY_CONTROL = 17,
    KEY_ALT = 18, KEY_ESCAPE = 27, KEY_SPACE = 32, KEY_PAGEUP = 33, KEY_PAGEDOWN = 34,
    KEY_END = 35, KEY_HOME = 36, KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39,
    KEY_DOWN = 40, KEY_INSERT = 45, KEY_DELETE = 46, KEY_0 = 48, KEY_9 = 57,
    KEY_A = 65, KEY_R = 82, KEY_Z = 90, KEY_NUM0 = 96, KEY_NUM9 = 105,
    KEY_F1 = 112, KEY_F12 = 123,
};
/// Key codes run from 0 to KEY_CODE_COUNT - 1; a key outside is never hit or down.
constexpr int KEY_CODE_COUNT = 256;

/// Where input comes from: the real devices, or a script.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Hits of the key since the last query, which clears them.
    virtual int KeyHit(int key) = 0;
    /// Whether the key is held down.
    virtual bool KeyDown(int key) = 0;
    /// Clears pending hits and returns the code of the next key hit.
    virtual int WaitKey() = 0;
    ///@{
    /// The pointer's position in pixels.
    virtual int MouseX() = 0;
    virtual int MouseY() = 0;
    ///@}
    ///@{
    /// Hide and show the pointer; by default they do nothing.
    virtual void HideMouse() {}
    virtual void ShowMouse() {}
    ///@}
    /// Whether the button of the joystick on the port is down.
    virtual bool JoyDown(int button, int port) = 0;
    virtual float JoyX(int port) = 0;  ///< x axis of the stick, -1 .. 1
    virtual float JoyZ(int port) = 0;  ///< z axis (a pad's triggers), -1 .. 1
    /// Forgets every pending hit.
    virtual void FlushKeys() = 0;
    /// Reads pending device events; called once per presented frame.
    virtual void Poll() {}
};

/// Input set by code: tests and the display-free runner drive it. Only port 0
/// has a joystick, with buttons 0 to 15.
class ScriptedInput : public InputSource {
public:
    int KeyHit(int key) override;
    bool KeyDown(int key) override;
    /// Takes one pending hit of the lowest key code that has one and returns
    /// that code, or 0 when there is none; other hits stay pending.
    int WaitKey() override;
    int MouseX() override { return mouseX_; }
    int MouseY() override { return mouseY_; }
    bool JoyDown(int button, int port) override;
    float JoyX(int port) override { return port == 0 ? joyX_ : 0.0f; }
    float JoyZ(int port) override { return port == 0 ? joyZ_ : 0.0f; }
    void FlushKeys() override { hits_.fill(0); }

    /// Press adds a hit and holds the key down until Release.
    void Press(int key);
    /// Lets the key up; its pending hits stay.
    void Release(int key);
    void Hit(int key, int count = 1);  ///< hits without holding the key
    /// Lets every key up; pending hits stay.
    void ReleaseAll();
    /// Places the pointer.
    void SetMouse(int x, int y) { mouseX_ = x; mouseY_ = y; }
    ///@{
    /// Sets the axis that JoyX or JoyZ reports for port 0.
    void SetJoyX(float x) { joyX_ = x; }
    void SetJoyZ(float z) { joyZ_ = z; }
    ///@}
    /// Holds a joystick button down or lets it up; buttons outside 0..15 are ignored.
    void SetJoyButton(int button, bool down);

private:
    std::array<int, KEY_CODE_COUNT> hits_{};
    std::array<bool, KEY_CODE_COUNT> down_{};
    std::array<bool, 16> buttons_{};
    int mouseX_ = 0, mouseY_ = 0;
    float joyX_ = 0.0f, joyZ_ = 0.0f;
};

/// The source the input functions read; nullptr goes back to the default.
void SetInputSource(std::shared_ptr<InputSource> source);
/// The current source. When none was set: the real keyboard, pointer and
/// joystick once a window was opened (platform/window.h, kinetra_sdl), and
/// until then a source with nothing pressed.
InputSource& CurrentInput();

///@{
/// The InputSource function of the same name, on CurrentInput(): KeyHit(key)
/// is CurrentInput().KeyHit(key), and so on. The joystick ones read port 0
/// unless told otherwise.
int KeyHit(int key);
bool KeyDown(int key);
int WaitKey();
int MouseX();
int MouseY();
void HideMouse();
void ShowMouse();
bool JoyDown(int button, int port = 0);
float JoyX(int port = 0);
float JoyZ(int port = 0);
void FlushKeys();
///@}
/// True once the player asked the window to close (also counted as an
/// Escape hit); WaitKey then returns 0. Never without a window.
bool QuitRequested();

}  // namespace platform
