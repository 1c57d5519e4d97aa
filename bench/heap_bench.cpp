// A heap: N masses at one point, each in a group of its own. Masses at
// exactly one place push each other nowhere, so every pair touches on every
// iteration of every step, N (N - 1) / 2 pairs in all, and each mass has
// N - 1 partners in the step's contact log. A step should cost in
// proportion to its pairs: the time per pair (ns_per_pair) should stay the
// same as N grows. Each step is timed alone; the median is reported.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/timing.h"
#include "physics/colevent.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"

namespace {

constexpr int MEASURED_STEPS = 20;

void HeapAtOnePoint(benchmark::State& state) {
    KinetraInit();
    const int n = static_cast<int>(state.range(0));
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    TPhysics::UseShiftedGrid(1);
    std::vector<std::shared_ptr<TMass>> masses;
    for (int k = 0; k < n; ++k) {
        masses.push_back(TMass::Create(1024, 768, 1, 4, 0.5f, -1));
        masses.back()->AddRef();
    }
    TPhysics::Update();  // the first step sets up what later steps reuse

    std::vector<double> ms;
    ms.reserve(MEASURED_STEPS);
    for (auto _ : state) ms.push_back(bench::TimedMs(state, [] { TPhysics::Update(); }));
    const double pairs = static_cast<double>(TColEvent::eventQueue.Count());
    const double median = bench::Median(ms);
    state.counters["median_ms"] = median;
    state.counters["pairs"] = pairs;
    state.counters["ns_per_pair"] = median * 1e6 / pairs;

    for (auto& m : masses) m->SubRef();
    masses.clear();
    TPhysics::Free();
    TColEvent::Flush();
}

}  // namespace

BENCHMARK(HeapAtOnePoint)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(MEASURED_STEPS)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
