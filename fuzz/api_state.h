#pragma once
// What the API fuzzer compares between the two runs of a program: the world,
// every object the program came to hold (by its name in the registries),
// the lists and grid cells in their order, and the queued events in queue
// order, one line per item, floats as bit patterns.

#include <string>
#include <vector>

#include "fuzz/api_program.h"

namespace apifuzz {

std::vector<std::string> ReadState(const Session& session);

}  // namespace apifuzz
