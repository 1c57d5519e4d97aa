#pragma once
// Rewind: the game saves the world after every frame's step, keeping the
// last REWIND_FRAMES frames, and while the rewind key is held it puts them
// back one per frame, newest first. Play goes on from wherever the player
// lets go. A reset starts the record afresh: the crates and the buggy it
// drops are not the ones the older frames hold.

#include <cstddef>
#include <memory>
#include <vector>

class TWorldState;

namespace dustrunner {

class Rewind {
public:
    // Saves the frame that just stepped, dropping the oldest beyond the limit.
    void Record();
    // Puts back the frame before the newest one and forgets the newest;
    // false, changing nothing, when no older frame is kept.
    bool StepBack();
    // Forgets every frame.
    void Clear();
    size_t Frames() const { return count_; }

private:
    // What a frame's world state does not hold: the camera and the buggy's
    // position as its last update read it.
    struct Frame {
        std::shared_ptr<TWorldState> world;
        float cameraX = 0, buggyX = 0, buggyY = 0;
    };
    std::vector<Frame> ring_;
    size_t newest_ = 0;  // the place of the newest frame in ring_
    size_t count_ = 0;
};

}  // namespace dustrunner
