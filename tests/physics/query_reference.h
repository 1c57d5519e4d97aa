#pragma once
// The world's queries done the slow way, in double precision: every active
// mass and every edge of every zone, without the grid, the quadtrees or the
// collision index. Inside and outside of a FILL or HOLE zone is the library's
// winding test, which defines them.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "physics/mass.h"
#include "physics/quadtree.h"
#include "physics/world.h"
#include "physics/zone.h"

namespace reference {

struct Hit {
    const TObject* object = nullptr;
    double t = 0;
};

// First parameter in [0, 1] at which P + t d lies within r of C.
inline std::optional<double> CircleHit(double px, double py, double dx, double dy, double cx, double cy, double r) {
    if (!(r >= 0)) return std::nullopt;
    const double ox = px - cx, oy = py - cy;
    if (std::hypot(ox, oy) <= r) return 0.0;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return std::nullopt;
    // Closest approach, then back along the ray by the half chord.
    const double tc = -(ox * dx + oy * dy) / len2;
    if (tc < 0) return std::nullopt;
    const double qx = ox + tc * dx, qy = oy + tc * dy;
    const double h2 = r * r - (qx * qx + qy * qy);
    if (h2 < 0) return std::nullopt;
    const double t = tc - std::sqrt(h2 / len2);
    if (t > 1) return std::nullopt;
    return std::max(t, 0.0);
}

// First parameter in [0, 1] at which P + t d lies on the segment A-B.
inline std::optional<double> EdgeHit(double px, double py, double dx, double dy, double ax, double ay, double bx,
                                     double by) {
    const double ex = bx - ax, ey = by - ay;
    const double det = dx * -ey - dy * -ex;  // solve P + t d = A + u e
    const double rx = ax - px, ry = ay - py;
    if (det != 0) {
        const double t = (rx * -ey - ry * -ex) / det;
        const double u = (dx * ry - dy * rx) / det;
        if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
        return t;
    }
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) {
        // A point: on the edge?
        if (ex * (py - ay) - ey * (px - ax) != 0) return std::nullopt;
        const double along = (px - ax) * ex + (py - ay) * ey;
        return along >= 0 && along <= ex * ex + ey * ey ? std::optional<double>(0.0) : std::nullopt;
    }
    if (dx * ry - dy * rx != 0) return std::nullopt;  // parallel, apart
    const double ta = (rx * dx + ry * dy) / len2;
    const double tb = ((bx - px) * dx + (by - py) * dy) / len2;
    const double lo = std::max(0.0, std::min(ta, tb)), hi = std::min(1.0, std::max(ta, tb));
    if (lo > hi) return std::nullopt;
    return lo;
}

inline bool InSolid(const TZone& z, float x, float y) {
    const int sum = TQuadTree::WindingSum(z.area.data(), z.area.size() / 2, x, y, z.offsetX, z.offsetY);
    const bool inside = sum == 4 || sum == -4;
    if (z.style == TZone::FILL) return inside;
    if (z.style == TZone::HOLE) return !inside;
    return false;
}

inline std::optional<double> ZoneHit(const TZone& z, float x1, float y1, float x2, float y2) {
    if (z.style < TZone::LINE || z.style > TZone::HOLE) return std::nullopt;
    const size_t n = z.area.size() / 2;
    if (n == 0) return std::nullopt;
    if (InSolid(z, x1, y1)) return 0.0;
    const double px = x1, py = y1, dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    std::optional<double> best;
    auto edge = [&](size_t a, size_t b) {
        const auto t = EdgeHit(px, py, dx, dy, static_cast<double>(z.area[2 * a]) + z.offsetX,
                               static_cast<double>(z.area[2 * a + 1]) + z.offsetY,
                               static_cast<double>(z.area[2 * b]) + z.offsetX,
                               static_cast<double>(z.area[2 * b + 1]) + z.offsetY);
        if (t && (!best || *t < *best)) best = t;
    };
    if (z.style != TZone::LINE) edge(n - 1, 0);
    for (size_t i = 0; i + 1 < n; ++i) edge(i, i + 1);
    return best;
}

// Every hit, one per object, by fraction (masses before zones at equal ones).
inline std::vector<Hit> RayCastAll(float x1, float y1, float x2, float y2, int group) {
    std::vector<Hit> hits;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    for (const TMass& m : *TPhysics::massList) {
        if (group != 0 && m.GetColGroup() == group) continue;
        if (auto t = CircleHit(x1, y1, dx, dy, m.posX, m.posY, m.radius)) hits.push_back({&m, *t});
    }
    for (const TZone& z : *TPhysics::zoneList) {
        if (group != 0 && z.colGroup == group) continue;
        if (auto t = ZoneHit(z, x1, y1, x2, y2)) hits.push_back({&z, *t});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
    return hits;
}

inline std::vector<const TObject*> QueryBox(float x1, float y1, float x2, float y2) {
    const double x0 = std::min(x1, x2), y0 = std::min(y1, y2), xe = std::max(x1, x2), ye = std::max(y1, y2);
    std::vector<const TObject*> out;
    for (const TMass& m : *TPhysics::massList) {
        const double nx = std::max(x0, std::min(static_cast<double>(m.posX), xe)) - m.posX;
        const double ny = std::max(y0, std::min(static_cast<double>(m.posY), ye)) - m.posY;
        if (m.radius >= 0 && std::hypot(nx, ny) <= m.radius) out.push_back(&m);
    }
    return out;
}

inline std::vector<const TObject*> QueryPoint(float x, float y) {
    std::vector<const TObject*> out = QueryBox(x, y, x, y);
    for (const TZone& z : *TPhysics::zoneList)
        if (InSolid(z, x, y)) out.push_back(&z);
    return out;
}

}  // namespace reference
