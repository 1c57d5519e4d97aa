// Input from the real devices through SDL events.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/input.h"
#include "platform/sdl_access.h"
#include "platform/sdl_context.h"

namespace platform {

namespace {

// Raw axes run from -32768 to 32767, so the lowest value divides to slightly below -1 and is
// clamped.
float AxisValue(Sint16 raw) { return std::clamp(raw / 32767.0f, -1.0f, 1.0f); }

// Keeps key and mouse state that only events change: Handle applies each one, and the key and
// mouse queries call Poll first so that they answer from an emptied queue. Pads work differently:
// their state is asked from SDL directly, on a device opened at the first query.
class DeviceInput : public InputSource {
public:
    ~DeviceInput() override { CloseJoystick(); }

    int KeyHit(int key) override {
        Poll();
        // Reading resets the count: three presses since the last call give 3, then 0.
        return Valid(key) ? std::exchange(hits_[key], 0) : 0;
    }
    bool KeyDown(int key) override {
        Poll();
        return Valid(key) && down_[key];
    }
    int WaitKey() override {
        Poll();
        // Comes after Poll, so presses still waiting in the queue are dropped too and only a new
        // one ends the wait.
        FlushKeys();
        if (!SDL_WasInit(SDL_INIT_EVENTS)) return 0;
        SDL_Event e;
        while (!QuitRequested() && SDL_WaitEvent(&e)) {
            int key = Handle(e);
            if (key) {
                // Handle has counted this press; it is taken back so that KeyHit does not report
                // it a second time.
                --hits_[key];
                return key;
            }
        }
        return 0;
    }
    int MouseX() override { Poll(); return mouseX_; }
    int MouseY() override { Poll(); return mouseY_; }
    void HideMouse() override { SDL_ShowCursor(SDL_DISABLE); }
    void ShowMouse() override { SDL_ShowCursor(SDL_ENABLE); }
    void FlushKeys() override { hits_.fill(0); }

    bool JoyDown(int button, int port) override {
        if (port != 0 || button < 0) return false;
        OpenJoystick();
        // With a mapping, button numbers follow SDL's controller layout; otherwise they are the
        // device's raw button indices.
        if (controller_) {
            return button < SDL_CONTROLLER_BUTTON_MAX &&
                   SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(button));
        }
        return joystick_ && button < SDL_JoystickNumButtons(joystick_) &&
               SDL_JoystickGetButton(joystick_, button);
    }
    float JoyX(int port) override {
        if (port != 0) return 0.0f;
        OpenJoystick();
        if (controller_) return AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        return joystick_ ? AxisValue(SDL_JoystickGetAxis(joystick_, 0)) : 0.0f;
    }
    // Pads with a mapping combine their triggers: the right one pulls
    // towards -1, the left one towards +1.
    float JoyZ(int port) override {
        if (port != 0) return 0.0f;
        OpenJoystick();
        if (controller_) {
            int left = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
            int right = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
            // Only the right trigger fully pulled gives (0 - 32767) / 32767 = -1; both pulled
            // equally cancel to 0.
            return std::clamp((left - right) / 32767.0f, -1.0f, 1.0f);
        }
        return joystick_ && SDL_JoystickNumAxes(joystick_) > 2 ? AxisValue(SDL_JoystickGetAxis(joystick_, 2))
                                                               : 0.0f;
    }

    void Poll() override {
        if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    void CloseJoystick() {
        // The joystick of an open controller belongs to it and goes with it; closing both would
        // release it twice.
        if (controller_) SDL_GameControllerClose(controller_);
        else if (joystick_) SDL_JoystickClose(joystick_);
        controller_ = nullptr;
        joystick_ = nullptr;
    }

private:
    static bool Valid(int key) { return key >= 0 && key < KEY_CODE_COUNT; }

    void OpenJoystick() {
        // Runs at every pad query, so a pad plugged in later is picked up. Only device 0 is used,
        // which is why the queries answer for port 0 alone.
        if (joystick_ || !SDL_WasInit(SDL_INIT_JOYSTICK) || SDL_NumJoysticks() < 1) return;
        if (SDL_IsGameController(0)) {
            controller_ = SDL_GameControllerOpen(0);
            if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
        } else {
            joystick_ = SDL_JoystickOpen(0);
        }
    }

    // Applies one event; returns the key code of a fresh key press, else 0.
    int Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN: {
                int key = VirtualKeyFromSdl(e.key.keysym.sym);
                if (!key) return 0;
                // Set before the repeat test, so a key still held when focus returns counts as
                // down again from its next repeat, without a new hit.
                down_[key] = true;
                if (e.key.repeat) return 0;  // a held key is one hit
                ++hits_[key];
                return key;
            }
            case SDL_KEYUP:
                if (int key = VirtualKeyFromSdl(e.key.keysym.sym)) down_[key] = false;
                return 0;
            case SDL_WINDOWEVENT:
                // Keys released while another window has focus never report.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) down_.fill(false);
                return 0;
            case SDL_MOUSEMOTION:
                mouseX_ = e.motion.x;
                mouseY_ = e.motion.y;
                return 0;
            case SDL_JOYDEVICEREMOVED:
            case SDL_CONTROLLERDEVICEREMOVED:
                // The handles are dropped at once; the next pad query opens device 0 again if
                // there is one.
                CloseJoystick();
                return 0;
            case SDL_QUIT:
                NoteQuitRequested();
                // A close request also counts as one press of Escape for KeyHit, but KeyDown does
                // not see it. The return of 0 keeps WaitKey from taking it for a key; its loop
                // ends through QuitRequested instead.
                ++hits_[KEY_ESCAPE];
                return 0;
            case SDL_DROPFILE:
            case SDL_DROPTEXT:
                // SDL hands the dropped name to whoever takes the event off
                // the queue; a program that wants it copies it in an event
                // watch, which sees the event before it is queued.
                SDL_free(e.drop.file);
                return 0;
            default:
                return 0;
        }
    }

    // Presses not yet read, by key code. Handle indexes this and down_ without a range check, so
    // every code VirtualKeyFromSdl returns must be below KEY_CODE_COUNT.
    std::array<int, KEY_CODE_COUNT> hits_{};
    std::array<bool, KEY_CODE_COUNT> down_{};
    int mouseX_ = 0, mouseY_ = 0;
    SDL_GameController* controller_ = nullptr;
    SDL_Joystick* joystick_ = nullptr;
};

std::shared_ptr<DeviceInput>& Devices() {
    static std::shared_ptr<DeviceInput> devices;
    return devices;
}

}  // namespace

void UseDeviceInput() {
    // Made once and reused, so opening another display keeps the same object and its state.
    if (!Devices()) Devices() = std::make_shared<DeviceInput>();
    SetDefaultInputSource(Devices());
}

void CloseDevices() {
    // Closes only the pad; the object stays as an input source and can open the pad again later.
    if (Devices()) Devices()->CloseJoystick();
}

int VirtualKeyFromSdl(int sym) {
    // The range cases need the KEY_ codes to run in the same unbroken order as SDL's: 'c' gives
    // KEY_A + 2.
    if (sym >= 'a' && sym <= 'z') return sym - 'a' + KEY_A;
    if (sym >= '0' && sym <= '9') return sym - '0' + KEY_0;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return sym - SDLK_F1 + KEY_F1;
    // SDL puts keypad 0 after keypad 9, so the range starts at 1 and 0 has its own case below.
    // Keypad 5 gives 4 + KEY_NUM0 + 1, that is KEY_NUM0 + 5.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return sym - SDLK_KP_1 + KEY_NUM0 + 1;
    switch (sym) {
        case SDLK_KP_0: return KEY_NUM0;
        case SDLK_BACKSPACE: return KEY_BACKSPACE;
        case SDLK_TAB: return KEY_TAB;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KEY_ENTER;
        // Left and right modifiers share one code, so callers cannot tell them apart.
        case SDLK_LSHIFT: case SDLK_RSHIFT: return KEY_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return KEY_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return KEY_ALT;
        case SDLK_ESCAPE: return KEY_ESCAPE;
        case SDLK_SPACE: return KEY_SPACE;
        case SDLK_PAGEUP: return KEY_PAGEUP;
        case SDLK_PAGEDOWN: return KEY_PAGEDOWN;
        case SDLK_END: return KEY_END;
        case SDLK_HOME: return KEY_HOME;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_UP: return KEY_UP;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_DOWN: return KEY_DOWN;
        case SDLK_INSERT: return KEY_INSERT;
        case SDLK_DELETE: return KEY_DELETE;
        // 0 stands for no key, and Handle ignores such events.
        default: return 0;
    }
}

}  // namespace platform
