/*
 * Checks triangulation by area: the triangles returned for a polygon must add up to the area of
 * the polygon itself. Coordinates are flat x, y pairs, and the result is a flat list of vertex
 * numbers, three to a triangle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/triangulate.h"

using platform::Triangulate;

namespace {

// Sums cross products along the edges, with j trailing i by one and starting at the last vertex to
// close the outline. The 10 x 10 square gives 100 + 100, halved to 100; the other winding gives
// -100.
double SignedArea(const std::vector<float>& xy) {
    double a = 0;
    size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) a += xy[2 * j] * xy[2 * i + 1] - xy[2 * i] * xy[2 * j + 1];
    return a / 2;
}

double TrianglesArea(const std::vector<float>& xy, const std::vector<uint32_t>& tris) {
    double total = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        std::vector<float> tri;
        for (int k = 0; k < 3; ++k) tri.insert(tri.end(), {xy[2 * tris[t + k]], xy[2 * tris[t + k] + 1]});
        // Taking each area as positive means an overlap raises the total and a gap lowers it,
        // instead of opposite windings cancelling out.
        total += std::fabs(SignedArea(tri));
    }
    return total;
}

}  // namespace

TEST(Triangulate, CoversSimplePolygonsExactlyOnce) {
    std::vector<std::vector<float>> polygons = {
        {0, 0, 10, 0, 10, 10, 0, 10},                        // square
        {0, 0, 0, 10, 10, 10, 10, 0},                        // the other winding
        {0, 0, 20, 0, 20, 5, 5, 5, 5, 20, 0, 20},            // L
        {0, 0, 10, 8, 20, 0, 20, 20, 10, 12, 0, 20},         // bow tie closed at the sides
        {0, 10, 5, 0, 10, 10, 15, 0, 20, 10, 20, 20, 0, 20}, // saw-tooth top, like a hilly ground
        {0, 0, 10, 0, 10, 0, 10, 10, 0, 10},                 // a repeated vertex
    };
    // A star with many reflex corners.
    std::vector<float> star;
    for (int i = 0; i < 20; ++i) {
        // Radii alternate between 10 and 4 every 18 degrees, which makes every second corner
        // reflex.
        double r = i % 2 ? 4 : 10, a = i * 3.14159265358979 / 10;
        star.insert(star.end(), {float(r * std::cos(a)), float(r * std::sin(a))});
    }
    polygons.push_back(star);
    for (const auto& p : polygons) {
        std::vector<uint32_t> tris = Triangulate(p);
        ASSERT_EQ(tris.size() % 3, 0u);
        EXPECT_NEAR(TrianglesArea(p, tris), std::fabs(SignedArea(p)), 1e-3) << p.size() / 2 << " vertices";
    }
}

TEST(Triangulate, DegenerateInputEnds) {
    EXPECT_TRUE(Triangulate({}).empty());
    EXPECT_TRUE(Triangulate({0, 0, 1, 1}).empty());
    EXPECT_TRUE(Triangulate({0, 0, 1, 1, 2, 2}).empty());  // collinear: no area
    // Self-intersecting input still terminates with some triangles.
    EXPECT_FALSE(Triangulate({0, 0, 10, 10, 10, 0, 0, 10}).empty());
}
