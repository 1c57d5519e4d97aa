#pragma once
// A count that one thread raises and others wait for: busily for a moment,
// then asleep until it is raised, as the thread waited for may be off its
// core on a machine with fewer free cores than threads. It only ever rises,
// so a wait ended by raising every mark to DONE (an abort) stays ended.

#include <atomic>
#include <cstdint>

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
        // A sleeper counts itself before it reads the count for the last
        // time, and the count is raised before the sleepers are read: one of
        // the two sees the other.
        if (sleepers_.load(std::memory_order_seq_cst) > 0) value_.notify_all();
    }

    // Waits until the count reaches `count` or stop() holds (whoever makes it
    // hold raises every mark to DONE); returns the count last read.
    template <class Stop>
    uint32_t WaitFor(uint32_t count, Stop&& stop) const {
        uint32_t seen = Read();
        for (uint32_t tries = 0; seen < count && !stop(); ++tries) {
            if (!WaitTry(tries)) {
                sleepers_.fetch_add(1, std::memory_order_seq_cst);
                seen = value_.load(std::memory_order_seq_cst);
                if (seen < count && !stop()) value_.wait(seen, std::memory_order_acquire);
                sleepers_.fetch_sub(1, std::memory_order_release);
            }
            seen = Read();
        }
        return seen;
    }

private:
    std::atomic<uint32_t> value_{0};
    mutable std::atomic<uint32_t> sleepers_{0};
};

}  // namespace kinetra
