#pragma once
// Every fixed value of Dustrunner in one place: the world, the view, the
// level's rectangles and crates, the buggy and its controls.

#include <array>

namespace dustrunner {

// The world: bounds 2048 x 1536 at creation, then widened to the level.
constexpr float WORLD_WIDTH = 2048, WORLD_HEIGHT = 1536;
constexpr float WORLD_GRAVITY_Y = 0.1f, WORLD_GRAVITY_X = 0;
constexpr int WORLD_ITERATIONS = 4;
constexpr float BOUNDS_MIN_X = -100, BOUNDS_MIN_Y = -100, BOUNDS_MAX_X = 5024, BOUNDS_MAX_Y = 1636;

// The view: always 2048 x 1536 world units, centred at y 768.
constexpr float VIEW_START_X = 1024, VIEW_Y = 768;
constexpr float VIEW_ZOOM = 0.5f;  // times the display scale
constexpr float CAMERA_MIN_X = 1024, CAMERA_MAX_X = 3910;

// Media, relative to the working directory (the program's folder).
constexpr const char* LEVEL_FILE = "media/level.knz";
constexpr const char* WHEEL1_FILE = "media/wheel1.knb";
constexpr const char* WHEEL2_FILE = "media/wheel2.knb";
constexpr const char* CHASSIS_FILE = "media/chassis.knb";
constexpr const char* CRATE_FILE = "media/crate.knb";
constexpr const char* LOGO_FILE = "media/kinetralogo.png";
// The chassis masses the linkage ties to the wheels: 0 .. CHASSIS_ATTACHMENTS - 1.
constexpr int CHASSIS_ATTACHMENTS = 6;

// Rectangles: x, y of the top-left corner, width, height.
struct Rect {
    float x, y, w, h;
};
constexpr Rect ENTRY_RECT{38, 130, 200, 150};
constexpr Rect EXIT_RECT{4695, 1125, 200, 150};

struct Point {
    float x, y;
};
constexpr std::array<Point, 11> CRATE_POSITIONS{{{440, 98}, {270, 970}, {470, 970}, {410, 970},
                                                 {2530, 670}, {1200, 270}, {2450, 1496}, {4750, 370},
                                                 {3430, 530}, {4354, 970}, {4414, 970}}};

// The buggy.
constexpr Point BUGGY_START{80, 950};
constexpr float BUGGY_TOP_SPEED = 3.0f;   // degrees of wheel spin per frame at full steering
constexpr float AIR_SPIN = 0.2f;          // degrees of chassis spin per frame when airborne
constexpr float STEER_DEAD_ZONE = 0.1f;
constexpr float THRUST_FULL = 0.5f;       // world units per step squared
constexpr float THRUST_MIN = 0.1f;        // weaker trigger pulls give no thrust
constexpr Point EXIT_CARRY{-4657, -995};  // exit to entry

// Stuck: no progress for 4 s of driving, or on the side, nose or back for
// a second; the overlay then shows STUCK_CAPTION centred near the top.
constexpr const char* STUCK_CAPTION = "Stuck? Press R to reset or hold Backspace to rewind";
constexpr int STUCK_DRIVING_FRAMES = 240;
constexpr float STUCK_DISTANCE = 40;  // world units the chassis must get away to make progress
constexpr float STUCK_TILT = 70;      // degrees either way
constexpr int STUCK_TILT_FRAMES = 60;
constexpr float STUCK_CAPTION_Y = 40;  // times the display scale

// Key codes (Windows virtual keys).
constexpr int KEY_ESCAPE = 27, KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_RESET = 82;

// Rewind: held, it runs the game backwards through the last ten seconds,
// one saved frame per frame.
constexpr int KEY_REWIND = 8;             // Backspace
constexpr int JOY_REWIND_BUTTON = 1;      // the second button ('B'); button 0 thrusts
constexpr int REWIND_FRAMES = 10 * 60;

}  // namespace dustrunner
