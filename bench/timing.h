#pragma once
// Per-iteration timing for the benchmarks that report more than the mean:
// each iteration's wall time goes to the benchmark (manual time) and to a
// list the benchmark summarises itself.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

// Runs work() once, reports its wall time as the iteration's time and
// returns it in milliseconds. Work outside it (input, checks) is not timed.
template <class Work>
double TimedMs(benchmark::State& state, Work&& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const auto t1 = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    return seconds * 1e3;
}

// The median of a non-empty list; reorders it.
inline double Median(std::vector<double>& ms) {
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace bench
