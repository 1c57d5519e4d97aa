#pragma once
// The scenes whose state hashes are committed as constants
// (tests/determinism/state_hashes.inc): the same numbers from every build,
// compiler and thread count is what the library promises. tools/state_hashes
// prints them; the determinism test checks them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/scenes.h"
#include "game/game.h"
#include "game/input_script.h"
#include "physics/kinetra.h"
#include "physics/world.h"
#include "platform/display.h"
#include "platform/input.h"

namespace hash_scenes {

constexpr int PILE_CRATES = 250;
constexpr int PILE_STEPS = 600;
constexpr int ZONE_STYLES_CRATES = 60;
constexpr int ZONE_STYLES_STEPS = 400;
constexpr const char* DRIVE_SCRIPT = "tests/data/drive_to_exit.txt";
constexpr std::array<int, 3> DRIVE_FRAMES{600, 1400, 2800};

// A process-wide start for each scene: no world, an empty queue, the first
// fresh group.
inline void Start() {
    KinetraInit();
    TPhysics::Free();
    TColEvent::Flush();
    TColEvent::SetMode(TColEvent::MODE_UPDATE);
    TMass::nextColGroup = -2;
}

// The crate pile with the grid on, after its steps.
inline uint64_t PileHash() {
    Start();
    scenes::CratePile pile = scenes::MakeCratePileWorld(PILE_CRATES, true);
    for (int k = 0; k < PILE_STEPS; ++k) TPhysics::Update();
    const uint64_t hash = TPhysics::StateHash();
    TPhysics::Free();
    return hash;
}

// A pile falling on a zone of every style, after its steps.
inline uint64_t ZoneStylesHash() {
    Start();
    scenes::CratePile pile = scenes::MakeCratePileWorld(ZONE_STYLES_CRATES, true);
    const auto zones = scenes::AddZoneStyles();
    for (int k = 0; k < ZONE_STYLES_STEPS; ++k) TPhysics::Update();
    const uint64_t hash = TPhysics::StateHash();
    TPhysics::Free();
    return hash;
}

// The game's recorded drive to the exit, played as the display-free runner
// plays it: the hashes after the frames of DRIVE_FRAMES. Zeros when the
// game cannot start; `problem` says why.
inline std::array<uint64_t, 3> DriveHashes(std::string& problem) {
    std::array<uint64_t, 3> hashes{};
    dustrunner::InputScript script;
    if (!script.Load(DRIVE_SCRIPT, problem)) return hashes;
    Start();
    auto input = std::make_shared<platform::ScriptedInput>();
    problem = dustrunner::StartOnMemoryDisplay(1024, 768, input);
    if (problem.empty()) {
        size_t next = 0;
        for (int frame = 1; frame <= DRIVE_FRAMES.back(); ++frame) {
            script.Apply(frame, *input);
            dustrunner::RunFrame();
            if (frame == DRIVE_FRAMES[next]) hashes[next++] = TPhysics::StateHash();
        }
    }
    dustrunner::EndGame();
    platform::EndGraphics();
    platform::SetInputSource(nullptr);
    return hashes;
}

}  // namespace hash_scenes
