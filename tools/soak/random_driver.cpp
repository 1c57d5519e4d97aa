/*
 * Turns one seeded generator into a frame-by-frame drive. Apply redraws steering or thrust when
 * its stretch runs out, passes the choices to the input, and schedules the next reset once one is
 * hit. All draws share the generator, so adding, dropping or reordering one changes what a seed
 * replays.
 */
#include "tools/soak/random_driver.h"

namespace soak {

namespace {

// An exhaust particle lives 61 frames; one more to be sure it is gone.
constexpr int QUIET_BEFORE_RESET = 62;

}  // namespace

RandomDriver::RandomDriver(uint64_t seed) : rng_(seed) { nextReset_ = Uniform(QUIET_BEFORE_RESET + 1, 600); }

int RandomDriver::Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

void RandomDriver::NewSteering() {
    steerUntil_ = frame_ + Uniform(10, 180);
    // One draw picks the whole mode: 0.6 holds right, 0.87 holds both keys, 0.75 coasts, 0.95
    // steers by joystick.
    const double pick = Chance();
    right_ = pick < 0.5 || (pick >= 0.85 && pick < 0.9);  // mostly onwards
    left_ = (pick >= 0.5 && pick < 0.7) || (pick >= 0.85 && pick < 0.9);
    joyX_ = pick >= 0.9 ? static_cast<float>(Chance() * 2 - 1) : 0;
}

void RandomDriver::NewThrust() {
    thrustUntil_ = frame_ + Uniform(5, 120);
    const double pick = Chance();
    up_ = pick < 0.2;
    button_ = pick >= 0.2 && pick < 0.3;
    joyZ_ = pick >= 0.3 && pick < 0.4 ? static_cast<float>(-Chance()) : 0;
}

void RandomDriver::Hold(platform::ScriptedInput& input, int key, bool down) {
    // Press and Release go out only when the key changes, so a key held over many frames is
    // pressed once.
    if (held_[key] == down) return;
    held_[key] = down;
    if (down)
        input.Press(key);
    else
        input.Release(key);
}

bool RandomDriver::Apply(platform::ScriptedInput& input) {
    ++frame_;
    if (frame_ >= steerUntil_) NewSteering();
    if (frame_ >= thrustUntil_) NewThrust();
    // With a reset due at frame 500, frames 439 to 500 are quiet. The thrust choice is kept, only
    // masked, so the draws don't depend on it.
    const bool quiet = frame_ > nextReset_ - QUIET_BEFORE_RESET;

    Hold(input, platform::KEY_RIGHT, right_);
    Hold(input, platform::KEY_LEFT, left_);
    input.SetJoyX(joyX_);
    Hold(input, platform::KEY_UP, up_ && !quiet);
    input.SetJoyButton(0, button_ && !quiet);
    input.SetJoyZ(quiet ? 0 : joyZ_);

    if (frame_ != nextReset_) return false;
    input.Hit(platform::KEY_R, Uniform(1, 3));  // several hits in a frame reset once
    // Mostly short gaps; now and then a long drive.
    nextReset_ = frame_ + (Chance() < 0.85 ? Uniform(150, 500) : Uniform(500, 3000));
    return true;
}

}  // namespace soak
