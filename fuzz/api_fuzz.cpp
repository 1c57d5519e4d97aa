// libFuzzer target for the library's interface: every input is a program of
// API calls (api_ops.h), hooks and zone responses included, which is run
// twice, once with the library's world step and once with the step written
// out plainly (tests/physics/reference_step.h). Both runs must end in the same
// state, line for line (api_state.h); a difference aborts with the first
// line that differs. Each run starts from a clean process -- no world, no
// live mass, an empty event queue, no hook -- and everything it made must be
// gone once it has freed the world, dropped its objects and flushed.
//
// A program may save the world and restore it; at the top level a restore
// replays the operations since the save, which must bring the world back
// line for line to where it was before the restore (api_ops.h).
//
// The step splits wherever it can, down to worlds of two masses, on 1 to 4
// threads as the input picks; KINETRA_FUZZ_THREADS=n fixes the count (1
// keeps the step on one thread).
// KINETRA_API_FUZZ_SHOW=1 prints the state each input ends in.
//
// Built and run by fuzz/run_api_fuzz.sh; tests/physics/api_replay_test.cpp
// replays the seeds and former finds through the same function.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/api_program.h"
#include "fuzz/api_state.h"
#include "physics/kinetra.h"
#include "physics/step/split.h"
#include "platform/display.h"
#include "platform/hooks.h"
#include "tests/physics/reference_step.h"

namespace {

std::string folder;
bool show = false;  // KINETRA_API_FUZZ_SHOW: print the state each input ends in

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "api fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    abort();
}

int LiveMasses() {
    int live = 0;
    for (int32_t slot = 0; slot < kinetra::MassStore::Used(); ++slot)
        live += kinetra::MassStore::Cold(slot).owner != nullptr;
    return live;
}

void ExpectClean(const char* when) {
    const std::string at = std::string(" ") + when;
    if (TPhysics::currentWorld || TPhysics::massList || TPhysics::constraintList || TPhysics::zoneList)
        Fail("a world or list is left" + at);
    if (!TColEvent::eventQueue.IsEmpty() || TColEvent::GetCurrent()) Fail("events are left" + at);
    if (platform::HasHooks(TColEvent::colHookId)) Fail("a hook is left" + at);
    if (int live = LiveMasses()) Fail(std::to_string(live) + " masses are alive" + at);
}

template <class T>
void ExpectGone(const apifuzz::Registry<T>& registry, const char* kind) {
    const auto& items = registry.Items();
    for (size_t k = 0; k < items.size(); ++k)
        if (!items[k].expired()) Fail(std::string(kind) + " " + std::to_string(k) + " outlives its run");
}

// Events nobody holds go back to the library's pool, referring to nothing.
void ExpectPooled(const apifuzz::Registry<TColEvent>& registry) {
    const auto& items = registry.Items();
    for (size_t k = 0; k < items.size(); ++k)
        if (auto ev = items[k].lock(); ev && (ev->obj1 || ev->obj2))
            Fail("event " + std::to_string(k) + " outlives its run with its objects");
}

// One run of the program from a clean process; leaves the process clean.
std::vector<std::string> Run(const uint8_t* data, size_t size, apifuzz::Session::Step step) {
    ExpectClean("before a run");
    TMass::nextColGroup = -2;
    TColEvent::SetMode(TColEvent::MODE_UPDATE);
    std::vector<std::string> state;
    {
        apifuzz::Session session;
        session.step = step;
        apifuzz::RunProgram(session, data, size);
        if (!session.replayMismatch.empty())
            Fail("a replay after a restore ends otherwise than the first run, at " + session.replayMismatch);
        for (const ObjectPtr& hook : session.hooks)
            platform::RemoveHook(TColEvent::colHookId, apifuzz::RunHookFunction(), hook);
        state = apifuzz::ReadState(session);

        TPhysics::Free();
        apifuzz::DropSlots(session);
        TColEvent::Flush();
        TColEvent::SetMode(TColEvent::MODE_UPDATE);
        ExpectGone(session.worldNames, "world");
        ExpectGone(session.massNames, "mass");
        ExpectGone(session.conNames, "constraint");
        ExpectGone(session.zoneNames, "zone");
        ExpectGone(session.advNames, "compound body");
        ExpectGone(session.bodyNames, "body");
        ExpectGone(session.rigNames, "rig");
        ExpectPooled(session.eventNames);
    }
    ExpectClean("after a run");
    return state;
}

int fixedThreads = 0;  // 0: the input picks

// The input's thread count: 1 to 4, from a hash of its bytes, so that every
// program is tried on several counts as the fuzzer mutates it.
int ThreadsFor(const uint8_t* data, size_t size) {
    if (fixedThreads > 0) return fixedThreads;
    uint32_t hash = 2166136261u;
    for (size_t k = 0; k < size; ++k) hash = (hash ^ data[k]) * 16777619u;
    return 1 + static_cast<int>(hash % 4);
}

}  // namespace

namespace apifuzz {
void UseThreads(int threads) { fixedThreads = std::max(threads, 0); }
}  // namespace apifuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KinetraInit();
    if (!platform::MemoryGraphics(320, 240)) abort();
    char pattern[] = "/tmp/kinetra-api-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    apifuzz::SetFileFolder(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    show = std::getenv("KINETRA_API_FUZZ_SHOW") != nullptr;
    const char* threads = std::getenv("KINETRA_FUZZ_THREADS");
    apifuzz::UseThreads(threads ? std::atoi(threads) : 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kinetra::SetSplitSettings({ThreadsFor(data, size), 2, false});
    const std::vector<std::string> library = Run(data, size, [] { return TPhysics::Update(); });
    const std::vector<std::string> literal = Run(data, size, [] { return reference::Update(); });
    if (show) {
        for (const std::string& line : library) std::fprintf(stderr, "%s\n", line.c_str());
        const kinetra::SplitCounts split = kinetra::GetSplitCounts();
        std::fprintf(stderr, "split iterations so far %lld, steps retried %lld\n",
                     static_cast<long long>(split.iterations), static_cast<long long>(split.retried));
    }
    if (library == literal) return 0;
    size_t k = 0;
    while (k < library.size() && k < literal.size() && library[k] == literal[k]) ++k;
    const auto line = [k](const std::vector<std::string>& state) {
        return k < state.size() ? state[k] : std::string("(no more lines)");
    };
    Fail("the library's step and the reference step end differently, at line " + std::to_string(k) +
         ":\n  library:   " + line(library) + "\n  reference: " + line(literal));
}
