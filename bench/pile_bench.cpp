// Crate piles: the mean and median world step over steps 300-600, once the
// pile has formed. The bare pile with the grid on and off, and the scenes a
// game really runs: the pile resting on a ground zone, the pile with a
// collision callback that passes every event on, and crates in the game's
// own level.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/scenes.h"
#include "bench/timing.h"
#include "physics/colevent.h"
#include "bench/level_path.h"
#include "physics/kinetra.h"
#include "physics/step/split.h"
#include "physics/world.h"
#include "platform/hooks.h"

namespace {

constexpr int FORMING_STEPS = 300;
constexpr int MEASURED_STEPS = 300;

enum class Scene { BARE, GRID_OFF, ON_ZONE, HOOKED, LEVEL };

void PileStep(benchmark::State& state, Scene scene) {
    KinetraInit();
    const int crates = static_cast<int>(state.range(0));
    scenes::CratePile pile;
    scenes::LevelScene level;
    std::shared_ptr<TZone> ground;
    if (scene == Scene::LEVEL) {
        level = scenes::MakeLevelWorld(crates, bench::LevelPath());
        if (!level.level) {
            state.SkipWithError("media/level.knz not found");
            return;
        }
    } else {
        pile = scenes::MakeCratePileWorld(crates, scene != Scene::GRID_OFF);
    }
    if (scene == Scene::ON_ZONE) ground = scenes::AddGroundZone();
    if (scene == Scene::HOOKED) platform::AddHook(TColEvent::colHookId, scenes::PassEventOn);
    for (int step = 0; step < FORMING_STEPS; ++step) TPhysics::Update();

    std::vector<double> ms;
    ms.reserve(MEASURED_STEPS);
    const kinetra::SplitCounts before = kinetra::GetSplitCounts();
    const int iterations = TPhysics::currentWorld->i;
    for (auto _ : state) ms.push_back(bench::TimedMs(state, [] { TPhysics::Update(); }));
    const kinetra::SplitCounts after = kinetra::GetSplitCounts();
    state.counters["median_ms"] = bench::Median(ms);
    // The share of the iterations that ran split over two threads, and the
    // steps that had to run again on one.
    state.counters["split"] = static_cast<double>(after.iterations - before.iterations) /
                              static_cast<double>(MEASURED_STEPS * std::max(iterations, 1));
    state.counters["retried"] = static_cast<double>(after.retried - before.retried);
    state.counters["masses"] = static_cast<double>(TPhysics::massList->Count());
    state.counters["events"] = static_cast<double>(TColEvent::eventQueue.Count());

    if (scene == Scene::HOOKED) platform::RemoveHook(TColEvent::colHookId, scenes::PassEventOn);
    pile = {};
    level = {};
    ground.reset();
    TPhysics::Free();
    TColEvent::Flush();
}

void PileGridOn(benchmark::State& state) { PileStep(state, Scene::BARE); }
void PileGridOff(benchmark::State& state) { PileStep(state, Scene::GRID_OFF); }
void PileOnZone(benchmark::State& state) { PileStep(state, Scene::ON_ZONE); }
void PileHooked(benchmark::State& state) { PileStep(state, Scene::HOOKED); }
void LevelCrates(benchmark::State& state) { PileStep(state, Scene::LEVEL); }

}  // namespace

#define PILE_BENCHMARK(name) \
    BENCHMARK(name)->Iterations(MEASURED_STEPS)->UseManualTime()->Unit(benchmark::kMillisecond)
PILE_BENCHMARK(PileGridOn)->Arg(250)->Arg(1000)->Arg(4000);
PILE_BENCHMARK(PileGridOff)->Arg(250)->Arg(1000);
PILE_BENCHMARK(PileOnZone)->Arg(250)->Arg(1000)->Arg(4000);
PILE_BENCHMARK(PileHooked)->Arg(250)->Arg(1000)->Arg(4000);
PILE_BENCHMARK(LevelCrates)->Arg(250)->Arg(1000)->Arg(4000);
