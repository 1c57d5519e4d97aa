/*
 * Hands out runs of the entry pool to cells and files points in them. Two links must change
 * together: who_ leads from an entry to its point, cellOf_ and at_ from the point back to its
 * entry. Append fills a cell's run at the end and, when it is full, either closes its holes or
 * takes a longer run; Remove only blanks an entry. Reset comes before all else.
 */
#include "physics/scan_grid.h"

namespace kinetra {

namespace {

constexpr uint32_t LANES = PASS_LANES;

// With four lanes 5 becomes 8, while 8 stays 8 and 0 stays 0.
uint32_t RoundUpToLanes(uint32_t n) { return (n + LANES - 1) / LANES * LANES; }

}  // namespace

// at_ needs no clearing, as it is read only for points whose cellOf_ is not -1. The pool keeps its
// size and old contents; Take blanks each run it hands out.
void ScanGrid::Reset(int cells, int32_t points) {
    cells_.assign(static_cast<size_t>(cells), Cell{});
    used_ = 0;
    split_ = false;
    cellOf_.assign(static_cast<size_t>(points), -1);
    at_.resize(static_cast<size_t>(points));
}

// split_ is set last, since Take would otherwise draw on the shares. perSide has to be a multiple
// of the lanes, or side 1's runs would start inside a block that ScanRun reads whole.
void ScanGrid::Split(uint32_t perSide) {
    // The runs of the whole split are taken at once, the pool grown for them.
    const uint32_t begin = Take(2 * perSide, 0);
    shares_[0] = Share{begin, begin + perSide, false};
    shares_[1] = Share{begin + perSide, begin + 2 * perSide, false};
    split_ = true;
}

uint32_t ScanGrid::Take(uint32_t room, int side) {
    if (split_) {
        Share& share = shares_[side];
        if (share.end - share.next < room) {
            share.failed = true;
            return NO_RUN;
        }
        const uint32_t begin = share.next;  // all holes since Split took it
        share.next += room;
        return begin;
    }
    const uint32_t begin = used_;
    used_ += room;
    if (used_ > who_.size()) {
        // Growing by half at least keeps the pool from growing step after step.
        const size_t size = std::max<size_t>(used_, who_.size() + who_.size() / 2 + 1024);
        x_.resize(size);
        y_.resize(size);
        r_.resize(size);
        g_.resize(size);
        who_.resize(size);
    }
    std::fill(g_.begin() + begin, g_.begin() + used_, 0.0f);
    std::fill(who_.begin() + begin, who_.begin() + used_, -1);
    return begin;
}

void ScanGrid::Reserve(int c, uint32_t n) {
    Cell& cell = cells_[static_cast<size_t>(c)];
    // Holes count as used here because Append fills only at the end of the run.
    const uint32_t needed = (cell.end - cell.begin) + n;
    if (needed > cell.room) Move(cell, RoundUpToLanes(needed), 0);
}

void ScanGrid::MoveEntry(uint32_t from, uint32_t to) {
    const int32_t p = who_[from];
    x_[to] = x_[from];
    y_[to] = y_[from];
    r_[to] = r_[from];
    g_[to] = g_[from];
    who_[to] = p;
    at_[static_cast<size_t>(p)] = to;
}

// The cell changes only once Take has succeeded. The old run is not reused before Reset, and the
// reach stays valid because no point changes position.
bool ScanGrid::Move(Cell& cell, uint32_t room, int side) {
    const uint32_t begin = Take(room, side);
    if (begin == NO_RUN) return false;
    uint32_t to = begin;
    for (uint32_t k = cell.begin; k < cell.end; ++k) {
        if (who_[k] < 0) continue;
        MoveEntry(k, to);
        ++to;
    }
    cell.begin = cell.head = begin;
    cell.end = to;
    cell.room = room;
    return true;
}

void ScanGrid::Squeeze(Cell& cell) {
    uint32_t to = cell.begin;
    for (uint32_t k = cell.begin; k < cell.end; ++k) {
        if (who_[k] < 0) continue;
        if (to != k) MoveEntry(k, to);
        ++to;
    }
    // The tail still holds copies of moved entries. ScanRun tests whole blocks, even lanes past
    // end, so those lanes must have group 0 or a point would be met twice.
    for (uint32_t k = to; k < cell.end; ++k) {
        g_[k] = 0.0f;
        who_[k] = -1;
    }
    cell.end = to;
    cell.head = cell.begin;
}

void ScanGrid::Append(int c, int32_t p, float x, float y, float radius, float group, int side) {
    Cell& cell = cells_[static_cast<size_t>(c)];
    const uint32_t size = cell.end - cell.begin;
    // Of 8 entries, 2 holes are enough to squeeze; with 1 the cell moves to a run of 16. An empty
    // cell without room takes the second path. p must be in no cell, as its old entry is not
    // blanked here.
    if (size == cell.room) {
        // Squeezing once a quarter are holes keeps appending constant time
        // on average; otherwise the cell moves to a run twice as long.
        if (cell.live < size && 4 * (size - cell.live) >= size)
            Squeeze(cell);
        else if (!Move(cell, std::max(2 * cell.room, 2 * LANES), side))
            return;
    }
    const uint32_t at = cell.end++;
    x_[at] = x;
    y_[at] = y;
    r_[at] = radius;
    g_[at] = group;
    who_[at] = p;
    ++cell.live;
    cellOf_[static_cast<size_t>(p)] = c;
    at_[static_cast<size_t>(p)] = at;
    cell.reach.Add(x, y, radius);
}

void ScanGrid::Remove(int32_t p) {
    const int32_t c = cellOf_[static_cast<size_t>(p)];
    if (c < 0) return;
    Cell& cell = cells_[static_cast<size_t>(c)];
    const uint32_t at = at_[static_cast<size_t>(p)];
    g_[at] = 0.0f;
    who_[at] = -1;
    cellOf_[static_cast<size_t>(p)] = -1;
    if (at == cell.head)
        while (cell.head < cell.end && who_[cell.head] < 0) ++cell.head;
    // The reach only grows while points are added or moved, so an emptied cell is a cheap moment
    // to shrink it.
    if (--cell.live == 0) {  // nothing but holes left: start the run afresh
        cell.end = cell.head = cell.begin;
        cell.reach.Clear();
    }
}

}  // namespace kinetra
