#include "physics/query/mass_finder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/colevent.h"
#include "physics/query/mass_moves.h"
#include "physics/step/outside_code.h"

namespace kinetra::query {

namespace {

// How far from its cell, in cells, a mass may lie and still be searched
// through it; a query's walk reaches a little further, for rounding.
constexpr double SLACK = 0.5;
constexpr double WALK_SLACK = SLACK * 1.001;

}  // namespace

MassFinder::Stamp MassFinder::Now() {
    const TPhysics& w = *TPhysics::currentWorld;
    const TMassList* list = TPhysics::massList.get();
    Stamp s;
    s.world = &w;
    s.list = list;
    s.listStamp = list ? list->Stamp() : 0;
    // Every step flushes the event queue, also one of no solver iteration.
    s.flushes = TColEvent::pairIndex.Stamp();
    s.iteration = TGridCell::Iteration();
    s.outsideRuns = OutsideCode::runs;
    s.moves = MassMoves::Count();
    s.gridon = w.gridon;
    s.gridsize = w.gridsize;
    s.ratiox = w.ratiox;
    s.ratioy = w.ratioy;
    return s;
}

const MassFinder& MassFinder::Current() {
    static MassFinder finder;
    const Stamp now = Now();
    if (!(now == finder.stamp_)) finder.Rebuild(now);
    return finder;
}

void MassFinder::Rebuild(const Stamp& stamp) {
    stamp_ = stamp;
    const TPhysics& w = *TPhysics::currentWorld;
    const size_t slots = static_cast<size_t>(MassStore::Used());
    order_.assign(slots, std::numeric_limits<uint32_t>::max());
    inCell_.assign(slots, 0);
    loose_.clear();

    // A grid of odd numbers (bounds of no size, a negative ratio) is no help.
    const int cells = std::clamp(w.gridsize, 1, TPhysics::MAX_GRID);
    usesGrid_ = w.gridon != 0 && std::isfinite(w.ratiox) && std::isfinite(w.ratioy) && w.ratiox > 0 &&
                w.ratioy > 0;
    frame_ = GridFrame{0.0, 0.0, w.ratiox, w.ratioy, cells, cells};
    walkX_ = WALK_SLACK / w.ratiox;
    walkY_ = WALK_SLACK / w.ratioy;

    const TMassList* list = TPhysics::massList.get();
    if (!list) return;
    uint32_t place = 0;
    for (const TMass* m = list->First(); m; m = TMassList::Next(*m), ++place) {
        const auto slot = static_cast<size_t>(m->Slot());
        order_[slot] = place;
        if (!usesGrid_ || !InItsCell(w, m->Slot())) loose_.push_back(m->Slot());
        else inCell_[slot] = 1;
    }
}

bool MassFinder::InItsCell(const TPhysics& w, int32_t slot) const {
    const MassHot& hot = MassStore::Hot(slot);
    const MassCold& cold = MassStore::Cold(slot);
    const int gx = cold.gridx, gy = cold.gridy;
    if (gx < 0 || gy < 0 || gx >= frame_.columns || gy >= frame_.rows) return false;
    if (cold.cell != &w.shiftgrid[gx][gy]) return false;
    const double x = hot.posX, y = hot.posY, r = std::fabs(static_cast<double>(hot.radius));
    const double slackX = SLACK / w.ratiox, slackY = SLACK / w.ratioy;
    // False for NaN anywhere.
    return x - r >= frame_.ColumnLeft(gx) - slackX && x + r <= frame_.ColumnRight(gx) + slackX &&
           y - r >= frame_.RowTop(gy) - slackY && y + r <= frame_.RowBottom(gy) + slackY;
}

}  // namespace kinetra::query
