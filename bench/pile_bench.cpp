// Crate piles: the mean and median world step over steps 300-600, once the
// pile has formed. The bare pile with the grid on and off, and the scenes a
// game really runs: the pile resting on a ground zone, the pile with a
// collision callback that passes every event on, and crates in the game's
// own level. The Threads benchmarks run the grid scenes on a given number of
// threads (second argument), and SplitEstimate costs the split's plan on more
// threads than the machine has.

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

// The scene's world with n crates, formed; what it holds is kept in the arguments.
bool MakeScene(Scene scene, int crates, scenes::CratePile& pile, scenes::LevelScene& level,
               std::shared_ptr<TZone>& ground) {
    if (scene == Scene::LEVEL) {
        level = scenes::MakeLevelWorld(crates, bench::LevelPath());
        if (!level.level) return false;
    } else {
        pile = scenes::MakeCratePileWorld(crates, scene != Scene::GRID_OFF);
    }
    if (scene == Scene::ON_ZONE) ground = scenes::AddGroundZone();
    if (scene == Scene::HOOKED) platform::AddHook(TColEvent::colHookId, scenes::PassEventOn);
    for (int step = 0; step < FORMING_STEPS; ++step) TPhysics::Update();
    return true;
}

void EndScene(Scene scene) {
    if (scene == Scene::HOOKED) platform::RemoveHook(TColEvent::colHookId, scenes::PassEventOn);
    TPhysics::Free();
    TColEvent::Flush();
}

// `threads` as TPhysics::SetThreads (0: every core); `forced`: split every
// step that can, however small, and never rest from it.
void PileStep(benchmark::State& state, Scene scene, int threads = 0, bool forced = false) {
    KinetraInit();
    const int crates = static_cast<int>(state.range(0));
    const kinetra::SplitSettings settings = kinetra::GetSplitSettings();
    kinetra::SetSplitSettings(forced ? kinetra::SplitSettings{threads, 0, false} : kinetra::SplitSettings{threads});
    scenes::CratePile pile;
    scenes::LevelScene level;
    std::shared_ptr<TZone> ground;
    if (!MakeScene(scene, crates, pile, level, ground)) {
        state.SkipWithError("media/level.knz not found");
        return;
    }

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
    // What a turn costs inside the split, its waits left out.
    if (after.bandTurns > before.bandTurns)
        state.counters["band_turn_ns"] = 1e9 * (after.bandSeconds - before.bandSeconds) /
                                         static_cast<double>(after.bandTurns - before.bandTurns);
    state.counters["masses"] = static_cast<double>(TPhysics::massList->Count());
    state.counters["events"] = static_cast<double>(TColEvent::eventQueue.Count());

    pile = {};
    level = {};
    ground.reset();
    EndScene(scene);
    kinetra::SetSplitSettings(settings);
}

// The split's plan on 2, 4 and 8 threads, costed turn by turn on one thread
// over 20 steps of the formed scene: the speed-up each allows (work over the
// longest chain of turns that wait for one another).
void SplitEstimate(benchmark::State& state, Scene scene) {
    KinetraInit();
    scenes::CratePile pile;
    scenes::LevelScene level;
    std::shared_ptr<TZone> ground;
    if (!MakeScene(scene, static_cast<int>(state.range(0)), pile, level, ground)) {
        state.SkipWithError("media/level.knz not found");
        return;
    }
    const std::vector<int> counts = {2, 4, 8};
    std::vector<double> work(counts.size()), chain(counts.size()), heaviest(counts.size()), bands(counts.size());
    for (auto _ : state) {
        kinetra::EstimateNextStep(counts);
        TPhysics::Update();
        const std::vector<kinetra::SplitEstimate> estimates = kinetra::GetSplitEstimates();
        for (size_t k = 0; k < estimates.size() && k < counts.size(); ++k) {
            work[k] += estimates[k].work;
            chain[k] += estimates[k].chain;
            heaviest[k] += estimates[k].heaviest;
            bands[k] = estimates[k].bands;
        }
    }
    // The speed-up the plan allows, and what the bands' shares of the work
    // alone would allow, were no turn to wait.
    for (size_t k = 0; k < counts.size(); ++k) {
        const std::string n = std::to_string(counts[k]);
        state.counters["speedup_" + n] = chain[k] > 0 ? work[k] / chain[k] : 0;
        state.counters["balance_" + n] = heaviest[k] > 0 ? work[k] / heaviest[k] : 0;
        state.counters["bands_" + n] = bands[k];  // as placed, in the last step
    }
    pile = {};
    level = {};
    EndScene(scene);
}

void PileGridOn(benchmark::State& state) { PileStep(state, Scene::BARE); }
void PileGridOff(benchmark::State& state) { PileStep(state, Scene::GRID_OFF); }
void PileOnZone(benchmark::State& state) { PileStep(state, Scene::ON_ZONE); }
void PileHooked(benchmark::State& state) { PileStep(state, Scene::HOOKED); }
void LevelCrates(benchmark::State& state) { PileStep(state, Scene::LEVEL); }
void ThreadsBare(benchmark::State& state) { PileStep(state, Scene::BARE, static_cast<int>(state.range(1))); }
void ThreadsOnZone(benchmark::State& state) { PileStep(state, Scene::ON_ZONE, static_cast<int>(state.range(1))); }
void ThreadsLevel(benchmark::State& state) { PileStep(state, Scene::LEVEL, static_cast<int>(state.range(1))); }
void ThreadsHooked(benchmark::State& state) { PileStep(state, Scene::HOOKED, static_cast<int>(state.range(1))); }
void SplitCurve(benchmark::State& state) { PileStep(state, Scene::BARE, static_cast<int>(state.range(1)), true); }
void ForcedBare(benchmark::State& state) { PileStep(state, Scene::BARE, static_cast<int>(state.range(1)), true); }
void ForcedOnZone(benchmark::State& state) { PileStep(state, Scene::ON_ZONE, static_cast<int>(state.range(1)), true); }
void ForcedLevel(benchmark::State& state) { PileStep(state, Scene::LEVEL, static_cast<int>(state.range(1)), true); }
void EstimateBare(benchmark::State& state) { SplitEstimate(state, Scene::BARE); }
void EstimateLevel(benchmark::State& state) { SplitEstimate(state, Scene::LEVEL); }

}  // namespace

#define PILE_BENCHMARK(name) \
    BENCHMARK(name)->Iterations(MEASURED_STEPS)->UseManualTime()->Unit(benchmark::kMillisecond)
PILE_BENCHMARK(PileGridOn)->Arg(250)->Arg(1000)->Arg(4000);
PILE_BENCHMARK(PileGridOff)->Arg(250)->Arg(1000);
PILE_BENCHMARK(PileOnZone)->Arg(250)->Arg(1000)->Arg(4000);
PILE_BENCHMARK(PileHooked)->Arg(250)->Arg(1000)->Arg(4000);
PILE_BENCHMARK(LevelCrates)->Arg(250)->Arg(1000)->Arg(4000);
// Threads 0: the library's default, every core with the split resting while it does not pay.
#define THREADS_BENCHMARK(name) PILE_BENCHMARK(name)->ArgsProduct({{250, 1000, 4000}, {0, 1, 2, 4, 8}})
THREADS_BENCHMARK(ThreadsBare);
THREADS_BENCHMARK(ThreadsOnZone);
THREADS_BENCHMARK(ThreadsLevel);
THREADS_BENCHMARK(ThreadsHooked);
// Where the split starts to pay: the bare pile from 64 crates (256 masses) up.
PILE_BENCHMARK(SplitCurve)->ArgsProduct({{64, 128, 256, 512, 1024}, {1, 2}});
// The three scenes split on every step that can, never resting from it.
PILE_BENCHMARK(ForcedBare)->ArgsProduct({{1000, 4000}, {1, 2}});
PILE_BENCHMARK(ForcedOnZone)->ArgsProduct({{1000, 4000}, {1, 2}});
PILE_BENCHMARK(ForcedLevel)->ArgsProduct({{1000, 4000}, {1, 2}});
BENCHMARK(EstimateBare)->Arg(4000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(EstimateLevel)->Arg(4000)->Iterations(20)->Unit(benchmark::kMillisecond);
