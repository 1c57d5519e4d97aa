#pragma once
// A second thread for the step: it runs one task at a time beside the
// calling thread. Between tasks it waits a moment busily, as the step hands
// it a task per solver iteration, then sleeps.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kinetra {

// How many busy tries a wait makes before it gives the processor up: about
// a millisecond, longer than the step's work between two iterations.
constexpr uint32_t BUSY_TRIES = 1u << 14;

// One busy try: tells the processor that this is a wait loop.
inline void BusyPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until ready() holds, busily at first, then giving the processor up
// between tries.
template <class Ready>
void SpinUntil(Ready&& ready) {
    for (uint32_t tries = 0; !ready(); ++tries) {
        if (tries < BUSY_TRIES)
            BusyPause();
        else
            std::this_thread::yield();
    }
}

class HelperThread {
public:
    // The process's helper, started on first use and never stopped: it may
    // be needed by a step during the process's exit. None when the system
    // would not start a thread.
    static HelperThread* Get();

    // Runs task() on the helper. The task must outlive the next Wait; one
    // task at a time.
    void Start(const std::function<void()>& task);
    // Returns once the task given to Start has ended.
    void Wait();

private:
    HelperThread();
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* task_ = nullptr;
    std::atomic<uint64_t> started_{0};  // tasks handed over
    std::atomic<uint64_t> ended_{0};    // tasks run to the end
    std::thread thread_;
};

}  // namespace kinetra
