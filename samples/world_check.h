#pragma once
// Health of the current world: every active mass at a finite position and
// inside the bounds (with some give for radii and the last push).

#include <string>

namespace samples {

// "" when healthy, else what is wrong with the first bad mass.
std::string CheckWorld();

}  // namespace samples
