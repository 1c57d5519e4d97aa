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

// Steps of `pairs` distinct pairs with CONTACTS_PER_PAIR contacts each,
// emitted by emit(first, second); the queue is flushed before each step.
template <typename Emit>
void EmitSteps(benchmark::State& state, Emit emit) {
    KinetraInit();
    const int pairs = static_cast<int>(state.range(0));
    auto masses = PairMasses(pairs);
    for (auto _ : state) {
        TColEvent::Flush();
        for (int round = 0; round < CONTACTS_PER_PAIR; ++round)
            for (int p = 0; p < pairs; ++p) emit(masses[2 * p], masses[2 * p + 1]);
    }
    state.SetItemsProcessed(state.iterations() * pairs * CONTACTS_PER_PAIR);
    TColEvent::Flush();
}

void EventsOfSteps(benchmark::State& state) {
    EmitSteps(state, [](const std::shared_ptr<TMass>& a, const std::shared_ptr<TMass>& b) {
        TColEvent::EmitContact(*a, TColEvent::MASS_MASS, *b, 1.0f, 2.0f, 0.5f);
    });
}

void EventsCreateEmit(benchmark::State& state) {
    EmitSteps(state, [](const std::shared_ptr<TMass>& a, const std::shared_ptr<TMass>& b) {
        TColEvent::Emit(TColEvent::Create(a, b, 1.0f, 2.0f, 0.5f));
    });
}

}  // namespace

BENCHMARK(EventsOfSteps)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EventsCreateEmit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
