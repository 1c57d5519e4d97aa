#pragma once
// Tells when the buggy is stuck, so that the game can say how to get out:
// the player has been driving for STUCK_DRIVING_FRAMES without the chassis
// getting STUCK_DISTANCE away from where it stood, or the chassis has lain
// on its side, nose or back (turned more than STUCK_TILT degrees) for
// STUCK_TILT_FRAMES in a row.

namespace dustrunner {

class StuckWatch {
public:
    // Once per frame, after the world step: the chassis position and
    // rotation (degrees) and whether the player steered or thrust.
    void Update(float x, float y, float rotation, bool driving);
    bool IsStuck() const;
    // Forgets everything, as for a new buggy.
    void Reset() { *this = StuckWatch{}; }

private:
    bool placed_ = false;
    float fromX_ = 0, fromY_ = 0;  // where the buggy last made progress
    int drivingFrames_ = 0;        // frames of driving since then
    int tiltedFrames_ = 0;         // frames in a row turned past STUCK_TILT
};

}  // namespace dustrunner
