/*
 * Counts the usable processors afresh on each call, keeping no state.
 */
#include "platform/cpu.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace platform {

int UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread; a failed call falls through to the count below.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    const unsigned count = std::thread::hardware_concurrency();
    // The library gives 0 when it cannot tell.
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace platform
