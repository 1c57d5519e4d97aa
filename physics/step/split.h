#pragma once
// With the grid on, a big world's solver iterations may run on two threads:
// the masses filed left of a middle column take their turns on one, those
// right of it on the other, each side in turn order. A turn waits for a turn
// of the other side only where the two touch the same cells, so the outcome
// is the one of taking every turn in order. The sides work on the masses and
// cells themselves, and log their contacts in the step's log (see StepLog).
// So a split step runs only while no outside code can run and the step logs:
// no hook on the event id, no zone, and no event posted since the flush.
//
// A mass that moves two cells or more within an iteration (or more contacts
// than the log has room for) puts the masses and cells back as the step
// found them: the step then runs on one thread, and the split rests for a
// few steps.

#include <cstdint>
#include <vector>

class TPhysics;

namespace kinetra {

class Relaxation;

struct SplitSettings {
    // 1: never split; 2: split wherever it can; 0: split where it can when
    // there are two cores, and rest from it while it does not pay.
    int threads = 0;
    int32_t minMasses = 4096;  // listed masses below which a step is not split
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

// A block of grid cells: columns first .. last, rows top .. bottom.
struct CellRange {
    int16_t first, last, top, bottom;
};

// One mass's turn in a solver iteration with the grid on and no outside
// code: its bounds contacts, its filing and its contacts with the masses
// around. False, having done only the bounds, when it would be filed in a
// cell outside `room`.
using GridTurn = bool (*)(TPhysics& world, int32_t slot, CellRange room);

// Runs the step's solver iterations split where that pays, while the step
// logs: `snapshot` is the mass list's slots in list order, and `relaxation`
// holds the constraint list as read for the step. False, having changed
// nothing and with the log empty, when it did not run them.
bool RunSplitIterations(TPhysics& world, const std::vector<int32_t>& snapshot, const Relaxation& relaxation,
                        int iterations, GridTurn turn);

}  // namespace kinetra
