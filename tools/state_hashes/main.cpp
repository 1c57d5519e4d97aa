// Prints the state hashes of the committed scenes as the source of
// tests/determinism/state_hashes.inc; scripts/state-hashes.sh writes that
// file with it. Run from the project's folder (the drive reads the media).

#include <cinttypes>
#include <cstdio>
#include <string>

#include "tools/state_hashes/hash_scenes.h"

int main() {
    std::string problem;
    const auto drive = hash_scenes::DriveHashes(problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "The recorded drive did not run: %s\n", problem.c_str());
        return 1;
    }
    const uint64_t pile = hash_scenes::PileHash();
    const uint64_t zones = hash_scenes::ZoneStylesHash();
    std::printf("// Written by scripts/state-hashes.sh: the state hashes of the scenes of\n"
                "// tools/state_hashes/hash_scenes.h. Run it again when the step, the media or\n"
                "// the recorded drive change on purpose.\n");
    std::printf("constexpr uint64_t PILE_HASH = 0x%016" PRIx64 "ull;\n", pile);
    std::printf("constexpr uint64_t ZONE_STYLES_HASH = 0x%016" PRIx64 "ull;\n", zones);
    std::printf("constexpr uint64_t DRIVE_HASHES[] = {0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull};\n",
                drive[0], drive[1], drive[2]);
    return 0;
}
