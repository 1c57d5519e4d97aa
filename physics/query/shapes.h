#pragma once
// Where a segment first meets a circle or an edge, and whether a circle meets
// a box: the exact tests of the world's queries, in double precision so that
// the float coordinates they start from are the only rounding.

#include <algorithm>
#include <cmath>

namespace kinetra::query {

// The segment from (x, y) to (x + dx, y + dy); a point along it is at the
// fraction t in [0, 1].
struct Segment {
    double x = 0, y = 0, dx = 0, dy = 0;

    Segment() = default;
    Segment(float x1, float y1, float x2, float y2)
        : x(x1), y(y1), dx(static_cast<double>(x2) - x1), dy(static_cast<double>(y2) - y1) {}

    double EndX() const { return x + dx; }
    double EndY() const { return y + dy; }
    bool IsPoint() const { return dx == 0 && dy == 0; }
};

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The first fraction at which s meets the circle of radius r at (cx, cy),
// boundary included: 0 when it starts inside or on it. A negative radius
// makes no circle.
inline bool MeetCircle(const Segment& s, double cx, double cy, double r, double& t) {
    if (!(r >= 0)) return false;
    const double fx = s.x - cx, fy = s.y - cy;
    const double c = fx * fx + fy * fy - r * r;
    if (c <= 0) {
        t = 0;
        return true;
    }
    const double a = s.dx * s.dx + s.dy * s.dy;
    const double b = fx * s.dx + fy * s.dy;
    if (a == 0 || b >= 0) return false;  // a point outside, or moving away
    const double disc = b * b - a * c;
    if (disc < 0) return false;
    t = (-b - std::sqrt(disc)) / a;
    return t <= 1;
}

// The first fraction at which s meets the edge A-B, end points included. An
// edge along the segment's line is met where their overlap begins; a
// zero-length segment meets an edge that passes through its point.
inline bool MeetEdge(const Segment& s, double ax, double ay, double bx, double by, double& t) {
    const double ex = bx - ax, ey = by - ay;
    const double px = ax - s.x, py = ay - s.y;  // A seen from the segment's start
    const double denom = Cross(s.dx, s.dy, ex, ey);
    if (denom != 0) {
        const double tn = Cross(px, py, ex, ey);
        const double un = Cross(px, py, s.dx, s.dy);
        // tn / denom and un / denom in [0, 1], without dividing first.
        const bool tIn = denom > 0 ? (tn >= 0 && tn <= denom) : (tn <= 0 && tn >= denom);
        const bool uIn = denom > 0 ? (un >= 0 && un <= denom) : (un <= 0 && un >= denom);
        if (!tIn || !uIn) return false;
        t = std::clamp(tn / denom, 0.0, 1.0);
        return true;
    }
    if (s.IsPoint()) {
        // The point on the edge: on its line and between its ends.
        if (Cross(ex, ey, -px, -py) != 0) return false;
        const double along = -px * ex - py * ey;
        if (along < 0 || along > ex * ex + ey * ey) return false;
        t = 0;
        return true;
    }
    // Parallel: only an edge on the segment's own line can meet it.
    if (Cross(px, py, s.dx, s.dy) != 0) return false;
    const double len2 = s.dx * s.dx + s.dy * s.dy;
    const double ta = (px * s.dx + py * s.dy) / len2;
    const double tb = ((bx - s.x) * s.dx + (by - s.y) * s.dy) / len2;
    const double lo = std::max(0.0, std::min(ta, tb));
    const double hi = std::min(1.0, std::max(ta, tb));
    if (lo > hi) return false;
    t = lo;
    return true;
}

// Whether the circle of radius r at (cx, cy) meets the box x0..x1, y0..y1
// (x0 <= x1, y0 <= y1); touching counts.
inline bool CircleMeetsBox(double cx, double cy, double r, double x0, double y0, double x1, double y1) {
    if (!(r >= 0)) return false;
    const double nx = std::clamp(cx, x0, x1) - cx;
    const double ny = std::clamp(cy, y0, y1) - cy;
    return nx * nx + ny * ny <= r * r;
}

// Whether the segment comes within `grow` of a box on each axis: the slab
// test on the grown box, with the segment's divisions done once for the
// many boxes of a tree.
class SegmentBoxTest {
public:
    explicit SegmentBoxTest(const Segment& s)
        : s_(s), invX_(s.dx != 0 ? 1 / s.dx : 0), invY_(s.dy != 0 ? 1 / s.dy : 0) {}

    // The box x0..x1, y0..y1.
    bool Meets(double x0, double y0, double x1, double y1, double grow) const {
        double lo = 0, hi = 1;
        return Slab(s_.x, s_.dx, invX_, x0 - grow, x1 + grow, lo, hi) &&
               Slab(s_.y, s_.dy, invY_, y0 - grow, y1 + grow, lo, hi);
    }

private:
    static bool Slab(double start, double d, double inv, double a, double b, double& lo, double& hi) {
        if (d == 0) return start >= a && start <= b;
        double t0 = (a - start) * inv, t1 = (b - start) * inv;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return lo <= hi;
    }

    Segment s_;
    double invX_, invY_;
};

}  // namespace kinetra::query
