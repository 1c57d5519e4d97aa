#pragma once
// A count of the library's moves of masses outside the world step (placing,
// moving or re-filing a mass, or resolving a contact on request), so that the
// world's queries know when what they gathered about the masses' places is
// out of date. The step's own moves show in the grid's iteration count.

#include <atomic>
#include <cstdint>

namespace kinetra::query {

struct MassMoves {
    static inline std::atomic<uint64_t> count{0};

    // A plain load and store, not a locked add: it only has to change, and
    // zone contacts note it in the step's inner loop.
    static void Note() { count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    static uint64_t Count() { return count.load(std::memory_order_relaxed); }
};

}  // namespace kinetra::query
