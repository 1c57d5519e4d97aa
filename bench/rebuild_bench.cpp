// Rebuilding a zone's quadtree, as every rotation, scaling or vertex edit
// does: the game's level at its own depth, and a ring of 1000 vertices as a
// FILL at depths 8, 10 and 12.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/level_path.h"
#include "physics/kinetra.h"
#include "physics/quadtree.h"
#include "physics/world.h"
#include "physics/zone.h"

namespace {

void RebuildLevel(benchmark::State& state) {
    KinetraInit();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    const std::shared_ptr<TZone> level = TZone::Load(bench::LevelPath());
    if (!level) {
        state.SkipWithError("media/level.knz not found");
        return;
    }
    // Passing the zone's own depth back in keeps it unchanged, so each iteration repeats the same
    // rebuild; loading stays outside the timed loop.
    for (auto _ : state) level->CalcQuadTree(level->GetQTLevel());
    state.counters["level"] = level->GetQTLevel();
    // Counted once after the loop, so it describes the last tree built; a zone without a tree
    // reports 0.
    state.counters["nodes"] = static_cast<double>(level->quadTree ? level->quadTree->NodeCount() : 0);
    TPhysics::Free();
}

void RebuildRing(benchmark::State& state) {
    KinetraInit();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    std::vector<float> ring;
    // Stops at k = 999: the first vertex is not repeated, as a zone's last vertex joins back to
    // its first.
    for (int k = 0; k < 1000; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 1000.0f;
        // Seventeen waves take the radius between 480 and 520, so the ring spans about 480 to 1520
        // in x and 280 to 1320 in y, inside the 2048 x 1536 world.
        const float r = 500.0f + 20.0f * std::sin(17.0f * a);
        ring.push_back(1000.0f + r * std::cos(a));
        ring.push_back(800.0f + r * std::sin(a));
    }
    // Created at depth 1; the timed calls below set the depth being measured.
    const auto zone = TZone::Create(ring, TZone::FILL, 0.5f, 1, 1);
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) zone->CalcQuadTree(depth);
    state.counters["nodes"] = static_cast<double>(zone->quadTree ? zone->quadTree->NodeCount() : 0);
    TPhysics::Free();
}

}  // namespace

BENCHMARK(RebuildLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildRing)->Arg(8)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);
