// Collision events: emitting and merging the contacts of M distinct pairs,
// four contacts per pair per step, as the world step does and through the
// public Create and Emit.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "physics/colevent.h"
#include "physics/kinetra.h"
#include "physics/mass.h"

namespace {

constexpr int CONTACTS_PER_PAIR = 4;

std::vector<std::shared_ptr<TMass>> PairMasses(int pairs) {
    std::vector<std::shared_ptr<TMass>> masses;
    for (int k = 0; k < 2 * pairs; ++k) masses.push_back(TMass::Create(0, 0, 1, 4, 0, k + 1));
    return masses;
}

void EventsOfSteps(benchmark::State& state) {
    KinetraInit();
    const int pairs = static_cast<int>(state.range(0));
    auto masses = PairMasses(pairs);
    for (auto _ : state) {
        TColEvent::Flush();
        for (int round = 0; round < CONTACTS_PER_PAIR; ++round)
            for (int p = 0; p < pairs; ++p)
                TColEvent::EmitContact(*masses[2 * p], TColEvent::MASS_MASS, *masses[2 * p + 1], 1.0f,
                                       2.0f, 0.5f);
    }
    state.SetItemsProcessed(state.iterations() * pairs * CONTACTS_PER_PAIR);
    TColEvent::Flush();
}

void EventsCreateEmit(benchmark::State& state) {
    KinetraInit();
    const int pairs = static_cast<int>(state.range(0));
    auto masses = PairMasses(pairs);
    for (auto _ : state) {
        TColEvent::Flush();
        for (int round = 0; round < CONTACTS_PER_PAIR; ++round)
            for (int p = 0; p < pairs; ++p)
                TColEvent::Emit(TColEvent::Create(masses[2 * p], masses[2 * p + 1], 1.0f, 2.0f, 0.5f));
    }
    state.SetItemsProcessed(state.iterations() * pairs * CONTACTS_PER_PAIR);
    TColEvent::Flush();
}

}  // namespace

BENCHMARK(EventsOfSteps)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EventsCreateEmit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
