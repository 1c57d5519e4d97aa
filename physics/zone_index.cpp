#include "physics/zone_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/quadtree.h"
#include "physics/zone.h"

namespace {

// Coordinates (of the area, the zone's position and the mass) up to this
// size keep every squared distance far below the walk's starting 1.0e38, so
// the walk's answer is simply the first smallest distance.
constexpr double COORD_LIMIT = 1.0e12;
// Bound on how far a distance computed in floats can be from the true one,
// per unit of the largest coordinate involved: 64 float epsilons, some three
// times the worst case of the projection, the clamping and the sums.
constexpr double ROUNDING_PER_UNIT = 0x1p-18;
// Relative rounding of the squared distance itself.
constexpr double SQUARE_ROUNDING = 1.0e-6;

// Net passes of the boundary between quadrant `from` and the next one round
// (1 | 2 or 2 | 3) when the walk steps d quarter turns from quadrant q.
int NetPasses(int q, int d, int from) {
    int passes = 0;
    for (; d > 0; --d) {
        if (q == from) ++passes;
        q = q == 4 ? 1 : q + 1;
    }
    for (; d < 0; ++d) {
        q = q == 1 ? 4 : q - 1;
        if (q == from) --passes;
    }
    return passes;
}

}  // namespace

int TZoneIndex::CellX(double x) const {
    const double c = std::floor((x - x0_) * inv_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(nx_ - 1)));
}

int TZoneIndex::CellY(double y) const {
    const double c = std::floor((y - y0_) * inv_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(ny_ - 1)));
}

std::shared_ptr<const TZoneIndex> TZoneIndex::Build(const std::vector<float>& area, int style) {
    if (style < TZone::LINE || style > TZone::HOLE) return nullptr;
    const size_t n = area.size() / 2;
    if (n < 2) return nullptr;
    const bool closed = style != TZone::LINE;
    const size_t m = closed ? n : n - 1;
    if (m < MIN_SEGMENTS || m > (std::numeric_limits<uint32_t>::max() >> 5)) return nullptr;

    double minX = area[0], maxX = area[0], minY = area[1], maxY = area[1], maxAbs = 0;
    for (size_t i = 0; i < 2 * n; ++i) {
        const double v = area[i];
        if (!(std::fabs(v) <= COORD_LIMIT)) return nullptr;
        maxAbs = std::max(maxAbs, std::fabs(v));
    }
    for (size_t i = 1; i < n; ++i) {
        minX = std::min(minX, static_cast<double>(area[2 * i]));
        maxX = std::max(maxX, static_cast<double>(area[2 * i]));
        minY = std::min(minY, static_cast<double>(area[2 * i + 1]));
        maxY = std::max(maxY, static_cast<double>(area[2 * i + 1]));
    }
    const double W = maxX - minX;
    const double H = maxY - minY;
    if (W == 0 && H == 0) return nullptr;

    std::shared_ptr<TZoneIndex> index(new TZoneIndex);
    TZoneIndex& ix = *index;
    ix.style_ = style;
    ix.closed_ = closed;
    ix.vertices_ = n;
    ix.segments_ = m;
    ix.maxAbs_ = maxAbs;
    ix.x0_ = minX;
    ix.y0_ = minY;
    ix.x1_ = maxX;
    ix.y1_ = maxY;

    // Cells about as wide as an average edge, at most 4096 a side and about
    // four per edge in all, so that a cell holds a few edges.
    double total = 0;
    for (size_t k = 0; k < m; ++k) {
        size_t a, b;
        ix.Ends(k, a, b);
        total += std::hypot(static_cast<double>(area[2 * b]) - area[2 * a],
                            static_cast<double>(area[2 * b + 1]) - area[2 * a + 1]);
    }
    double cell = std::max({total / static_cast<double>(m), std::max(W, H) / 4096.0, 1.0e-30});
    const double budget = 4.0 * static_cast<double>(m) + 64.0;
    for (;;) {
        const double nx = std::floor(W / cell) + 1;
        const double ny = std::floor(H / cell) + 1;
        if (nx * ny <= budget) {
            ix.nx_ = static_cast<int>(nx);
            ix.ny_ = static_cast<int>(ny);
            break;
        }
        cell *= 1.25;
    }
    ix.cell_ = cell;
    ix.inv_ = 1.0 / cell;

    // Each edge goes into every cell of its extent, grown by a little so that
    // an edge along a cell border is in the cells on both sides.
    const double grow = cell * 1.0e-3;
    struct Span {
        int i0, i1, j0, j1;
    };
    std::vector<Span> spans(m);
    uint64_t cellEntries = 0;
    for (size_t k = 0; k < m; ++k) {
        size_t a, b;
        ix.Ends(k, a, b);
        const double ax = area[2 * a], ay = area[2 * a + 1];
        const double bx = area[2 * b], by = area[2 * b + 1];
        Span& s = spans[k];
        s.i0 = ix.CellX(std::min(ax, bx) - grow);
        s.i1 = ix.CellX(std::max(ax, bx) + grow);
        s.j0 = ix.CellY(std::min(ay, by) - grow);
        s.j1 = ix.CellY(std::max(ay, by) + grow);
        cellEntries += static_cast<uint64_t>(s.i1 - s.i0 + 1) * static_cast<uint64_t>(s.j1 - s.j0 + 1);
    }
    // Long edges across the whole shape would make the cells no better than
    // the walk.
    if (cellEntries > 16 * static_cast<uint64_t>(m) + 1024) return nullptr;

    auto fill = [&](Lists& lists, size_t entries, auto&& each) {
        lists.start.assign(entries + 1, 0);
        for (size_t k = 0; k < m; ++k) each(k, [&](size_t e) { ++lists.start[e + 1]; });
        for (size_t e = 0; e < entries; ++e) lists.start[e + 1] += lists.start[e];
        lists.items.resize(lists.start[entries]);
        std::vector<uint32_t> at(lists.start.begin(), lists.start.end() - 1);
        for (size_t k = 0; k < m; ++k) each(k, [&](size_t e) { lists.items[at[e]++] = static_cast<uint32_t>(k); });
    };
    const size_t nx = static_cast<size_t>(ix.nx_);
    fill(ix.cells_, nx * static_cast<size_t>(ix.ny_), [&](size_t k, auto&& put) {
        const Span& s = spans[k];
        for (int j = s.j0; j <= s.j1; ++j)
            for (int i = s.i0; i <= s.i1; ++i) put(static_cast<size_t>(j) * nx + static_cast<size_t>(i));
    });
    if (style == TZone::FILL || style == TZone::HOLE) {
        fill(ix.rows_, static_cast<size_t>(ix.ny_), [&](size_t k, auto&& put) {
            for (int j = spans[k].j0; j <= spans[k].j1; ++j) put(static_cast<size_t>(j));
        });
        fill(ix.cols_, nx, [&](size_t k, auto&& put) {
            for (int i = spans[k].i0; i <= spans[k].i1; ++i) put(static_cast<size_t>(i));
        });
        ix.rowLo_.resize(m);
        ix.colLo_.resize(m);
        for (size_t k = 0; k < m; ++k) {
            ix.rowLo_[k] = static_cast<uint32_t>(spans[k].j0);
            ix.colLo_[k] = static_cast<uint32_t>(spans[k].i0);
        }
    }
    return index;
}

bool TZoneIndex::Vouches(const TZone& zone, float mx, float my) const {
    // NaN fails every test here.
    return std::fabs(mx) <= COORD_LIMIT && std::fabs(my) <= COORD_LIMIT && std::fabs(zone.offsetX) <= COORD_LIMIT &&
           std::fabs(zone.offsetY) <= COORD_LIMIT && zone.area.size() == 2 * vertices_;
}

bool TZoneIndex::Covers(const TZone& zone) const { return zone.area.size() == 2 * vertices_; }

double TZoneIndex::ReachOfRounding(const TZone& zone, float mx, float my) const {
    return (maxAbs_ + std::max(std::fabs(zone.offsetX), std::fabs(zone.offsetY)) +
            std::max(std::fabs(mx), std::fabs(my))) *
           ROUNDING_PER_UNIT;
}

bool TZoneIndex::FarOutside(const TZone& zone, float mx, float my, float r) const {
    if (!Vouches(zone, mx, my) || !(r >= 0.0f && r <= COORD_LIMIT)) return false;
    const double px = static_cast<double>(mx) - zone.offsetX;
    const double py = static_cast<double>(my) - zone.offsetY;
    const double gap = std::max({x0_ - px, px - x1_, y0_ - py, py - y1_});
    // Every point of the boundary is at least `gap` away, and the walk's
    // float distances stray from the true ones by less than the rounding
    // reach (and the square and its root by a tiny fraction). A centre that
    // far outside the box is outside the polygon, whose winding test then
    // only ever compares it with points on one side.
    const double R = r;
    return gap > R + 2.0 * ReachOfRounding(zone, mx, my) + (R + gap) * 1.0e-5 + 1.0e-3;
}

TZoneIndex::Local TZoneIndex::LocalOf(const TZone& zone, float mx, float my) const {
    // The margin covers how far the float world coordinates of the walk may
    // stray from the query point.
    return {zone.offsetX, zone.offsetY, zone.area.data(), static_cast<double>(mx) - zone.offsetX,
            static_cast<double>(my) - zone.offsetY, ReachOfRounding(zone, mx, my)};
}

bool TZoneIndex::Closest(const TZone& zone, float mx, float my, float& cx, float& cy, float& best,
                         int& winding) const {
    if (!Vouches(zone, mx, my)) return false;
    const Local local = LocalOf(zone, mx, my);

    best = 1.0e38f;
    cx = 0.0f;
    cy = 0.0f;
    size_t bestK = std::numeric_limits<size_t>::max();
    auto visit = [&](int i, int j) {
        const size_t e = static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
        for (uint32_t s = cells_.start[e]; s < cells_.start[e + 1]; ++s) {
            const size_t k = cells_.items[s];
            size_t a, b;
            Ends(k, a, b);
            float qx, qy;
            const float* xy = local.xy;
            const float d2 = ClosestOnSegment(xy[2 * a] + local.offX, xy[2 * a + 1] + local.offY, xy[2 * b] + local.offX,
                                              xy[2 * b + 1] + local.offY, mx, my, qx, qy);
            if (d2 < best || (d2 == best && k < bestK)) {
                best = d2;
                bestK = k;
                cx = qx;
                cy = qy;
            }
        }
    };

    // Square rings of cells around the query's cell, until every cell left
    // is farther than the best edge found.
    const int ci = CellX(local.px);
    const int cj = CellY(local.py);
    for (int r = 0;; ++r) {
        const int i0 = ci - r, i1 = ci + r, j0 = cj - r, j1 = cj + r;
        for (int j = std::max(j0, 0); j <= std::min(j1, ny_ - 1); ++j) {
            if (j == j0 || j == j1) {
                for (int i = std::max(i0, 0); i <= std::min(i1, nx_ - 1); ++i) visit(i, j);
            } else {
                if (i0 >= 0) visit(i0, j);
                if (i1 < nx_) visit(i1, j);
            }
        }
        const bool moreLeft = i0 > 0, moreRight = i1 < nx_ - 1;
        const bool moreUp = j0 > 0, moreDown = j1 < ny_ - 1;
        if (!(moreLeft || moreRight || moreUp || moreDown)) break;
        if (bestK == std::numeric_limits<size_t>::max()) continue;
        double unseen = std::numeric_limits<double>::infinity();
        if (moreLeft) unseen = std::min(unseen, local.px - (x0_ + i0 * cell_));
        if (moreRight) unseen = std::min(unseen, x0_ + (i1 + 1) * cell_ - local.px);
        if (moreUp) unseen = std::min(unseen, local.py - (y0_ + j0 * cell_));
        if (moreDown) unseen = std::min(unseen, y0_ + (j1 + 1) * cell_ - local.py);
        const double sure = unseen - local.reachOfRounding;
        if (sure > 0 && sure * sure * (1.0 - SQUARE_ROUNDING) > static_cast<double>(best)) break;
    }

    Winding(zone, mx, my, winding);
    return true;
}

bool TZoneIndex::Winding(const TZone& zone, float mx, float my, int& winding) const {
    if (!Vouches(zone, mx, my)) return false;
    winding = 0;
    if (style_ != TZone::FILL && style_ != TZone::HOLE) return true;
    const Local local = LocalOf(zone, mx, my);
    // Passes of the half-line right of the centre (quadrants 2 | 3) by the
    // edges of the rows through it, or of the half-line above it (1 | 2) by
    // the edges of the columns through it: whichever has fewer edges.
    const int r0 = CellY(local.py - local.reachOfRounding), r1 = CellY(local.py + local.reachOfRounding);
    const int c0 = CellX(local.px - local.reachOfRounding), c1 = CellX(local.px + local.reachOfRounding);
    size_t inRows = 0, inCols = 0;
    for (int r = r0; r <= r1; ++r) inRows += rows_.Size(static_cast<size_t>(r));
    for (int c = c0; c <= c1; ++c) inCols += cols_.Size(static_cast<size_t>(c));
    const bool byRows = inRows <= inCols;
    const Lists& lists = byRows ? rows_ : cols_;
    const std::vector<uint32_t>& firstOf = byRows ? rowLo_ : colLo_;
    const int from = byRows ? 2 : 1;
    const int e0 = byRows ? r0 : c0, e1 = byRows ? r1 : c1;
    int passes = 0;
    for (int e = e0; e <= e1; ++e) {
        for (uint32_t s = lists.start[static_cast<size_t>(e)]; s < lists.start[static_cast<size_t>(e) + 1]; ++s) {
            const size_t k = lists.items[s];
            if (e != e0 && firstOf[k] != static_cast<uint32_t>(e)) continue;  // counted in an earlier one
            size_t a, b;
            Ends(k, a, b);
            const float xPrev = local.xy[2 * a] + local.offX, yPrev = local.xy[2 * a + 1] + local.offY;
            const float xi = local.xy[2 * b] + local.offX, yi = local.xy[2 * b + 1] + local.offY;
            const int qPrev = TQuadTree::Quadrant(xPrev, yPrev, mx, my);
            const int q = TQuadTree::Quadrant(xi, yi, mx, my);
            passes += NetPasses(qPrev, TQuadTree::WindingStep(xPrev, yPrev, qPrev, xi, yi, q, mx, my), from);
        }
    }
    winding = 4 * passes;
    return true;
}
