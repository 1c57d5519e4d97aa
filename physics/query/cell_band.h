#pragma once
// The cells of a uniform grid that come near a segment or a box. The grid's
// first and last columns and rows reach out without end, as the world's grid
// files everything beyond its covered area in its edge cells.

#include <algorithm>
#include <cmath>

#include "physics/query/shapes.h"

namespace kinetra::query {

struct GridFrame {
    double originX = 0, originY = 0;  // the top-left corner of cell (0, 0)
    double perX = 1, perY = 1;        // cells per unit along x and y
    int columns = 1, rows = 1;

    // The column and row of a coordinate, clamped into the grid.
    int Column(double x) const { return Clamp(std::floor((x - originX) * perX), columns); }
    int Row(double y) const { return Clamp(std::floor((y - originY) * perY), rows); }
    // Where column i begins and ends along x; the edge columns without end.
    double ColumnLeft(int i) const { return i <= 0 ? -INFINITY : originX + i / perX; }
    double ColumnRight(int i) const { return i >= columns - 1 ? INFINITY : originX + (i + 1) / perX; }
    double RowTop(int j) const { return j <= 0 ? -INFINITY : originY + j / perY; }
    double RowBottom(int j) const { return j >= rows - 1 ? INFINITY : originY + (j + 1) / perY; }

private:
    static int Clamp(double c, int n) { return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(n - 1))); }
};

// Calls visit(i, j) for every cell whose box, grown by growX and growY, the
// box x0..x1, y0..y1 meets; visit returns false to stop.
template <class Visit>
void ForEachCellInBox(const GridFrame& g, double x0, double y0, double x1, double y1, double growX, double growY,
                      Visit&& visit) {
    const int i0 = g.Column(x0 - growX), i1 = g.Column(x1 + growX);
    const int j0 = g.Row(y0 - growY), j1 = g.Row(y1 + growY);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j)
            if (!visit(i, j)) return;
}

// Calls visit(i, j, t) for every cell whose box, grown by growX and growY,
// the segment meets, column by column in the segment's direction; t is the
// first fraction of the segment within the column's grown band, so that a
// caller that has found what it wants before t can stop (visit returns
// false). The segment's coordinates must be finite.
template <class Visit>
void ForEachCellAlong(const GridFrame& g, const Segment& s, double growX, double growY, Visit&& visit) {
    const double ex = s.EndX();
    const int first = g.Column(std::min(s.x, ex) - growX), last = g.Column(std::max(s.x, ex) + growX);
    const int step = s.dx < 0 ? -1 : 1;
    const int from = step > 0 ? first : last, to = step > 0 ? last : first;
    for (int i = from;; i += step) {
        // The part of the segment within the column's grown band.
        double t0 = 0, t1 = 1;
        const double left = g.ColumnLeft(i) - growX, right = g.ColumnRight(i) + growX;
        if (s.dx != 0) {
            double a = (left - s.x) / s.dx, b = (right - s.x) / s.dx;
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        if (t0 <= t1) {
            const double ya = s.y + s.dy * t0, yb = s.y + s.dy * t1;
            const int j0 = g.Row(std::min(ya, yb) - growY), j1 = g.Row(std::max(ya, yb) + growY);
            const int rowStep = s.dy < 0 ? -1 : 1;
            for (int j = rowStep > 0 ? j0 : j1;; j += rowStep) {
                if (!visit(i, j, t0)) return;
                if (j == (rowStep > 0 ? j1 : j0)) break;
            }
        }
        if (i == to) break;
    }
}

}  // namespace kinetra::query
