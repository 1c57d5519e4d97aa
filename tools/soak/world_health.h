#pragma once
// What must hold after every frame of any drive: every mass of the world at
// a finite place inside the world bounds, eleven crates, and the world
// holding the same number of masses, constraints and zones as at the start
// (a reset replaces the crates and the buggy, it does not add to them).

#include <cstddef>
#include <string>

namespace soak {

class WorldHealth {
public:
    // Takes the counts of the world as the game has just started it.
    WorldHealth();
    // The first problem found, naming the mass; "" when all is well.
    std::string Check() const;

private:
    size_t masses_, constraints_, zones_;
};

}  // namespace soak
