// What this machine's cores do to one another. One thread runs a kernel
// while the other cores are idle, or while each of them runs the same
// kernel on data of its own: nothing is shared, so any slowdown is the
// machine's (cores that share their execution units or caches, as
// hyperthreads and the virtual cores of a cloud machine may). Two kernels:
// arithmetic alone, and a chase of dependent loads through a buffer the
// size of a pile's working set. A split of the step over n such cores can
// gain at most n / slowdown.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

enum class Kernel { ARITHMETIC, CHASE };

constexpr size_t CHASE_BYTES = 1536 * 1024;
constexpr size_t LINE_WORDS = 8;  // 64-byte lines of 8-byte words

// A random cycle through the lines of a buffer.
std::vector<uint64_t> Cycle() {
    const size_t lines = CHASE_BYTES / 64;
    std::vector<size_t> order(lines);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<uint64_t> next(lines * LINE_WORDS);
    for (size_t k = 0; k < lines; ++k) next[order[k] * LINE_WORDS] = order[(k + 1) % lines] * LINE_WORDS;
    return next;
}

// One round of the kernel; its result keeps the compiler from dropping it.
uint64_t Round(Kernel kernel, const std::vector<uint64_t>& next) {
    if (kernel == Kernel::CHASE) {
        uint64_t at = 0;
        for (int k = 0; k < 1 << 20; ++k) at = next[at];
        return at;
    }
    float lanes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int k = 0; k < 1 << 22; ++k)
        for (float& v : lanes) v = v * 0.9999f + 0.5f;
    return static_cast<uint64_t>(lanes[0]);
}

// Milliseconds per round on this thread, the others as `busy` says.
void CoreShare(benchmark::State& state) {
    const auto kernel = static_cast<Kernel>(state.range(0));
    const bool busy = state.range(1) != 0;
    const std::vector<uint64_t> next = kernel == Kernel::CHASE ? Cycle() : std::vector<uint64_t>{};
    std::atomic<bool> stop{false};
    std::vector<std::thread> others;
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    for (unsigned k = 1; busy && k < cores; ++k)
        others.emplace_back([&stop, kernel] {
            const std::vector<uint64_t> own = kernel == Kernel::CHASE ? Cycle() : std::vector<uint64_t>{};
            uint64_t sum = 0;
            while (!stop.load(std::memory_order_relaxed)) sum += Round(kernel, own);
            benchmark::DoNotOptimize(sum);
        });
    uint64_t sum = Round(kernel, next);  // warm
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sum += Round(kernel, next);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sum);
    stop = true;
    for (std::thread& t : others) t.join();
    state.counters["ms_per_round"] = 1e3 * seconds / static_cast<double>(state.iterations());
}

}  // namespace

// Kernel (0 arithmetic, 1 chase) x the other cores (0 idle, 1 running it too).
BENCHMARK(CoreShare)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(40)->Unit(benchmark::kMillisecond);
