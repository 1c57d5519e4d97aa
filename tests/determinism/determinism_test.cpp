// The library's promise that the same input gives the same world on every
// machine, build, compiler and thread count, held to committed numbers: the
// state hashes of a crate pile, of a pile on every zone style, and of the
// game's recorded drive. After a deliberate change to the step, the media or
// the drive, scripts/state-hashes.sh writes the numbers afresh.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "physics/step/split.h"
#include "tools/state_hashes/hash_scenes.h"

namespace {

#include "determinism/state_hashes.inc"

const char* const REGENERATE = "after a deliberate change, run scripts/state-hashes.sh";

TEST(StateHashes, TheCratePileOnOneThreadOrTwo) {
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads == 1 ? "one thread" : "two threads");
        kinetra::SetSplitSettings({threads, 0, false});
        EXPECT_EQ(hash_scenes::PileHash(), PILE_HASH) << REGENERATE;
    }
    kinetra::SetSplitSettings({});
}

TEST(StateHashes, APileOnEveryZoneStyle) { EXPECT_EQ(hash_scenes::ZoneStylesHash(), ZONE_STYLES_HASH) << REGENERATE; }

TEST(StateHashes, TheRecordedDrive) {
    std::string problem;
    const auto hashes = hash_scenes::DriveHashes(problem);
    ASSERT_EQ(problem, "");
    for (size_t k = 0; k < hashes.size(); ++k)
        EXPECT_EQ(hashes[k], DRIVE_HASHES[k]) << "frame " << hash_scenes::DRIVE_FRAMES[k] << ": " << REGENERATE;
}

}  // namespace
