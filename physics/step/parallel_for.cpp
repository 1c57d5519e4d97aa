/*
 * Splits a range into pieces that the calling thread and its helpers claim from one shared atomic
 * counter until it passes the count.
 */
#include "physics/step/parallel_for.h"

#include <algorithm>
#include <atomic>

#include "physics/step/helper_thread.h"

namespace kinetra {

namespace {

struct Job {
    PieceWork work = nullptr;
    void* context = nullptr;
    size_t count = 0, piece = 1;
    // On a cache line of its own, so that claims do not slow reads of the fields above.
    alignas(64) std::atomic<size_t> next{0};

    void TakePieces() {
        for (;;) {
            const size_t begin = next.fetch_add(piece, std::memory_order_relaxed);
            if (begin >= count) return;
            work(context, begin, std::min(begin + piece, count));
        }
    }
};

Job job;
// Start keeps only the address of its task, so this one lives as long as the process.
const std::function<void()> takePieces = [] { job.TakePieces(); };

}  // namespace

void ParallelFor(int threads, size_t count, size_t piece, PieceWork work, void* context) {
    piece = std::max<size_t>(piece, 1);
    const size_t pieces = (count + piece - 1) / piece;
    // The caller works too: 5000 items in pieces of 2048 make 3 pieces, so at most 2 helpers.
    const auto helpers = static_cast<int>(
        std::min({static_cast<size_t>(std::max(threads, 1) - 1), pieces > 0 ? pieces - 1 : 0,
                  static_cast<size_t>(HelperThread::MAX_HELPERS)}));
    job.work = work;
    job.context = context;
    job.count = count;
    job.piece = piece;
    // Relaxed is enough, as Start's release publishes the whole job to the helper.
    job.next.store(0, std::memory_order_relaxed);
    int started = 0;
    while (started < helpers && HelperThread::Get(started)) HelperThread::Get(started++)->Start(takePieces);
    job.TakePieces();
    // No piece is left to claim here, but helpers may still be running theirs, which use context.
    for (int k = 0; k < started; ++k) HelperThread::Get(k)->Wait();
}

}  // namespace kinetra
