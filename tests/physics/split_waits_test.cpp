// The split's waits between threads: a helper's task handed over and waited
// for, and a progress mark raised on one thread and waited for on another.
// Each round makes one side slow enough that the other goes past its busy
// tries and sleeps, so a wake-up lost between a waiter's last look and its
// sleep hangs the test (CTest's timeout) instead of passing unseen.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "physics/step/helper_thread.h"
#include "physics/step/progress_mark.h"

namespace {

using kinetra::HelperThread;
using kinetra::ProgressMark;

// Busy for about `us` microseconds, on the thread that calls it.
void BusyFor(int us) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < end) {
    }
}

constexpr int ROUNDS = 3000;

TEST(SplitWaits, EveryHandOverEndsWhicheverSideSleeps) {
    HelperThread* helper = HelperThread::Get(0);
    ASSERT_NE(helper, nullptr);
    ProgressMark mark;
    std::atomic<int> round{0};
    int finished = 0;
    const std::function<void()> task = [&] {
        const int r = round.load();
        // Odd rounds: the caller waits on the mark, then on the task's end,
        // while the helper dawdles; even rounds: the helper raises at once.
        if (r % 2 == 1) BusyFor(r % 7 * 20);
        mark.Raise(static_cast<uint32_t>(r) + 1);
        if (r % 3 == 0) BusyFor(30);
        ++finished;
    };
    for (int r = 0; r < ROUNDS; ++r) {
        round.store(r);
        mark.Reset();
        helper->Start(task);
        if (r % 4 == 2) BusyFor(40);  // the helper may sleep before the next task comes
        const uint32_t seen = mark.WaitFor(static_cast<uint32_t>(r) + 1, [] { return false; });
        EXPECT_GE(seen, static_cast<uint32_t>(r) + 1);
        helper->Wait();
        ASSERT_EQ(finished, r + 1) << "the wait returned before the task ended";
    }
}

TEST(SplitWaits, AStopEndsASleepingWait) {
    ProgressMark mark;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        BusyFor(2000);  // well past the busy tries: the waiter sleeps
        stop.store(true);
        mark.Raise(ProgressMark::DONE);  // as an abort does
    });
    mark.WaitFor(5, [&] { return stop.load(); });  // returns at all: the test
    stopper.join();
    EXPECT_TRUE(stop.load());
}

}  // namespace
