#pragma once
// A count of the times the library hands control to outside code in the
// middle of a world step: a collision hook, or a zone response of the
// caller's. That code may change any mass, constraint, list or cell, so
// whatever the step keeps of them beyond such a point is read afresh.

#include <cstdint>

namespace kinetra {

struct OutsideCode {
    static inline uint64_t runs = 0;

    // Just before outside code runs.
    static void Runs() { ++runs; }
};

}  // namespace kinetra
