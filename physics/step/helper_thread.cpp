#include "physics/step/helper_thread.h"

#include <system_error>

namespace kinetra {

HelperThread* HelperThread::Get(int index) {
    static HelperThread* helpers[MAX_HELPERS] = {};
    static bool refused = false;  // the system would not start one: ask no more
    if (index < 0 || index >= MAX_HELPERS) return nullptr;
    if (!helpers[index] && !refused) {
        try {
            helpers[index] = new HelperThread;
        } catch (const std::system_error&) {
            refused = true;
        }
    }
    return helpers[index];
}

HelperThread::HelperThread() : thread_([this] { Loop(); }) {}

void HelperThread::Start(const std::function<void()>& task) {
    task_ = &task;
    {
        // Under the lock, so that a helper about to sleep sees it.
        std::lock_guard<std::mutex> lock(mutex_);
        started_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_one();
}

void HelperThread::Wait() {
    const uint32_t started = started_.load(std::memory_order_relaxed);
    uint32_t ended = ended_.load(std::memory_order_acquire);
    for (uint32_t tries = 0; ended != started; ++tries) {
        if (!WaitTry(tries)) {
            // Asleep until the task ends: the helper marks the end under the lock.
            std::unique_lock<std::mutex> lock(mutex_);
            endWake_.wait(lock, [&] { return ended_.load(std::memory_order_acquire) == started; });
        }
        ended = ended_.load(std::memory_order_acquire);
    }
}

void HelperThread::Loop() {
    uint32_t done = 0;
    for (;;) {
        auto handed = [&] { return started_.load(std::memory_order_acquire) != done; };
        // Awake a while after a task, then asleep until the next.
        for (uint32_t tries = 0; !handed(); ++tries)
            if (!WaitTry(tries)) break;
        if (!handed()) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, handed);
        }
        done = started_.load(std::memory_order_acquire);
        (*task_)();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_.store(done, std::memory_order_release);
        }
        endWake_.notify_all();
    }
}

}  // namespace kinetra
