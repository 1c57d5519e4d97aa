// The soak: the game's own start-up and frame loop on the memory display,
// driven by seeded random steering, thrust and resets for many frames. It
// checks the world's health every K frames, at every reset and at the end,
// and the live heap right after each reset. A failure names the seed and
// the frame, which replay it exactly.
//
//   dustrunner_soak [--frames N] [--seed S] [--every K]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/display.h"
#include "platform/input.h"
#include "physics/world.h"
#include "platform/mathx.h"
#include "platform/window.h"
#include "tools/soak/heap_count.h"
#include "tools/soak/memory_watch.h"
#include "tools/soak/random_driver.h"
#include "tools/soak/world_health.h"

namespace {

constexpr int WARM_UP_RESETS = 3;
// After the warm-up the heap taken right after a reset stays put but for the
// grid: its cells keep the room their busiest moment needed, so a cell that
// is crowded as never before takes a bigger block (more bytes, same count),
// and one filled for the first time takes its first two blocks. So the
// blocks may grow by two per cell at most, and the bytes by a bounded
// amount; a leaked buggy or crate set is hundreds of blocks and 60 to
// 250 KiB each reset.
constexpr size_t GRID_BLOCKS_PER_CELL = 2;
constexpr size_t HEAP_BYTES_SLACK = 256 * 1024;

struct Options {
    int frames = 100000;
    unsigned long long seed = 1;
    int every = 100;
};

double Mib(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// VmHWM: the most the process has had resident.
size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    size_t kib = 0;
    while (status >> key)
        if (key == "VmHWM:" && status >> kib) return kib * 1024;
    return 0;
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "%s\nusage: dustrunner_soak [--frames N] [--seed S] [--every K]\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage("missing value after " + arg);
        if (arg == "--frames") opt.frames = std::atoi(argv[i + 1]);
        else if (arg == "--seed") opt.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (arg == "--every") opt.every = std::atoi(argv[i + 1]);
        else return Usage("unknown option " + arg);
    }
    if (opt.frames <= 0 || opt.every <= 0) return Usage("frames and every must be positive");

    auto input = std::make_shared<platform::ScriptedInput>();
    platform::SeedRnd(opt.seed);
    if (std::string problem = dustrunner::StartOnMemoryDisplay(1024, 768, input); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }

    const soak::WorldHealth health;
    soak::RandomDriver driver(opt.seed);
    const size_t gridCells = static_cast<size_t>(TPhysics::currentWorld->gridsize * TPhysics::currentWorld->gridsize);
    soak::MemoryWatch heapBlocks(WARM_UP_RESETS, GRID_BLOCKS_PER_CELL * gridCells);
    soak::MemoryWatch heapBytes(WARM_UP_RESETS, HEAP_BYTES_SLACK);
    size_t residentAfterWarmUp = 0;
    std::string problem;
    int resets = 0;
    const auto start = std::chrono::steady_clock::now();
    int frame = 1;
    for (; frame <= opt.frames && problem.empty(); ++frame) {
        const bool reset = driver.Apply(*input);
        if (!dustrunner::RunFrame()) problem = "the game loop ended though Escape was never hit";
        if (problem.empty() && (reset || frame % opt.every == 0 || frame == opt.frames))
            problem = health.Check();
        if (problem.empty() && reset) {
            ++resets;
            std::string grew = heapBlocks.Sample(soak::LiveHeapBlocks());
            if (!grew.empty()) grew = "blocks " + grew;
            else if (!(grew = heapBytes.Sample(soak::LiveHeapBytes())).empty()) grew = "bytes " + grew;
            if (!grew.empty()) problem = "the live heap after reset " + std::to_string(resets) + ": " + grew;
            if (resets == WARM_UP_RESETS) residentAfterWarmUp = ResidentBytes();
        }
        if (opt.frames >= 10 && frame % (opt.frames / 10) == 0 && problem.empty())
            std::printf("frame %d: %d resets, live heap %zu bytes in %zu blocks, resident %.1f MiB\n", frame,
                        resets, soak::LiveHeapBytes(), soak::LiveHeapBlocks(), Mib(ResidentBytes()));
    }
    const int framesRun = frame - 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t residentAtEnd = ResidentBytes();
    dustrunner::EndGame();
    platform::ShutdownPlatform();

    std::printf("soak: seed %llu, %d frames, %d resets, %.1f s (%.3f ms a frame)\n", opt.seed, framesRun, resets,
                seconds, seconds * 1e3 / framesRun);
    std::printf("live heap right after a reset: baseline %zu blocks, %zu bytes (most of the first %d resets); "
                "last %zu blocks, %zu bytes; peak %zu blocks, %zu bytes\n",
                heapBlocks.Baseline(), heapBytes.Baseline(), WARM_UP_RESETS, heapBlocks.Last(), heapBytes.Last(),
                heapBlocks.Peak(), heapBytes.Peak());
    if (residentAfterWarmUp) std::printf("resident: %.1f MiB after the warm-up resets, ", Mib(residentAfterWarmUp));
    else std::printf("resident: ");
    std::printf("%.1f MiB at the end, peak %.1f MiB\n", Mib(residentAtEnd), Mib(PeakResidentBytes()));
    if (!problem.empty()) {
        std::printf("soak FAILED at frame %d: %s\nreplay: dustrunner_soak --seed %llu --frames %d\n", framesRun,
                    problem.c_str(), opt.seed, framesRun);
        return 1;
    }
    if (!heapBlocks.WarmedUp()) {
        std::printf("soak FAILED: only %d resets, too few to judge the heap; run more frames\n", resets);
        return 1;
    }
    std::printf("soak ok\n");
    return 0;
}
