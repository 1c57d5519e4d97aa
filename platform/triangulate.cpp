#include "platform/triangulate.h"

#include <algorithm>
#include <numeric>

namespace platform {

namespace {

struct Point {
    double x, y;
};

double Cross(const Point& a, const Point& b, const Point& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside or on the edge of the counter-clockwise triangle abc.
bool InTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

std::vector<uint32_t> Triangulate(const std::vector<float>& xy) {
    std::vector<uint32_t> triangles;
    const size_t n = xy.size() / 2;
    if (n < 3) return triangles;

    std::vector<Point> pts(n);
    double area2 = 0;
    for (size_t i = 0; i < n; ++i) pts[i] = {xy[2 * i], xy[2 * i + 1]};
    for (size_t i = 0, j = n - 1; i < n; j = i++) area2 += pts[j].x * pts[i].y - pts[i].x * pts[j].y;

    // Work on a counter-clockwise ring of indices (in the maths orientation).
    std::vector<uint32_t> ring(n);
    std::iota(ring.begin(), ring.end(), 0u);
    if (area2 < 0) std::reverse(ring.begin(), ring.end());

    triangles.reserve((n - 2) * 3);
    size_t misses = 0;  // consecutive vertices that were not ears
    size_t i = 0;
    while (ring.size() > 3) {
        size_t m = ring.size();
        size_t ip = (i + m - 1) % m, in = (i + 1) % m;
        const Point& a = pts[ring[ip]];
        const Point& b = pts[ring[i]];
        const Point& c = pts[ring[in]];
        bool ear = Cross(a, b, c) > 0;
        for (size_t k = 0; ear && k < m; ++k) {
            if (k == ip || k == i || k == in) continue;
            const Point& p = pts[ring[k]];
            // Vertices that coincide with a corner do not block the ear.
            if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) ||
                (p.x == c.x && p.y == c.y))
                continue;
            if (InTriangle(p, a, b, c)) ear = false;
        }
        // After a full lap without an ear the rest is degenerate or
        // self-intersecting: clip anyway so that the loop always ends.
        if (ear || misses >= m) {
            if (Cross(a, b, c) != 0) {
                triangles.insert(triangles.end(), {ring[ip], ring[i], ring[in]});
            }
            ring.erase(ring.begin() + static_cast<long>(i));
            if (i >= ring.size()) i = 0;
            misses = 0;
        } else {
            i = in;
            ++misses;
        }
    }
    if (Cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) != 0) {
        triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
    }
    return triangles;
}

}  // namespace platform
