// Saving and restoring the world, as a rollback does every frame: the crate
// pile once it has formed, stepped, saved after every step and put back to
// the state of ROLLBACK steps earlier every ROLLBACK steps. Reported beside
// the step itself: the medians of a save, a restore and a step, save plus
// restore as a share of the step (target: at most 0.10), and the bytes per
// mass of a state, everything included (target: at most 96), for a state
// alone and for each of the ROLLBACK states of a ring.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

#include "bench/scenes.h"
#include "bench/timing.h"
#include "physics/kinetra.h"
#include "physics/world.h"

namespace {

constexpr int FORMING_STEPS = 300;
constexpr int ROLLBACK = 8;

template <class Work>
double Ms(Work&& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void SaveRestore(benchmark::State& state) {
    KinetraInit();
    const int crates = static_cast<int>(state.range(0));
    scenes::CratePile pile = scenes::MakeCratePileWorld(crates, true);
    for (int step = 0; step < FORMING_STEPS; ++step) TPhysics::Update();
    const double masses = static_cast<double>(TPhysics::massList->Count());
    const double aloneBytes = static_cast<double>(TPhysics::SaveState()->Bytes());

    std::vector<std::shared_ptr<TWorldState>> ring(ROLLBACK);
    std::vector<double> stepMs, saveMs, restoreMs;
    size_t at = 0;
    for (auto _ : state) {
        stepMs.push_back(Ms([] { TPhysics::Update(); }));
        double save = Ms([&] { ring[at % ROLLBACK] = TPhysics::SaveState(); });
        saveMs.push_back(save);
        double restore = 0;
        if (++at % ROLLBACK == 0) {  // back to the oldest state of the ring
            restore = Ms([&] { TPhysics::RestoreState(ring[at % ROLLBACK]); });
            restoreMs.push_back(restore);
        }
        state.SetIterationTime((save + restore) / 1e3);
    }
    double ringBytes = 0;
    for (const auto& s : ring)
        if (s) ringBytes += static_cast<double>(s->Bytes());

    const double step = bench::Median(stepMs);
    const double save = bench::Median(saveMs);
    const double restore = restoreMs.empty() ? 0 : bench::Median(restoreMs);
    state.counters["masses"] = masses;
    state.counters["step_ms"] = step;
    state.counters["save_ms"] = save;
    state.counters["restore_ms"] = restore;
    state.counters["share_of_step"] = (save + restore) / step;
    state.counters["bytes_per_mass"] = aloneBytes / masses;
    state.counters["ring_bytes_per_mass"] = ringBytes / ROLLBACK / masses;

    ring.clear();
    pile = {};
    TPhysics::Free();
    TColEvent::Flush();
}

}  // namespace

BENCHMARK(SaveRestore)->Arg(250)->Arg(1000)->Arg(4000)->Iterations(200)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
