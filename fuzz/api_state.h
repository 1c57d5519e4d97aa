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

// The current world alone, in the order of its lists, its objects named by
// their places there: what a world state holds, as lines a replay after a
// restore must give again.
std::vector<std::string> WorldLines(const Session& session);

// Which objects of the slots the current world does not hold (masses,
// constraints and zones in no list, events not posted since the flush), in
// slot order, masses first; and the numbers of those objects as lines. A
// replay after a restore repeats the first run only if those objects are as
// they were at the save: the state does not put them back.
std::vector<bool> OutsideTheWorld(const Slots& slots);
std::vector<std::string> SlotLines(const Slots& slots, const std::vector<bool>& which);

}  // namespace apifuzz
