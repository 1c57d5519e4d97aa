#pragma once
// Builds every file Dustrunner reads, with the library itself.

#include <string>

namespace media {

// The buggy's own parts share a positive group and never collide with each
// other; crates take local negative groups, so each crate collides with the
// others and with the buggy; the level has a group of its own.
constexpr int BUGGY_GROUP = 1;
constexpr int LEVEL_GROUP = 2;
constexpr int CRATE_GROUP = -1;

// Writes level.knz, wheel1.knb, wheel2.knb, chassis.knb, crate.knb and
// kinetralogo.png into the folder; false with a message on failure.
bool MakeMedia(const std::string& folder, std::string& error);

}  // namespace media
