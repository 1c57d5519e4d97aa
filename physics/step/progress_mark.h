#pragma once
// A count that one thread raises and others wait for: busily for a moment,
// then asleep until it is raised, as the thread waited for may be off its
// core on a machine with fewer free cores than threads. It only ever rises,
// so a wait ended by raising every mark to DONE (an abort) stays ended.
//
// Sleepers sleep on a mutex and condition variable rather than on the
// atomic itself: a raise that finds no sleeper counted skips the lock, and a
// sleeper counts itself under the lock before it looks at the count, so one
// of the two always sees the other.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "physics/step/helper_thread.h"

namespace kinetra {

class alignas(64) ProgressMark {
public:
    static constexpr uint32_t DONE = UINT32_MAX;

    void Reset() { value_.store(0, std::memory_order_relaxed); }
    uint32_t Read() const { return value_.load(std::memory_order_acquire); }

    // Raises the count to `to` unless it is there already, and wakes the sleepers.
    void Raise(uint32_t to) {
        uint32_t now = value_.load(std::memory_order_relaxed);
        while (now < to && !value_.compare_exchange_weak(now, to, std::memory_order_seq_cst, std::memory_order_relaxed)) {
        }
        if (sleepers_.load(std::memory_order_seq_cst) > 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            wake_.notify_all();
        }
    }

    // Waits until the count reaches `count` or stop() holds (whoever makes it
    // hold raises every mark to DONE); returns the count last read.
    template <class Stop>
    uint32_t WaitFor(uint32_t count, Stop&& stop) const {
        uint32_t seen = Read();
        for (uint32_t tries = 0; seen < count && !stop(); ++tries) {
            if (!WaitTry(tries)) {
                std::unique_lock<std::mutex> lock(mutex_);
                sleepers_.fetch_add(1, std::memory_order_seq_cst);
                wake_.wait(lock, [&] {
                    seen = value_.load(std::memory_order_seq_cst);
                    return seen >= count || stop();
                });
                sleepers_.fetch_sub(1, std::memory_order_relaxed);
            }
            seen = Read();
        }
        return seen;
    }

private:
    std::atomic<uint32_t> value_{0};
    mutable std::atomic<uint32_t> sleepers_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
};

}  // namespace kinetra
