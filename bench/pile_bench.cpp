// Crate pile: the mean and median world step over steps 300-600, once the
// pile has formed, with the grid on and off.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/scenes.h"
#include "bench/timing.h"
#include "physics/colevent.h"
#include "physics/kinetra.h"
#include "physics/world.h"

namespace {

constexpr int FORMING_STEPS = 300;
constexpr int MEASURED_STEPS = 300;

void PileStep(benchmark::State& state, bool grid) {
    KinetraInit();
    const int crates = static_cast<int>(state.range(0));
    scenes::CratePile pile = scenes::MakeCratePileWorld(crates, grid);
    for (int step = 0; step < FORMING_STEPS; ++step) TPhysics::Update();

    std::vector<double> ms;
    ms.reserve(MEASURED_STEPS);
    for (auto _ : state) ms.push_back(bench::TimedMs(state, [] { TPhysics::Update(); }));
    state.counters["median_ms"] = bench::Median(ms);
    state.counters["masses"] = static_cast<double>(TPhysics::massList->Count());
    state.counters["events"] = static_cast<double>(TColEvent::eventQueue.Count());

    pile = {};
    TPhysics::Free();
    TColEvent::Flush();
}

void PileGridOn(benchmark::State& state) { PileStep(state, true); }
void PileGridOff(benchmark::State& state) { PileStep(state, false); }

}  // namespace

BENCHMARK(PileGridOn)
    ->Arg(250)->Arg(1000)->Arg(4000)
    ->Iterations(MEASURED_STEPS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PileGridOff)
    ->Arg(250)->Arg(1000)
    ->Iterations(MEASURED_STEPS)->UseManualTime()->Unit(benchmark::kMillisecond);
