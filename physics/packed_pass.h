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

}  // namespace kinetra
