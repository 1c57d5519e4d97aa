// Replays the API fuzzer's seed programs (fuzz/seeds/api) and its former
// finds (tests/data/api) through the fuzzer's own function, with the step
// kept on one thread and split wherever it can on two to four threads: each program must run
// without a fault and end the same with the library's step and the
// reference step. A program that does not aborts the test with the first
// line of state that differs.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "physics/step/split.h"
#include "physics_test.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
namespace apifuzz {
void UseThreads(int threads);
}

namespace {

namespace fs = std::filesystem;

class ApiReplayTest : public PhysicsTest {};

std::vector<fs::path> Programs() {
    std::vector<fs::path> paths;
    for (const char* folder : {"fuzz/seeds/api", "tests/data/api"})  // tests run in the source folder
        if (fs::is_directory(folder))
            for (const auto& e : fs::directory_iterator(folder)) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST_F(ApiReplayTest, SeedsAndFormerFindsEndAsWithTheReferenceStep) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    const kinetra::SplitSettings before = kinetra::GetSplitSettings();
    const std::vector<fs::path> programs = Programs();
    for (const fs::path& path : programs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (int threads : {1, 2, 3, 4}) {
            SCOPED_TRACE(path.string() + ", threads " + std::to_string(threads));
            apifuzz::UseThreads(threads);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
    }
    apifuzz::UseThreads(0);
    kinetra::SetSplitSettings(before);
    platform::EndGraphics();
    EXPECT_GE(programs.size(), 13u);  // the seeds at least
}

}  // namespace
