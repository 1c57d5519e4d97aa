/*
 * Copies mass positions and grid cell contents into flat arrays and writes them back on demand.
 * Take must run before PutBack, with the same size, because both walk the cells in the same order
 * and PutBack finds each cell's slots by that order alone. Radius, mass, friction and the frozen
 * flag are not kept, so changes to them survive a PutBack.
 */
#pragma once
// The masses' places and the grid's cells as a step found them, for a split
// step to start again from when it fails.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "physics/mass.h"
#include "physics/step/mass_store.h"
#include "physics/world.h"

namespace kinetra {

class SavedPlaces {
public:
    void Take(TPhysics& world, int size) {
        const auto used = static_cast<size_t>(MassStore::Used());
        masses_.resize(used);
        // Released slots below Used() are copied too: their records stay allocated, and Acquire
        // resets them before reuse.
        for (size_t s = 0; s < used; ++s) {
            const MassHot& hot = MassStore::Hot(static_cast<int32_t>(s));
            const MassCold& cold = MassStore::Cold(static_cast<int32_t>(s));
            masses_[s] = Place{hot.posX, hot.posY, cold.oldPosX, cold.oldPosY, cold.gridx, cold.gridy};
        }
        // Clearing keeps the capacity, so a repeated Take can reuse the memory.
        cellSlots_.clear();
        cellEnds_.clear();
        for (int gx = 0; gx < size; ++gx) {
            for (int gy = 0; gy < size; ++gy) {
                world.shiftgrid[gx][gy].ForEachSlot([&](int32_t slot) { cellSlots_.push_back(slot); });
                // Cells holding 2, 0 and 3 slots give ends 2, 2, 5; PutBack then cuts the ranges
                // 0-2, 2-2 (empty) and 2-5.
                cellEnds_.push_back(cellSlots_.size());
            }
        }
    }
    void PutBack(TPhysics& world, int size) const {
        for (size_t s = 0; s < masses_.size(); ++s) {
            MassHot& hot = MassStore::Hot(static_cast<int32_t>(s));
            MassCold& cold = MassStore::Cold(static_cast<int32_t>(s));
            const Place& p = masses_[s];
            hot.posX = p.x;
            hot.posY = p.y;
            cold.oldPosX = p.oldX;
            cold.oldPosY = p.oldY;
            cold.gridx = p.gridx;
            cold.gridy = p.gridy;
        }
        size_t from = 0;
        size_t cell = 0;
        for (int gx = 0; gx < size; ++gx) {
            for (int gy = 0; gy < size; ++gy) {
                const size_t to = cellEnds_[cell++];
                world.shiftgrid[gx][gy].Refill(std::span<const int32_t>(cellSlots_.data() + from, to - from));
                from = to;
            }
        }
    }

private:
    struct Place {
        float x, y, oldX, oldY;
        int32_t gridx, gridy;
    };
    std::vector<Place> masses_;  // by slot
    std::vector<int32_t> cellSlots_;
    std::vector<size_t> cellEnds_;  // cells column by column
};

}  // namespace kinetra
