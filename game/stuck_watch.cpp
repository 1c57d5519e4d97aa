#include "game/stuck_watch.h"

#include <cmath>

#include "game/config.h"

namespace dustrunner {

void StuckWatch::Update(float x, float y, float rotation, bool driving) {
    if (!placed_ || std::hypot(x - fromX_, y - fromY_) > STUCK_DISTANCE) {
        placed_ = true;
        fromX_ = x;
        fromY_ = y;
        drivingFrames_ = 0;
    }
    // Frames without input neither count nor forgive: a player who gives
    // up and lets go still needs to be told.
    if (driving) ++drivingFrames_;
    tiltedFrames_ = std::fabs(rotation) > STUCK_TILT ? tiltedFrames_ + 1 : 0;
}

bool StuckWatch::IsStuck() const {
    return drivingFrames_ >= STUCK_DRIVING_FRAMES || tiltedFrames_ >= STUCK_TILT_FRAMES;
}

}  // namespace dustrunner
