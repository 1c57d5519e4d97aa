#pragma once
// Random play for the soak: steering, thrust and resets chosen by a seeded
// generator, so that a seed replays the same drive frame by frame.
// Steering and thrust come in stretches of random length, by key or by
// joystick; resets come at random gaps, and the thruster rests for the
// lifetime of an exhaust particle before each one, so that the frames of
// a reset are alike and memory can be compared between them.

#include <cstdint>
#include <random>

#include "platform/input.h"

namespace soak {

class RandomDriver {
public:
    explicit RandomDriver(uint64_t seed);
    // Sets the controls of the next frame; true when that frame hits R.
    bool Apply(platform::ScriptedInput& input);
    int Frame() const { return frame_; }

private:
    int Uniform(int lo, int hi);  // lo..hi inclusive
    double Chance() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    void Hold(platform::ScriptedInput& input, int key, bool down);
    void NewSteering();
    void NewThrust();

    std::mt19937_64 rng_;
    int frame_ = 0;
    int nextReset_;
    int steerUntil_ = 0, thrustUntil_ = 0;
    bool right_ = false, left_ = false;
    float joyX_ = 0;
    bool up_ = false, button_ = false;
    float joyZ_ = 0;
    bool held_[platform::KEY_CODE_COUNT] = {};
};

}  // namespace soak
