#pragma once
// TZoneIndex: a uniform grid over one zone's edges that lets zone collision
// find the closest boundary point and the winding sum by looking at the edges
// near the mass instead of walking all of them.
//
// Exactness. Every candidate edge is evaluated with the same float
// expressions as the full walk (ClosestOnSegment, TQuadTree::WindingStep), so
// an edge gives the same value either way. The search keeps the smallest
// squared distance and, among equal ones, the edge the walk would meet first;
// it stops only when every edge not yet looked at is provably farther away,
// with a margin that covers float rounding of the coordinates. So it returns
// the walk's point, bit for bit.
//
// The winding sum of the walk counts quarter turns around the centre and is
// always 4 times the net number of times the polygon passes any one of the
// four half-lines that divide the quadrants. Only edges with an end on each
// side of such a half-line's line can pass it, so counting the passes of
// the edges in the one grid row (or column) through the centre gives the
// walk's sum exactly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/query/cell_band.h"

class TZone;

// The point of segment A-B closest to m and its squared distance, in the
// float steps of zone collision: the projection clamped to the segment, a
// zero-length segment giving A.
inline float ClosestOnSegment(float ax, float ay, float bx, float by, float mx, float my, float& px,
                              float& py) {
    const float ex = bx - ax;
    const float ey = by - ay;
    float t = ((mx - ax) * ex + (my - ay) * ey) / (ex * ex + ey * ey);
    if (!(t >= 0.0f)) t = 0.0f;  // also NaN, from a zero-length segment
    if (t > 1.0f) t = 1.0f;
    px = (1.0f - t) * ax + t * bx;
    py = (1.0f - t) * ay + t * by;
    const float dx = mx - px;
    const float dy = my - py;
    return dx * dx + dy * dy;
}

class TZoneIndex {
public:
    // Zones with fewer edges are walked faster than searched.
    static constexpr size_t MIN_SEGMENTS = 16;

    // The index over `area` (x, y pairs) for a zone of `style` (0..3); none
    // when the zone is small, degenerate, holds numbers too large or not
    // finite, or its edges would fill too many cells.
    static std::shared_ptr<const TZoneIndex> Build(const std::vector<float>& area, int style);

    int Style() const { return style_; }

    // The closest boundary point of `zone` (whose area the index was built
    // from) to (mx, my) in world coordinates, its squared distance and, for
    // FILL and HOLE, the winding sum; exactly what the full walk gives.
    // False when the numbers of the query are beyond what the index can
    // vouch for: the caller walks instead.
    bool Closest(const TZone& zone, float mx, float my, float& cx, float& cy, float& best,
                 int& winding) const;
    // The winding sum alone, as Closest gives it (0 for LINE and LOOP).
    bool Winding(const TZone& zone, float mx, float my, int& winding) const;

    // True when the circle of radius r at (mx, my), world coordinates, lies
    // so far outside the bounding box of the zone's area that the full walk
    // finds its closest boundary point farther than r, rounding included, and
    // the centre outside the polygon: then a zone whose mass is pushed only
    // from within r of the boundary on the free side (LINE, LOOP, and FILL
    // outside the polygon) has no contact with it.
    bool FarOutside(const TZone& zone, float mx, float my, float r) const;

    // Whether the zone's area is as long as the one the index was built
    // from: when it is not, the caller walks every edge instead.
    bool Covers(const TZone& zone) const;

    // Calls visit(k, a, b) for edge k (from vertex a to vertex b, in walk
    // order) of every cell that the segment `s`, in the zone's local
    // coordinates, comes within `grow` of: every edge that the segment
    // meets, some more than once.
    template <class Visit>
    void ForEachEdgeAlong(const kinetra::query::Segment& s, double grow, Visit&& visit) const {
        const kinetra::query::GridFrame frame{x0_, y0_, inv_, inv_, nx_, ny_};
        kinetra::query::ForEachCellAlong(frame, s, grow, grow, [&](int i, int j, double) {
            const size_t e = static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
            for (uint32_t at = cells_.start[e]; at < cells_.start[e + 1]; ++at) {
                size_t a, b;
                Ends(cells_.items[at], a, b);
                visit(static_cast<size_t>(cells_.items[at]), a, b);
            }
            return true;
        });
    }
    // Width and height of a cell, local units.
    double CellSize() const { return cell_; }

private:
    TZoneIndex() = default;

    // A query point in the grid's local frame, with what the walk reads of
    // the zone.
    struct Local {
        float offX, offY;
        const float* xy;
        double px, py;
        double reachOfRounding;
    };
    Local LocalOf(const TZone& zone, float mx, float my) const;
    // Whether the numbers of a query are within what the index can vouch
    // for, and the area is still the one it was built from.
    bool Vouches(const TZone& zone, float mx, float my) const;
    // How far a distance of the walk, computed in floats, may stray from the
    // true one for this query.
    double ReachOfRounding(const TZone& zone, float mx, float my) const;

    // End vertices of edge k, in the order of the walk.
    void Ends(size_t k, size_t& a, size_t& b) const {
        if (closed_) {
            a = k == 0 ? vertices_ - 1 : k - 1;
            b = k;
        } else {
            a = k;
            b = k + 1;
        }
    }

    // Cells lists: the edges of each entry in walk order.
    struct Lists {
        std::vector<uint32_t> start;  // entry e holds items[start[e] .. start[e + 1])
        std::vector<uint32_t> items;
        size_t Size(size_t e) const { return start[e + 1] - start[e]; }
    };

    int CellX(double x) const;
    int CellY(double y) const;

    int style_ = 0;
    bool closed_ = false;
    size_t vertices_ = 0;
    size_t segments_ = 0;
    double x0_ = 0, y0_ = 0;  // top-left of the grid and of the area's bounding box, local coordinates
    double x1_ = 0, y1_ = 0;  // bottom-right of the area's bounding box
    double cell_ = 1, inv_ = 1;
    int nx_ = 1, ny_ = 1;
    double maxAbs_ = 0;       // largest coordinate magnitude of the area
    Lists cells_;             // nx_ * ny_ cells, row by row
    Lists rows_, cols_;       // every edge in the rows / columns its extent spans
    std::vector<uint32_t> rowLo_, colLo_;  // first row / column of each edge
};
