#include "physics/query/zone_query.h"

#include <cmath>
#include <limits>
#include <vector>

#include "physics/quadtree.h"
#include "physics/zone_index.h"

namespace kinetra::query {

namespace {

// How far beyond a tree's box a query looks: the tree was built in floats,
// so an edge may pass a hair outside the boxes that mark it.
double TreeReach(const TQuadTree& root, const TZone& zone) {
    const double size = std::fabs(static_cast<double>(root.posX)) + std::fabs(static_cast<double>(root.posY)) +
                        std::fabs(static_cast<double>(root.sizeX)) + std::fabs(static_cast<double>(root.sizeY)) +
                        std::fabs(static_cast<double>(zone.offsetX)) + std::fabs(static_cast<double>(zone.offsetY));
    return 1.0e-3 + size * 1.0e-5;
}

// Whether the segment comes within `reach` of a leaf of the tree. Trees read
// from files may be deep: the walk keeps its own stack.
bool NearLeaf(const TQuadTree& root, const TZone& zone, const Segment& s, double reach) {
    const SegmentBoxTest test(s);
    static thread_local std::vector<const TQuadTree*> stack;
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        const TQuadTree& node = *stack.back();
        stack.pop_back();
        const double x0 = static_cast<double>(zone.offsetX) + node.posX;
        const double y0 = static_cast<double>(zone.offsetY) + node.posY;
        if (!test.Meets(x0, y0, x0 + node.sizeX, y0 + node.sizeY, reach)) continue;
        if (node.childList.empty()) return true;
        for (const auto& child : node.childList) stack.push_back(child.get());
    }
    return false;
}

// Whether either end of the segment may lie outside the tree's root box,
// where a HOLE zone is solid.
bool MayLeaveRoot(const TQuadTree& root, const TZone& zone, const Segment& s, double reach) {
    const double x0 = static_cast<double>(zone.offsetX) + root.posX + reach;
    const double y0 = static_cast<double>(zone.offsetY) + root.posY + reach;
    const double x1 = x0 + root.sizeX - 2 * reach, y1 = y0 + root.sizeY - 2 * reach;
    auto inside = [&](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    return !inside(s.x, s.y) || !inside(s.EndX(), s.EndY());
}

// The tree's answer: whether the zone may have anything on the segment.
bool TreeLetsThrough(const TZone& zone, const Segment& s) {
    const TQuadTree* tree = zone.quadTree.get();
    if (!tree) return true;  // no tree: the exact test decides alone, as in collision
    const double reach = TreeReach(*tree, zone);
    return NearLeaf(*tree, zone, s, reach) || (zone.style == TZone::HOLE && MayLeaveRoot(*tree, zone, s, reach));
}

bool InSolid(const TZone& zone, float x, float y) {
    const TZoneIndex* index = zone.Index();
    int winding;
    if (!index || !index->Winding(zone, x, y, winding))
        winding = TQuadTree::WindingSum(zone.area.data(), zone.area.size() / 2, x, y, zone.offsetX, zone.offsetY);
    const bool inside = winding == 4 || winding == -4;
    return zone.style == TZone::FILL ? inside : !inside;
}

// The unit normal of the edge A-B that faces the segment.
void EdgeNormal(const Segment& s, double ax, double ay, double bx, double by, double& nx, double& ny) {
    const double ex = bx - ax, ey = by - ay;
    const double len = std::hypot(ex, ey);
    if (len == 0) {
        FacingBack(s, nx, ny);
        return;
    }
    nx = -ey / len;
    ny = ex / len;
    const double along = nx * s.dx + ny * s.dy;
    if (along > 0) {
        nx = -nx;
        ny = -ny;
    } else if (along == 0 && !s.IsPoint()) {
        FacingBack(s, nx, ny);  // running along the edge
    }
}

}  // namespace

void FacingBack(const Segment& s, double& nx, double& ny) {
    const double len = std::hypot(s.dx, s.dy);
    nx = len > 0 ? -s.dx / len : 0.0;
    ny = len > 0 ? -s.dy / len : 0.0;
}

bool MeetZone(const TZone& zone, const Segment& s, ZoneHit& hit) {
    const int style = zone.style;
    if (style < TZone::LINE || style > TZone::HOLE) return false;
    const size_t n = zone.area.size() / 2;
    if (n == 0 || !TreeLetsThrough(zone, s)) return false;
    if (ZoneHolds(zone, static_cast<float>(s.x), static_cast<float>(s.y))) {
        hit.t = 0;
        FacingBack(s, hit.nx, hit.ny);
        return true;
    }

    const float* xy = zone.area.data();
    const double offX = zone.offsetX, offY = zone.offsetY;
    double bestT = 2;
    size_t bestK = std::numeric_limits<size_t>::max(), bestA = 0, bestB = 0;
    // Of edges met at the same fraction, the first in walk order.
    auto edge = [&](size_t k, size_t a, size_t b) {
        double t;
        if (!MeetEdge(s, xy[2 * a] + offX, xy[2 * a + 1] + offY, xy[2 * b] + offX, xy[2 * b + 1] + offY, t)) return;
        if (t < bestT || (t == bestT && k < bestK)) {
            bestT = t;
            bestK = k;
            bestA = a;
            bestB = b;
        }
    };
    const bool closed = style != TZone::LINE;
    const TZoneIndex* index = zone.Index();
    if (index && index->Covers(zone)) {
        Segment inZone = s;  // in the zone's local coordinates, as the index is
        inZone.x -= offX;
        inZone.y -= offY;
        index->ForEachEdgeAlong(inZone, index->CellSize() * 1.0e-3, edge);
    } else {
        // The walk's order: the closing edge first.
        if (closed) edge(0, n - 1, 0);
        for (size_t i = 0; i + 1 < n; ++i) edge(closed ? i + 1 : i, i, i + 1);
    }
    if (bestK == std::numeric_limits<size_t>::max()) return false;
    hit.t = bestT;
    EdgeNormal(s, xy[2 * bestA] + offX, xy[2 * bestA + 1] + offY, xy[2 * bestB] + offX, xy[2 * bestB + 1] + offY,
               hit.nx, hit.ny);
    return true;
}

bool ZoneHolds(const TZone& zone, float x, float y) {
    if (zone.style != TZone::FILL && zone.style != TZone::HOLE) return false;
    if (const TQuadTree* tree = zone.quadTree.get()) {
        const auto reach = static_cast<float>(TreeReach(*tree, zone));
        if (tree->Collide(zone.offsetX, zone.offsetY, x - reach, y - reach, 2 * reach, zone.style & 3) == 0)
            return false;
    }
    return InSolid(zone, x, y);
}

}  // namespace kinetra::query
