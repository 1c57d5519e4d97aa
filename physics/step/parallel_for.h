#pragma once
// Work of a step that splits into independent pieces (reading the
// constraints, moving the masses, queueing the contacts): the calling thread
// and helper threads take the next piece in turn until none is left, so a
// helper that is slow to start leaves its share to the others. Each piece
// is the same whoever takes it, so the outcome does not depend on the
// thread count.

#include <cstddef>
#include <type_traits>

namespace kinetra {

using PieceWork = void (*)(void* context, size_t begin, size_t end);

// Calls work(context, begin, end) for consecutive pieces of 0 .. count, of
// `piece` items each (the last one shorter), on up to `threads` threads;
// returns once every piece is done. The pieces are the same on one thread.
// Only the thread that steps calls this, while no split iteration runs;
// work must not run code of the caller's.
void ParallelFor(int threads, size_t count, size_t piece, PieceWork work, void* context);

// The same for any callable work(begin, end), which it does not copy.
template <class Work>
void ParallelFor(int threads, size_t count, size_t piece, Work&& work) {
    using Callable = std::remove_reference_t<Work>;
    ParallelFor(
        threads, count, piece,
        [](void* context, size_t begin, size_t end) { (*static_cast<Callable*>(context))(begin, end); },
        const_cast<void*>(static_cast<const void*>(&work)));
}

}  // namespace kinetra
