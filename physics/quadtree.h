#pragma once
/// @file
/// TQuadTree: a region quadtree over one zone's shape, in the zone's local
/// (untranslated) coordinates. Its leaves mark the boxes in which the zone has
/// something solid; zone collision asks it first and skips the exact test for
/// masses that touch no marked box. Built once, then never changed, so zones
/// may share one.
///
/// Trees read from a file can be nested as deep as the file is long, so every
/// walk over a tree (query, drawing, writing, reading, destruction) keeps its
/// own stack instead of recursing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform { class TStream; }

/// A region quadtree over one zone's shape, in the zone's local coordinates:
/// its leaves mark the boxes where the zone has something solid.
class TQuadTree {
public:
    TQuadTree() = default;
    ~TQuadTree();
    TQuadTree(const TQuadTree&) = delete;
    TQuadTree& operator=(const TQuadTree&) = delete;

    ///@{
    /// Left and top of the box, y growing downwards.
    float posX = 0, posY = 0;
    ///@}
    ///@{
    /// Width and height of the box.
    float sizeX = 0, sizeY = 0;
    ///@}
    /// Empty for a leaf (its whole box is marked); otherwise the quarters that
    /// are marked, in the order top-left, top-right, bottom-left, bottom-right.
    std::vector<std::unique_ptr<TQuadTree>> childList;

    /// Bytes of one node in the record.
    static constexpr int64_t RECORD_NODE_BYTES = 20;

    /// The deepest tree that Create builds. Its cells are 1/32768 of the box
    /// across: below that a zone's cells come near the resolution of its
    /// coordinates.
    static constexpr int MAX_LEVEL = 16;

    /// The most nodes that Create makes: 262 144, about 16 MB in memory and
    /// 5 MB in a file. A tree's nodes grow with the outline's length in cells
    /// of its finest tier, so a depth alone bounds nothing: a long zigzag at
    /// MAX_LEVEL would need millions. The trees of ordinary zones (the game's
    /// level, hundreds of vertices at depth 8 to 12) have a few thousand.
    static constexpr size_t MAX_NODES = size_t{1} << 18;

    /// The tree over the box (x, y, w, h) for the vertices `area` (x, y pairs)
    /// drawn in `style` (the zone styles 0..3), at most `level` tiers deep
    /// (MAX_LEVEL for a deeper level), and fewer when that many would need
    /// more than MAX_NODES nodes: then the deepest tree within MAX_NODES.
    /// None when the box is not marked, which is always so for other styles.
    /// It costs time in proportion to the outline, not to the area: a box that
    /// the outline does not reach is decided once, for all its quarters.
    static std::shared_ptr<TQuadTree> Create(const std::vector<float>& area, int style, float x,
                                             float y, float w, float h, int level);

    /// 1 when the square (qx, qy, qsize) in world coordinates touches a leaf of
    /// the tree placed at (offX, offY). A square that misses the root box
    /// gives `outside` as it is; touching edges count as overlapping.
    int Collide(float offX, float offY, float qx, float qy, float qsize, int outside) const;

    /// Draws every leaf through the world's view, in the caller's colour: a
    /// filled box, or the box outline and both diagonals.
    int Draw(float offX, float offY, int filled) const;

    /// The record: per node, pre-order, posX, posY, sizeX, sizeY (floats) and
    /// the child count (int), little-endian. Write lets stream errors through.
    int Write(platform::TStream& stream) const;
    /// Reads one record. A record whose child counts need more nodes than the
    /// bytes left in the stream can hold, that the end of the stream cuts, or
    /// that holds a float that is not finite is damaged: none.
    static std::shared_ptr<TQuadTree> Read(platform::TStream& stream);

    /// Nodes in the tree, and how many of them are leaves.
    size_t NodeCount() const;
    size_t LeafCount() const;  ///< leaves in the tree

    /// Whether the segments P1-P2 and P3-P4 meet, end points included. Two
    /// parallel segments meet only when they lie on one common line, whether
    /// they overlap there or not.
    static bool SegmentsMeet(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                             float y4);

    /// Winding test of (cx, cy) against the closed polygon of the `count`
    /// vertices at xy (x, y pairs), each placed at (offX, offY): the sum of the
    /// quadrant steps walked around the point, starting from the last vertex.
    /// The point is inside when the sum is 4 or -4.
    static int WindingSum(const float* xy, size_t count, float cx, float cy, float offX = 0.0f,
                          float offY = 0.0f);
    /// Quadrant of (px, py) around (cx, cy): 1 up-left, 2 up-right, 3
    /// down-right, 4 down-left (y growing downwards); a point on a dividing
    /// line belongs to the right or lower side.
    static int Quadrant(float px, float py, float cx, float cy) {
        if (px < cx) return py < cy ? 1 : 4;
        return py < cy ? 2 : 3;
    }
    /// One step of the winding walk, from (xPrev, yPrev) in quadrant qPrev to
    /// (xi, yi) in quadrant q: -2..2 quarter turns. A diagonal step turns the
    /// way given by the side of the point on which the edge crosses the
    /// horizontal through it. Shared by every winding computation, so that
    /// all of them round alike.
    static int WindingStep(float xPrev, float yPrev, int qPrev, float xi, float yi, int q, float cx,
                           float cy) {
        int d = q - qPrev;
        if (d == 3) return -1;
        if (d == -3) return 1;
        if (d == 2 || d == -2) {
            const float xc = xi - (yi - cy) * (xPrev - xi) / (yPrev - yi);
            if (xc < cx) d = -d;
        }
        return d;
    }
    /// Whether (cx, cy) is inside the polygon: WindingSum is 4 or -4.
    static bool Inside(const float* xy, size_t count, float cx, float cy, float offX = 0.0f,
                       float offY = 0.0f) {
        const int sum = WindingSum(xy, count, cx, cy, offX, offY);
        return sum == 4 || sum == -4;
    }
};
