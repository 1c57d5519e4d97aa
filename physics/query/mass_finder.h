#pragma once
// Finds the active masses that may lie near a segment or a box: through the
// cells of the world's grid while the grid is on, else by walking the mass
// list.
//
// The grid files a mass where it was at its last filing, and a mass moves on
// after that (later turns of the step push it, the caller may place it), so
// a cell alone does not say where its masses are. The finder looks once at
// every mass, after every step or move of the library: a mass whose circle
// lies within half a cell of the cell it is filed in is searched through
// that cell, and any other (a stray) is tested wherever the query goes.
// Reading the grid changes nothing in it.

#include <cstdint>
#include <vector>

#include "physics/mass.h"
#include "physics/query/cell_band.h"
#include "physics/world.h"

namespace kinetra::query {

class MassFinder {
public:
    // The finder for the current world (which must exist), up to date.
    static const MassFinder& Current();

    // The place of the mass in slot s in the world's mass list.
    uint32_t Order(int32_t slot) const { return order_[static_cast<size_t>(slot)]; }

    // Calls visit(slot, t) for every active mass whose circle may meet the
    // segment, each once; t is a fraction of the segment before which the
    // mass's circle cannot be met, and visit returns false to stop. The
    // segment's coordinates must be finite.
    template <class Visit>
    void Along(const Segment& s, Visit&& visit) const {
        if (!VisitLoose(visit)) return;
        const TPhysics& w = *TPhysics::currentWorld;
        ForEachCellAlong(frame_, s, walkX_, walkY_, [&](int i, int j, double t) {
            return VisitCell(w.shiftgrid[i][j], t, visit);
        });
    }

    // Calls visit(slot, 0) for every active mass whose circle may meet the
    // box x0..x1, y0..y1, each once; visit returns false to stop.
    template <class Visit>
    void InBox(double x0, double y0, double x1, double y1, Visit&& visit) const {
        if (!VisitLoose(visit)) return;
        const TPhysics& w = *TPhysics::currentWorld;
        ForEachCellInBox(frame_, x0, y0, x1, y1, walkX_, walkY_,
                         [&](int i, int j) { return VisitCell(w.shiftgrid[i][j], 0.0, visit); });
    }

private:
    // What the finder was made from: when any of it changes, the masses may
    // have moved, come or gone.
    struct Stamp {
        const void* world = nullptr;
        const void* list = nullptr;
        uint64_t listStamp = 0, iteration = 0, outsideRuns = 0, moves = 0;
        uint32_t flushes = 0;
        int gridon = 0, gridsize = 0;
        float ratiox = 0, ratioy = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp Now();
    void Rebuild(const Stamp& stamp);
    // Whether the mass's circle lies within the slack of the cell it is filed in.
    bool InItsCell(const TPhysics& w, int32_t slot) const;

    // The strays, or every mass without the grid.
    template <class Visit>
    bool VisitLoose(Visit& visit) const {
        for (int32_t slot : loose_)
            if (!visit(slot, 0.0)) return false;
        return usesGrid_;
    }
    template <class Visit>
    bool VisitCell(const TGridCell& cell, double t, Visit& visit) const {
        const MassHot* const* entries = cell.Entries();
        for (size_t k = cell.Head(); k < cell.EntryCount(); ++k) {
            const MassHot* e = entries[k];
            if (e == TGridCell::Hole()) continue;
            const auto slot = static_cast<size_t>(e->slot);
            if (slot >= inCell_.size() || !inCell_[slot]) continue;
            if (!visit(e->slot, t)) return false;
        }
        return true;
    }

    Stamp stamp_;
    bool usesGrid_ = false;
    GridFrame frame_;
    double walkX_ = 0, walkY_ = 0;      // how far from its cell a mass searched through it may reach
    std::vector<uint32_t> order_;       // by slot: the place in the mass list
    std::vector<uint8_t> inCell_;       // by slot: searched through its cell
    std::vector<int32_t> loose_;        // searched wherever a query goes, in list order
};

}  // namespace kinetra::query
