#include "physics/quadtree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "physics/world.h"
#include "physics_test.h"
#include "physics/zone.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/stream.h"

namespace {

// The record of a tree, as the bytes Write puts out.
std::vector<uint8_t> Record(const TQuadTree& tree) {
    platform::MemoryStream s;
    tree.Write(s);
    return s.Data();
}

// A record built by hand: nodes of (x, y, w, h, child count) in pre-order.
struct RawNode {
    float x, y, w, h;
    int32_t count;
};
platform::MemoryStream RawRecord(const std::vector<RawNode>& nodes, size_t trailing = 0) {
    platform::MemoryStream s;
    for (const RawNode& n : nodes) {
        platform::WriteFloat(s, n.x);
        platform::WriteFloat(s, n.y);
        platform::WriteFloat(s, n.w);
        platform::WriteFloat(s, n.h);
        platform::WriteInt(s, n.count);
    }
    for (size_t i = 0; i < trailing; ++i) platform::WriteByte(s, 0);
    s.Seek(0);
    return s;
}

struct Box {
    float x, y, w, h;
};
void Leaves(const TQuadTree& t, std::vector<Box>& out) {
    if (t.childList.empty()) out.push_back({t.posX, t.posY, t.sizeX, t.sizeY});
    for (const auto& c : t.childList) Leaves(*c, out);
}

TEST(SegmentTest, Cases) {
    struct Case {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        bool meet;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 5, 0, 6, 0, true},       // one common line, apart: still meet
        {0, 0, 10, 10, 0, 10, 10, 0, true},   // crossing
        {0, 0, 1, 1, 2, 2, 3, 0, false},      // the lines cross beyond the first segment
        {0, 0, 4, 0, 4, 0, 4, 5, true},       // touching at end points
        {0, 0, 4, 0, 2, 0, 2, 5, true},       // an end on the other segment
        {0, 0, 4, 0, 2, 0.01f, 2, 5, false},  // just short of it
        {0, 0, 4, 0, 0, 1, 4, 1, false},      // parallel, on different lines
        {3, 0, 3, 0, -5, 0, -4, 0, true},     // a point on the other's line
        {3, 1, 3, 1, -5, 0, -4, 0, false},    // a point off it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TQuadTree::SegmentsMeet(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.meet)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " vs " << c.x3 << "," << c.y3 << "-"
            << c.x4 << "," << c.y4;
        // Neither the order of the segments nor their directions matter.
        EXPECT_EQ(TQuadTree::SegmentsMeet(c.x3, c.y3, c.x4, c.y4, c.x2, c.y2, c.x1, c.y1), c.meet);
    }
}

TEST(WindingTest, InsideOnlyForASingleTurn) {
    const std::vector<float> square = {0, 0, 100, 0, 100, 100, 0, 100};
    const std::vector<float> reversed = {0, 100, 100, 100, 100, 0, 0, 0};
    // Twice round the same square: wound twice, which counts as outside.
    const std::vector<float> twice = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0, 100, 0, 100, 100, 0, 100};
    EXPECT_EQ(TQuadTree::WindingSum(square.data(), 4, 50, 50), 4);
    EXPECT_EQ(TQuadTree::WindingSum(reversed.data(), 4, 50, 50), -4);
    EXPECT_EQ(TQuadTree::WindingSum(twice.data(), 8, 50, 50), 8);
    EXPECT_FALSE(TQuadTree::Inside(twice.data(), 8, 50, 50));
    EXPECT_EQ(TQuadTree::WindingSum(square.data(), 4, 150, 50), 0);
    // Diagonal steps: a diamond around the point, and one beside it.
    const std::vector<float> diamond = {50, 0, 100, 50, 50, 100, 0, 50};
    EXPECT_TRUE(TQuadTree::Inside(diamond.data(), 4, 50.5f, 50.5f));
    EXPECT_FALSE(TQuadTree::Inside(diamond.data(), 4, 90, 90));
    // The offset moves the polygon, not the point.
    EXPECT_TRUE(TQuadTree::Inside(square.data(), 4, 250, 50, 200, 0));
    EXPECT_FALSE(TQuadTree::Inside(square.data(), 4, 50, 50, 200, 0));
    // Vertices on the point's dividing lines count with the quadrant right of
    // and below it: seen from its bottom-right corner the square still winds
    // once round, seen from its top-left corner it lies in one quadrant.
    EXPECT_TRUE(TQuadTree::Inside(square.data(), 4, 100, 100));
    EXPECT_FALSE(TQuadTree::Inside(square.data(), 4, 0, 0));
}

TEST(QuadTreeTest, FilledSquareIsOneLeafAtEveryLevel) {
    const std::vector<float> square = {0, 0, 100, 0, 100, 100, 0, 100};
    for (int level = -1; level <= 6; ++level) {
        auto tree = TQuadTree::Create(square, TZone::FILL, -1, -1, 102, 102, level);
        ASSERT_TRUE(tree) << level;
        EXPECT_EQ(tree->NodeCount(), 1u) << level;
        EXPECT_EQ(tree->posX, -1.0f);
        EXPECT_EQ(tree->sizeY, 102.0f);
    }
}

TEST(QuadTreeTest, LineTreeAndItsRecord) {
    const std::vector<float> line = {0, 0, 100, 0};
    auto tree = TQuadTree::Create(line, TZone::LINE, -1, -1, 102, 2, 3);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->NodeCount(), 13u);
    EXPECT_EQ(tree->LeafCount(), 8u);
    // The line runs along y = 0, the border between the upper and lower
    // quarters: every quarter of every tier touches it.
    ASSERT_EQ(tree->childList.size(), 4u);
    EXPECT_EQ(tree->childList[1]->posX, 50.0f);
    EXPECT_EQ(tree->childList[2]->posY, 0.0f);
    std::vector<Box> leaves;
    Leaves(*tree, leaves);
    ASSERT_EQ(leaves.size(), 8u);
    EXPECT_EQ(leaves[0].w, 25.5f);
    EXPECT_EQ(leaves[0].h, 0.5f);

    const std::vector<uint8_t> bytes = Record(*tree);
    ASSERT_EQ(bytes.size(), 260u);
    platform::MemoryStream in(bytes);
    auto back = TQuadTree::Read(in);
    ASSERT_TRUE(back);
    EXPECT_EQ(Record(*back), bytes);
    EXPECT_EQ(in.Remaining(), 0);
}

TEST(QuadTreeTest, LevelOneOrLessIsTheRootLeaf) {
    const std::vector<float> line = {0, 0, 100, 0};
    for (int level : {1, 0, -5}) {
        auto tree = TQuadTree::Create(line, TZone::LINE, -1, -1, 102, 2, level);
        ASSERT_TRUE(tree);
        const std::vector<uint8_t> bytes = Record(*tree);
        ASSERT_EQ(bytes.size(), 20u);
        EXPECT_EQ(bytes[16] | bytes[17] | bytes[18] | bytes[19], 0);  // no children
    }
}

TEST(QuadTreeTest, MarkingRulesPerStyle) {
    const std::vector<float> square = {0, 0, 100, 0, 100, 100, 0, 100};
    const std::vector<float> polyline = {0, 0, 100, 0, 100, 100, 0, 100};  // open: no left edge
    struct Case {
        int style;
        Box box;
        bool marked;
    };
    const Case cases[] = {
        {TZone::LINE, {40, 40, 20, 20}, false},    // the middle: nothing there
        {TZone::LINE, {-5, 40, 10, 20}, false},    // the missing closing edge
        {TZone::LOOP, {-5, 40, 10, 20}, true},     // the closing edge
        {TZone::LINE, {95, -5, 10, 10}, true},     // a corner vertex strictly inside
        {TZone::LOOP, {40, 40, 20, 20}, false},    // the inside of an outline is free
        {TZone::FILL, {40, 40, 20, 20}, true},     // corner inside the polygon
        {TZone::FILL, {200, 200, 20, 20}, false},
        {TZone::HOLE, {40, 40, 20, 20}, false},
        {TZone::HOLE, {200, 200, 20, 20}, true},   // corner outside
        {TZone::HOLE, {-30, 40, 20, 20}, true},
        {4, {-5, -5, 110, 110}, false},            // no such style
        {-1, {-5, -5, 110, 110}, false},
    };
    for (const Case& c : cases) {
        const auto& area = c.style == TZone::LINE ? polyline : square;
        auto tree = TQuadTree::Create(area, c.style, c.box.x, c.box.y, c.box.w, c.box.h, 1);
        EXPECT_EQ(tree != nullptr, c.marked) << "style " << c.style << " box " << c.box.x << "," << c.box.y;
    }
}

TEST(QuadTreeTest, CollideOnAMissGivesOutsideAsItIs) {
    const std::vector<float> line = {0, 0, 100, 0};
    auto tree = TQuadTree::Create(line, TZone::LINE, -1, -1, 102, 2, 3);
    for (int outside : {0, 1, 3, -7})
        EXPECT_EQ(tree->Collide(0, 0, 500, 500, 10, outside), outside);
    // Placed elsewhere, the same square hits; the square only touching the
    // root's right edge counts.
    EXPECT_EQ(tree->Collide(450, 500, 500, 500, 10, 9), 1);
    EXPECT_EQ(tree->Collide(0, 0, 101, -1, 1, 9), 1);
    EXPECT_EQ(tree->Collide(0, 0, 101.01f, -1, 1, 9), 9);
}

TEST(QuadTreeTest, CollideInsideTheRootButOffEveryLeafIsZero) {
    // A short diagonal in the top-left quarter: the other quarters stay unmarked.
    const std::vector<float> diagonal = {0, 0, 40, 40};
    auto tree = TQuadTree::Create(diagonal, TZone::LINE, -1, -1, 128, 128, 2);
    ASSERT_EQ(tree->childList.size(), 1u);
    EXPECT_EQ(tree->Collide(0, 0, 90, 90, 8, 5), 0);
    EXPECT_EQ(tree->Collide(0, 0, 10, 10, 8, 5), 1);
}

// Collide against a brute-force twin that looks at every leaf, on random
// polygons of every style. All coordinates are whole numbers and the boxes
// powers of two, so the halving is exact and both must agree everywhere.
TEST(QuadTreeTest, CollideAgreesWithTestingEveryLeaf) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(0, 126), count(2, 9), level(1, 6), styleOf(0, 3);
    std::uniform_int_distribution<int> qpos(-40, 170), qsize(0, 24), off(-3, 3);
    int hits = 0, misses = 0;
    for (int zone = 0; zone < 300; ++zone) {
        std::vector<float> area;
        for (int v = count(rng); v > 0; --v) {
            area.push_back(static_cast<float>(coord(rng)));
            area.push_back(static_cast<float>(coord(rng)));
        }
        const int style = styleOf(rng);
        auto tree = TQuadTree::Create(area, style, -1, -1, 128, 128, level(rng));
        if (!tree) continue;
        std::vector<Box> leaves;
        Leaves(*tree, leaves);
        for (int q = 0; q < 60; ++q) {
            const float ox = static_cast<float>(off(rng)), oy = static_cast<float>(off(rng));
            const float qx = static_cast<float>(qpos(rng)) * 0.5f, qy = static_cast<float>(qpos(rng)) * 0.5f;
            const float qs = static_cast<float>(qsize(rng));
            auto overlaps = [&](const Box& b) {
                const float bx = ox + b.x, by = oy + b.y;
                return !(bx > qx + qs || bx + b.w < qx || by > qy + qs || by + b.h < qy);
            };
            int expected;
            if (!overlaps({tree->posX, tree->posY, tree->sizeX, tree->sizeY})) {
                expected = style;
            } else {
                expected = 0;
                for (const Box& b : leaves) expected |= overlaps(b) ? 1 : 0;
            }
            const int got = tree->Collide(ox, oy, qx, qy, qs, style);
            ASSERT_EQ(got, expected) << "zone " << zone << " square " << qx << "," << qy << " size " << qs;
            (got == 1 ? hits : misses)++;
        }
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

TEST(QuadTreeTest, ReadRejectsCountsBeyondTheData) {
    // Root claims 3 children, 2 are there.
    auto shortOne = RawRecord({{0, 0, 8, 8, 3}, {0, 0, 4, 4, 0}, {4, 0, 4, 4, 0}});
    EXPECT_FALSE(TQuadTree::Read(shortOne));
    // A huge count is refused before anything is allocated for it.
    auto huge = RawRecord({{0, 0, 8, 8, 0x7FFFFFFF}});
    EXPECT_FALSE(TQuadTree::Read(huge));
    // A grandchild count that only fits if the root's remaining siblings
    // are forgotten: 2 children announced, the first claims the last node.
    auto shared = RawRecord({{0, 0, 8, 8, 2}, {0, 0, 4, 4, 1}, {0, 0, 2, 2, 0}});
    EXPECT_FALSE(TQuadTree::Read(shared));
    // Exactly enough, with trailing bytes that are not part of the record.
    auto exact = RawRecord({{0, 0, 8, 8, 2}, {0, 0, 4, 4, 1}, {0, 0, 2, 2, 0}, {4, 4, 4, 4, -3}}, 7);
    auto tree = TQuadTree::Read(exact);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->NodeCount(), 4u);
    EXPECT_EQ(exact.Remaining(), 7);
}

// A record cut short anywhere, or holding a float that is not finite, is
// damaged: none, rather than zeros or NaN in a box.
TEST(QuadTreeTest, ReadOfACutOrNonFiniteRecordGivesNone) {
    platform::MemoryStream cutRoot(std::vector<uint8_t>{0, 0, 0x80, 0x3F});  // posX = 1, the rest missing
    EXPECT_FALSE(TQuadTree::Read(cutRoot));
    const std::vector<RawNode> nodes = {{0, 0, 8, 8, 1}, {0, 0, 4, 4, 0}};
    const std::vector<uint8_t> whole = RawRecord(nodes).Data();
    for (size_t n = 0; n < whole.size(); ++n) {
        platform::MemoryStream cut(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
        EXPECT_FALSE(TQuadTree::Read(cut)) << n;
    }
    for (float bad : {NAN, INFINITY, -INFINITY})
        for (int field = 0; field < 8; ++field) {
            std::vector<RawNode> damaged = nodes;
            float* f[8] = {&damaged[0].x, &damaged[0].y, &damaged[0].w, &damaged[0].h,
                           &damaged[1].x, &damaged[1].y, &damaged[1].w, &damaged[1].h};
            *f[field] = bad;
            auto in = RawRecord(damaged);
            EXPECT_FALSE(TQuadTree::Read(in)) << field << " = " << bad;
        }
    platform::MemoryStream good(whole);
    EXPECT_TRUE(TQuadTree::Read(good));
}

// A chain of single children far deeper than any recursion could go: read,
// queried, drawn, written and freed without running out of stack.
TEST(QuadTreeTest, DeepChainNeedsNoRecursion) {
    const int depth = 400000;
    std::vector<RawNode> nodes(depth, RawNode{0, 0, 10, 10, 1});
    nodes.back().count = 0;
    auto in = RawRecord(nodes);
    auto tree = TQuadTree::Read(in);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->NodeCount(), static_cast<size_t>(depth));
    EXPECT_EQ(tree->Collide(0, 0, 5, 5, 1, 0), 1);
    EXPECT_EQ(Record(*tree).size(), static_cast<size_t>(depth) * 20);
    tree->Draw(0, 0, 1);  // no world: draws nothing, but walks the chain
    tree.reset();
}

class QuadTreeDrawTest : public ::testing::Test {
protected:
    void SetUp() override { OpenPixelWorld(); }
    void TearDown() override { ClosePixelWorld(); }
    static bool Lit(int x, int y) { return Rgb(x, y) != 0; }
};

TEST_F(QuadTreeDrawTest, LeavesFilledOrCrossed) {
    // One leaf: the top-left quarter (-1, -1, 64, 64), drawn at (10, 20).
    const std::vector<float> diagonal = {0, 0, 40, 40};
    auto tree = TQuadTree::Create(diagonal, TZone::LINE, -1, -1, 128, 128, 2);
    tree->Draw(10, 20, 1);
    EXPECT_TRUE(Lit(40, 50));
    EXPECT_FALSE(Lit(110, 120));  // unmarked quarters
    EXPECT_FALSE(Lit(110, 50));
    platform::Cls();
    tree->Draw(10, 20, 0);
    EXPECT_TRUE(Lit(9, 50));    // left side
    EXPECT_TRUE(Lit(40, 83));   // bottom side
    EXPECT_TRUE(Lit(25, 35));   // the diagonal from the top-left
    EXPECT_TRUE(Lit(25, 67));   // the diagonal from the bottom-left
    EXPECT_FALSE(Lit(41, 30));  // inside, off every line
    EXPECT_FALSE(Lit(110, 50));
}

}  // namespace
