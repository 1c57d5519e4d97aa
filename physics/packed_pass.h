#pragma once
// The solver iterations of a world step (phase C of TPhysics::Update), run
// on packed copies of the masses when no outside code can run until they
// end. Then nothing but the iterations reads or moves a mass, so they may
// work on plain arrays in snapshot order and a grid of their own, and hand
// the outcome back at the end: positions, grid cells and events come out
// exactly as the step on the masses themselves leaves them.

#include <cstdint>
#include <vector>

class TConstraint;
class TPhysics;

namespace kinetra {

// Runs `iterations` solver iterations over the masses in the store slots
// `snapshot` (the mass list in list order) and `constraints` (the constraint
// list in list order), and posts their contacts. Only for when no hook is
// registered on the event id, no zone exists and no event has been posted
// since the flush. Returns false, having changed nothing, for a world it does
// not handle: a grid size outside 1 .. MAX_GRID, or (with the grid on) a
// listed mass that is not filed in a cell of the grid.
bool RunPackedIterations(TPhysics& world, const std::vector<int32_t>& snapshot,
                         const std::vector<TConstraint*>& constraints, int iterations);

// With the grid on, a big world's iterations may run on two threads: the
// masses filed left of a middle column take their turns on one, those right
// of it on the other, each side in turn order. A turn waits for a turn of the
// other side only where the two touch the same cells, so the outcome is the
// one of taking every turn in order. A mass that moves two cells or more
// within an iteration (or a mass with more partners, or more moves of cells,
// than the split has room for) makes the step run again on one thread, and
// the split rest for a few steps.
struct SplitSettings {
    // 1: never split; 2: split wherever it can; 0: split where it can when
    // there are two cores, and rest from it while it does not pay.
    int threads = 0;
    int32_t minMasses = 4096;   // listed masses below which a step is not split
};
// Takes effect from the next step on, also one that would have rested.
void SetSplitSettings(const SplitSettings& settings);
SplitSettings GetSplitSettings();

// What the split has done since the process began.
struct SplitCounts {
    int64_t iterations = 0;  // iterations run split
    int64_t retried = 0;     // steps run again on one thread
};
SplitCounts GetSplitCounts();

}  // namespace kinetra
