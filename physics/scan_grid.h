#pragma once
// The world's grid as the packed pass keeps it: each cell lists its points in
// order of filing, and beside every entry a copy of what the pair filter
// reads (x, y, radius, group), column by column, so that scanning a cell
// reads four small arrays in sequence and tests four entries at a time.
//
// A point that leaves its cell leaves a hole (group 0, which no filter
// passes) and keeps the order of the others; the holes are squeezed out
// when a full cell needs room and by Compact. All cells share one pool of
// entries, each cell a run of it whose length is a multiple of the lanes,
// so that a scan never reads past its cell.
//
// The grid may be split into two sides worked on by two threads at once,
// each side in cells of its own: then each side takes the runs of cells that
// outgrow theirs from a share of the pool of its own, fixed in advance, so
// that the pool never grows meanwhile.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/pass_mask.h"
#include "physics/reach_box.h"

namespace kinetra {

class ScanGrid {
public:
    // Empties the grid and makes it cells 0 .. cells - 1 for points 0 .. points - 1.
    void Reset(int cells, int32_t points);
    // Gives cell c room for n entries beyond what it holds.
    void Reserve(int c, uint32_t n);
    // Appends point p at the end of cell c with the numbers the filter reads.
    // Split, a side whose share of the pool runs out fails: p is then left
    // in no cell, and the grid is no longer of use.
    void Append(int c, int32_t p, float x, float y, float radius, float group, int side = 0);
    // Gives each of the two sides a share of `perSide` entries, until Join.
    void Split(uint32_t perSide);
    void Join() { split_ = false; }
    bool Failed(int side) const { return shares_[side].failed; }
    // Takes p out of its cell, leaving a hole; nothing when it is in none.
    void Remove(int32_t p);
    // Copies p's position again after it moved.
    void Sync(int32_t p, float x, float y) {
        const int32_t c = cellOf_[static_cast<size_t>(p)];
        if (c < 0) return;
        const uint32_t at = at_[static_cast<size_t>(p)];
        x_[at] = x;
        y_[at] = y;
        cells_[static_cast<size_t>(c)].reach.Add(x, y, r_[at]);
    }
    // Squeezes out every hole of cells first .. end - 1, keeping the order,
    // and copies every position there again: position(p, x, y) gives point p's.
    template <class Position>
    void Compact(int first, int end, Position&& position) {
        for (int c = first; c < end; ++c) {
            Cell& cell = cells_[static_cast<size_t>(c)];
            if (cell.end != cell.begin + cell.live) Squeeze(cell);
            cell.reach.Clear();
            for (uint32_t k = cell.begin; k < cell.end; ++k) {
                position(who_[k], x_[k], y_[k]);
                cell.reach.Add(x_[k], y_[k], r_[k]);
            }
        }
    }

    int Cells() const { return static_cast<int>(cells_.size()); }
    // The cell of p, or -1.
    int32_t CellOf(int32_t p) const { return cellOf_[static_cast<size_t>(p)]; }
    // Calls visit(p) for every point of cell c, in order.
    template <class Visit>
    void ForEach(int c, Visit&& visit) const {
        const Cell& cell = cells_[static_cast<size_t>(c)];
        for (uint32_t k = cell.begin; k < cell.end; ++k)
            if (who_[k] >= 0) visit(who_[k]);
    }

    // Calls contact(p) for every point p of cell c that passes PassMask
    // against `group` and the circle of radius r at (x, y), in cell order:
    // every point that may overlap the circle. x and y are read again after each contact, as
    // are the entries, which contact keeps up to date through Sync.
    template <class Contact>
    void Scan(int c, const float& x, const float& y, float r, float group, Contact&& contact) const {
        const Cell& cell = cells_[static_cast<size_t>(c)];
        if (cell.reach.MayReach(x, y, r)) ScanRun(cell.head, cell.end, x, y, r, group, contact);
    }
    // The same for the entries of cell c from entry `first` on (counted from
    // the cell's first entry, holes included), without looking at the reach.
    template <class Contact>
    void ScanFrom(int c, uint32_t first, const float& x, const float& y, float r, float group,
                  Contact&& contact) const {
        const Cell& cell = cells_[static_cast<size_t>(c)];
        ScanRun(cell.begin + first, cell.end, x, y, r, group, contact);
    }

private:
    struct Cell {
        uint32_t begin = 0;  // the cell's run of the pool: [begin, begin + room)
        uint32_t end = 0;    // entries in use, holes included, end at most begin + room
        // Every entry before this one is a hole. Masses mostly leave their
        // cell from the front (each takes its turn in the order they were
        // filed) and come back at the end, so most holes are passed over.
        uint32_t head = 0;
        uint32_t room = 0;
        uint32_t live = 0;   // entries that are not holes
        // Every entry's circle box lies in it since the last Compact.
        ReachBox reach;
    };

    template <class Contact>
    void ScanRun(uint32_t from, const uint32_t& end, const float& x, const float& y, float r, float group,
                 Contact& contact) const {
        unsigned first = ~0u << (from % PASS_LANES);  // the lanes of the first block from `from` on
        PassProbe probe(x, y, r, group);
        // A contact changes entries but never moves the pool: the arrays
        // stay where they are for the whole scan.
        const float* xs = x_.data();
        const float* ys = y_.data();
        const float* rs = r_.data();
        const float* gs = g_.data();
        const int32_t* whos = who_.data();
        for (uint32_t base = from - from % PASS_LANES; base < end; base += PASS_LANES, first = ~0u) {
            auto pass = [&] { return PassMask(xs + base, ys + base, rs + base, gs + base, probe) & first; };
            for (unsigned mask = pass(); mask != 0;) {
                const int lane = __builtin_ctz(mask);
                contact(whos[base + static_cast<uint32_t>(lane)]);
                // The contact moved the circle and the entry: test the lanes
                // after this one again.
                probe = PassProbe(x, y, r, group);
                mask = pass() & (~0u << (lane + 1));
            }
        }
    }

    static constexpr uint32_t NO_RUN = UINT32_MAX;
    // A fresh run of `room` entries, all holes: at the end of the pool, or
    // from the side's share when split (NO_RUN when it has no more).
    uint32_t Take(uint32_t room, int side);
    // Closes the holes of cell c, keeping the order.
    void Squeeze(Cell& cell);
    // Moves cell c to a fresh run with room for at least `room` entries;
    // false, leaving it as it was, when there is none.
    bool Move(Cell& cell, uint32_t room, int side);
    // Copies the entry at `from` (not a hole) to `to` and repoints its mass.
    void MoveEntry(uint32_t from, uint32_t to);

    std::vector<Cell> cells_;
    // The pool, column by column; who_ names the point of an entry, -1 a hole.
    std::vector<float> x_, y_, r_, g_;
    std::vector<int32_t> who_;
    uint32_t used_ = 0;  // pool entries handed out to cells
    struct alignas(64) Share {  // each on a line of its own, as each side moves its own
        uint32_t next = 0, end = 0;  // the entries still to hand out
        bool failed = false;
    };
    Share shares_[2];
    bool split_ = false;
    // Where each point is filed: its cell (or -1) and its entry in the pool.
    std::vector<int32_t> cellOf_;
    std::vector<uint32_t> at_;
};

}  // namespace kinetra
