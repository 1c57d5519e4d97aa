#pragma once
// One mass's turn in a solver iteration: its contacts with the world's
// bounds, with the zones, and its mass-mass pass through the grid or
// through the masses after it in turn order.

#include <cstdint>
#include <vector>

#include "physics/mass.h"
#include "physics/step/split.h"
#include "physics/world.h"

namespace kinetra {

// TMass::AddToGrid for a slot: the quick re-filing when the mass is filed
// already, the full one (which takes the cell's reference) otherwise.
inline void Refile(TPhysics& world, int32_t slot) {
    MassCold& cold = MassStore::Cold(slot);
    if (cold.cell)
        FileInGrid(world, slot);
    else
        cold.owner->AddToGrid();
}

// The mass's contacts with the world's bounds.
void BoundsContacts(TPhysics& w, int32_t slot);
// The zones listed when the mass's zone pass begins, each if it is still
// listed when its turn comes: a response may free or add zones.
void ZoneContacts(int32_t slot);
// With the grid on: files the mass afresh, then meets the masses filed in
// the nine cells around it.
void GridPass(TPhysics& w, int32_t slot);
// A turn of a split step (see RunSplitIterations), where no outside code runs.
bool SplitTurn(TPhysics& w, int32_t slot, CellRange room);
// With the grid off: meets the masses after turn j in the snapshot.
void PairPass(const std::vector<int32_t>& snapshot, size_t j);

}  // namespace kinetra
