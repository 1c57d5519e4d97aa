#pragma once
// With the grid on, a big world's solver iterations may run on several
// threads: the grid's columns are cut into bands, and each band's masses take
// their turns on a thread of its own, in turn order (see SplitPlan). A turn
// waits for a turn of another band only where the two touch the same cells,
// so the outcome is the one of taking every turn in order. The bands work on
// the masses and cells themselves, and log their contacts in the step's log
// (see StepLog). So a split step runs only while no outside code can run and
// the step logs: no hook on the event id, no zone of a derived class or with
// a response of the caller's, and no event posted since the flush.
//
// A mass that moves two cells or more within an iteration (or more contacts
// than the log has room for) puts the masses and cells back as the step
// found them: the step then runs on one thread, and the split rests for a
// few steps.

#include <cstddef>
#include <cstdint>
#include <vector>

class TPhysics;

namespace kinetra {

class Relaxation;

struct SplitSettings {
    // Threads a step may use: 0 or less, one per usable core; 1, the calling
    // thread alone; more, at most that many.
    int threads = 0;
    int32_t minMasses = 2048;  // listed masses below which a step is not split
    // Rest from the split for a while when it does not pay, and give each
    // thread at least MASSES_PER_THREAD masses; off, it splits wherever it
    // can, on every thread it may use (for tests).
    bool rest = true;
};
// Listed masses per thread below which a step that rests uses fewer
// threads: a thread's share of the work must outweigh what a band costs
// whatever its size (planning from every turn, waking, the lines shared).
constexpr int32_t MASSES_PER_THREAD = 2048;
// Takes effect from the next step on, also one that would have rested.
void SetSplitSettings(const SplitSettings& settings);
SplitSettings GetSplitSettings();
// The threads a step may use under the settings: at least 1.
int SplitThreads();
// The threads for the parts of a step of this many listed masses that
// split into independent pieces (see ParallelFor): 1 while the split would
// not run (below minMasses, one thread, or resting as it did not pay).
int PieceThreads(size_t masses);

// What the split has done since the process began.
struct SplitCounts {
    int64_t iterations = 0;  // iterations run split
    int64_t retried = 0;     // steps run again on one thread
    // The bands' time on their turns, waits left out, and the turns they
    // took, over the split iterations: what a turn costs in the split.
    double bandSeconds = 0;
    int64_t bandTurns = 0;
};
SplitCounts GetSplitCounts();

// What the split's plan would allow on more threads than the machine has.
// For each band count asked: the work of one solver iteration (its turns
// timed one by one on one thread), and the longest chain of turns that must
// wait for one another in the plan for that many bands, each costed by its
// measured time. work / chain is the speed-up the plan allows.
struct SplitEstimate {
    int bands = 0;  // as placed: fewer than asked where the grid is too narrow, 1 where not worth splitting
    double work = 0, chain = 0;  // seconds
    double heaviest = 0;         // seconds: the most work a band has, waits left out
};
// The next step that could split runs its iterations in order on one thread
// instead, timing the first, and estimates the plans for these band counts.
void EstimateNextStep(const std::vector<int>& bandCounts);
// The estimates of the last step that made them.
std::vector<SplitEstimate> GetSplitEstimates();

// A block of grid cells: columns first .. last, rows top .. bottom.
struct CellRange {
    int16_t first, last, top, bottom;
};

// One mass's turn in a solver iteration with the grid on and no outside
// code: its bounds and zone contacts, its filing and its contacts with the
// masses around. False, having done only the bounds and zones, when it would
// be filed in a cell outside `room`.
using GridTurn = bool (*)(TPhysics& world, int32_t slot, CellRange room);

// Runs the step's solver iterations split where that pays, while the step
// logs: `snapshot` is the mass list's slots in list order, and `relaxation`
// holds the constraint list as read for the step. False, having changed
// nothing and with the log empty, when it did not run them.
bool RunSplitIterations(TPhysics& world, const std::vector<int32_t>& snapshot, const Relaxation& relaxation,
                        int iterations, GridTurn turn);

}  // namespace kinetra
