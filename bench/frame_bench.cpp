// One frame of the game as the player gets it: controls, particles, the
// world step and all the drawing, on the memory display at 1024 x 768, over
// a scripted drive. Reports the mean (the benchmark's time) and the median
// ms per frame and their shares of the 16.7 ms that a frame has at 60 Hz.
//
//   dustrunner_bench [--script FILE] [--frames N] [benchmark flags]
//
// Run from the repository root (the game reads media/); bench/frame.sh does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "game/game.h"
#include "game/input_script.h"
#include "platform/display.h"
#include "platform/input.h"

namespace {

constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;

void GameFrame(benchmark::State& state, const dustrunner::InputScript& drive) {
    dustrunner::InputScript script = drive;
    auto input = std::make_shared<platform::ScriptedInput>();
    if (std::string problem = dustrunner::StartOnMemoryDisplay(1024, 768, input); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(state.max_iterations));
    int frame = 0;
    for (auto _ : state) {
        script.Apply(++frame, *input);
        ms.push_back(bench::TimedMs(state, [] { dustrunner::RunFrame(); }));
    }
    dustrunner::EndGame();
    platform::EndGraphics();
    platform::SetInputSource(nullptr);

    double sum = 0;
    for (double m : ms) sum += m;
    const double mean = sum / static_cast<double>(ms.size());
    const double median = bench::Median(ms);
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["budget_mean_pct"] = 100 * mean / FRAME_BUDGET_MS;
    state.counters["budget_median_pct"] = 100 * median / FRAME_BUDGET_MS;
}

// Takes --script and --frames out of argv, leaving the benchmark's own flags.
bool TakeOptions(int& argc, char** argv, std::string& script, int& frames) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--script") == 0 && hasValue) script = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) frames = std::atoi(argv[++i]);
        else argv[kept++] = argv[i];
    }
    argc = kept;
    return frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath = "tests/data/drive_to_exit.txt";
    int frames = 2800;  // the whole recorded drive
    if (!TakeOptions(argc, argv, scriptPath, frames)) {
        std::fprintf(stderr, "usage: dustrunner_bench [--script FILE] [--frames N] [benchmark flags]\n");
        return 2;
    }
    dustrunner::InputScript drive;
    std::string error;
    if (!drive.Load(scriptPath, error)) {
        std::fprintf(stderr, "Input script %s: %s\n", scriptPath.c_str(), error.c_str());
        return 2;
    }
    benchmark::RegisterBenchmark("GameFrame", GameFrame, drive)
        ->Iterations(frames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::AddCustomContext("script", scriptPath);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
