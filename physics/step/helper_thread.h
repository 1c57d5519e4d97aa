#pragma once
// The step's helper threads: each runs one task at a time beside the
// calling thread. Between tasks a helper waits a moment, busily and then
// yielding, as the step hands it a task per solver iteration, then sleeps.
// Every sleep is on a condition variable whose condition changes under its
// mutex, so no wake-up is lost between a last look and the sleep.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kinetra {

// A wait's busy tries, about the time a few neighbouring turns take, then a
// few tries that hand the processor to whatever else may run; past those the
// thread waited for is likely off its core (a machine with fewer free cores
// than threads), and the wait sleeps until it is woken, which lets it run.
constexpr uint32_t BUSY_TRIES = 1u << 11;
constexpr uint32_t YIELD_TRIES = 16;

// One busy try: tells the processor that this is a wait loop.
inline void BusyPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// One try of a wait, busy or yielding. False once it is time to sleep instead.
inline bool WaitTry(uint32_t tries) {
    if (tries < BUSY_TRIES)
        BusyPause();
    else if (tries < BUSY_TRIES + YIELD_TRIES)
        std::this_thread::yield();
    else
        return false;
    return true;
}

class HelperThread {
public:
    static constexpr int MAX_HELPERS = 15;

    // The process's helper number `index` (0 .. MAX_HELPERS - 1), started on
    // first use and never stopped: it may be needed by a step during the
    // process's exit. None when the system would not start a thread. Only
    // the thread that steps calls this.
    static HelperThread* Get(int index);

    // Runs task() on the helper. The task must outlive the next Wait; one
    // task at a time.
    void Start(const std::function<void()>& task);
    // Returns once the task given to Start has ended.
    void Wait();

private:
    HelperThread();
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;        // a task was handed over
    std::condition_variable endWake_;  // the task ended
    const std::function<void()>* task_ = nullptr;
    std::atomic<uint32_t> started_{0};  // tasks handed over
    std::atomic<uint32_t> ended_{0};    // tasks run to the end
    std::thread thread_;
};

}  // namespace kinetra
