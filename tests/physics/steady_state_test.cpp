// Once a scene has settled, a world step allocates nothing: the iteration
// snapshot, the event store and the pair index keep their storage, and the
// grid re-files masses through their own entries.

#include <cstdlib>
#include <new>

#include "bench/scenes.h"
#include "physics/step/split.h"
#include "physics_test.h"

// The sanitizers bring their own allocator; counting is for plain builds.
#if !defined(__SANITIZE_ADDRESS__)
#define KINETRA_COUNT_ALLOCATIONS 1

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// A counting replacement of the global allocator: memory from malloc goes
// back to free, which the compiler cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

class SteadyStateTest : public PhysicsTest {};

TEST_F(SteadyStateTest, SettledPileStepsWithoutAllocating) {
#if !KINETRA_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs the plain allocator";
#else
    struct Case {
        bool grid;
        int threads;  // split settings: 1 never, 2 always (the pile is small)
    };
    for (const Case c : {Case{true, 1}, Case{true, 2}, Case{false, 1}}) {
        kinetra::SetSplitSettings(kinetra::SplitSettings{c.threads, 0, false});
        scenes::CratePile pile = scenes::MakeCratePileWorld(150, c.grid);
        for (int step = 0; step < 400; ++step) TPhysics::Update();
        const kinetra::SplitCounts before = kinetra::GetSplitCounts();
        allocations = 0;
        counting = true;
        for (int step = 0; step < 100; ++step) TPhysics::Update();
        counting = false;
        EXPECT_EQ(allocations, 0) << "grid " << c.grid << ", threads " << c.threads;
        EXPECT_GT(TColEvent::eventQueue.Count(), 300u);
        if (c.threads == 2) {
            EXPECT_GT(kinetra::GetSplitCounts().iterations, before.iterations);
        }
    }
    kinetra::SetSplitSettings(TestSplitSettings());
#endif
}

}  // namespace
