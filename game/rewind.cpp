/*
 * Holds recent frames in a ring, where recording moves forward one place and rewinding moves back
 * one.
 */
#include "game/rewind.h"

#include "game/buggy.h"
#include "game/config.h"
#include "game/game.h"
#include "physics/world.h"

namespace dustrunner {

void Rewind::Record() {
    std::shared_ptr<TWorldState> world = TPhysics::SaveState();
    if (!world) return;
    const GameState& g = Game();
    if (ring_.size() < static_cast<size_t>(REWIND_FRAMES)) ring_.resize(static_cast<size_t>(REWIND_FRAMES));
    newest_ = count_ == 0 ? 0 : (newest_ + 1) % ring_.size();
    ring_[newest_] = {std::move(world), g.cameraX, g.buggy ? g.buggy->x : 0, g.buggy ? g.buggy->y : 0};
    if (count_ < ring_.size()) ++count_;
}

bool Rewind::StepBack() {
    // The newest frame is the present state, so going back needs a second one.
    if (count_ < 2) return false;
    // Adding the size first keeps the unsigned sum from going below zero: with 5 places and
    // newest_ 0, older is 4.
    const size_t older = (newest_ + ring_.size() - 1) % ring_.size();
    const Frame& frame = ring_[older];
    if (TPhysics::RestoreState(frame.world) != 0) return false;
    GameState& g = Game();
    g.cameraX = frame.cameraX;
    if (g.buggy) {
        g.buggy->x = frame.buggyX;
        g.buggy->y = frame.buggyY;
    }
    ring_[newest_] = Frame{};
    newest_ = older;
    --count_;
    return true;
}

void Rewind::Clear() {
    ring_.clear();
    newest_ = 0;
    count_ = 0;
}

}  // namespace dustrunner
