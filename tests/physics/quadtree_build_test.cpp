// The tree is built at the cost of its outline: a box that no edge reaches
// is decided once for all its quarters. It must come out node for node as
// the literal build below makes it, which looks at every box down to the
// last tier and merges four whole quarters back into one leaf.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "physics/quadtree.h"
#include "physics/zone.h"

namespace {

namespace literal {

bool Marked(const std::vector<float>& v, int style, float x, float y, float w, float h) {
    const size_t count = v.size() / 2;
    if (style < TZone::LINE || style > TZone::HOLE || count == 0) return false;
    const float x2 = x + w, y2 = y + h;
    auto inside = [&](size_t i) { return x < v[2 * i] && v[2 * i] < x2 && y < v[2 * i + 1] && v[2 * i + 1] < y2; };
    auto meets = [&](size_t a, size_t b) {
        const float ax = v[2 * a], ay = v[2 * a + 1], bx = v[2 * b], by = v[2 * b + 1];
        return TQuadTree::SegmentsMeet(ax, ay, bx, by, x, y, x2, y) ||
               TQuadTree::SegmentsMeet(ax, ay, bx, by, x, y, x, y2) ||
               TQuadTree::SegmentsMeet(ax, ay, bx, by, x2, y, x2, y2) ||
               TQuadTree::SegmentsMeet(ax, ay, bx, by, x, y2, x2, y2);
    };
    if (style == TZone::LINE) {
        if (inside(0)) return true;
        for (size_t i = 1; i < count; ++i)
            if (inside(i) || meets(i - 1, i)) return true;
        return false;
    }
    for (size_t i = 0, prev = count - 1; i < count; prev = i++)
        if (inside(i) || meets(prev, i)) return true;
    if (style == TZone::FILL) return TQuadTree::Inside(v.data(), count, x, y);
    if (style == TZone::HOLE) return !TQuadTree::Inside(v.data(), count, x, y);
    return false;
}

// The nodes in pre-order: box and child count.
void Build(const std::vector<float>& v, int style, float x, float y, float w, float h, int level,
           std::vector<std::string>& out, bool& marked) {
    marked = Marked(v, style, x, y, w, h);
    if (!marked) return;
    const size_t at = out.size();
    out.emplace_back();
    int children = 0, whole = 0;
    std::vector<std::string> below;
    if (level - 1 > 0) {
        const float hw = w / 2, hh = h / 2;
        const float cx[4] = {x, x + hw, x, x + hw}, cy[4] = {y, y, y + hh, y + hh};
        for (int k = 0; k < 4; ++k) {
            std::vector<std::string> child;
            bool childMarked;
            Build(v, style, cx[k], cy[k], hw, hh, level - 1, child, childMarked);
            if (!childMarked) continue;
            ++children;
            if (child.front().back() == '0') ++whole;
            below.insert(below.end(), child.begin(), child.end());
        }
        if (whole == 4) {
            children = 0;
            below.clear();
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "%a %a %a %a %d", x, y, w, h, children);
    out[at] = text;
    out.insert(out.end(), below.begin(), below.end());
}

}  // namespace literal

std::vector<std::string> Nodes(const TQuadTree* tree) {
    std::vector<std::string> out;
    std::vector<const TQuadTree*> stack;
    if (tree) stack.push_back(tree);
    while (!stack.empty()) {
        const TQuadTree* n = stack.back();
        stack.pop_back();
        char text[96];
        std::snprintf(text, sizeof text, "%a %a %a %a %d", n->posX, n->posY, n->sizeX, n->sizeY,
                      static_cast<int>(n->childList.size()));
        out.emplace_back(text);
        for (auto it = n->childList.rbegin(); it != n->childList.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

// Tiers of the tree: 1 for a lone leaf.
int Depth(const TQuadTree& tree) {
    int deepest = 0;
    for (const auto& child : tree.childList) deepest = std::max(deepest, Depth(*child));
    return deepest + 1;
}

std::vector<float> Ring(int vertices, float cx, float cy, float r, float wobble, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-wobble, wobble);
    std::vector<float> v;
    for (int k = 0; k < vertices; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(vertices);
        v.push_back(cx + (r + jitter(rng)) * std::cos(a));
        v.push_back(cy + (r + jitter(rng)) * std::sin(a));
    }
    return v;
}

TEST(QuadTreeBuildTest, SameTreeAsTheLiteralBuild) {
    struct Shape {
        const char* name;
        std::vector<float> v;
    };
    const Shape shapes[] = {
        {"square", {10, 10, 90, 10, 90, 90, 10, 90}},
        {"square on the box's lines", {0, 0, 100, 0, 100, 100, 0, 100}},
        {"triangle", {5, 95, 50, 3, 97, 80}},
        {"concave", {10, 10, 90, 10, 90, 90, 50, 30, 10, 90}},
        {"self-crossing", {10, 10, 90, 90, 90, 10, 10, 90}},
        {"thin sliver", {0, 50, 100, 50.001f, 100, 50.002f}},
        {"two vertices", {20, 20, 80, 70}},
        {"one vertex", {37.5f, 62.5f}},
        {"one vertex on a grid line", {50, 50}},
        {"wobbly ring", Ring(100, 50, 50, 40, 6, 1)},
        {"fine ring", Ring(400, 50, 50, 45, 0.5f, 2)},
    };
    for (const Shape& shape : shapes) {
        for (int style : {TZone::LINE, TZone::LOOP, TZone::FILL, TZone::HOLE}) {
            for (int level : {-1, 0, 1, 2, 3, 5, 8}) {
                SCOPED_TRACE(std::string(shape.name) + ", style " + std::to_string(style) + ", level " +
                             std::to_string(level));
                std::vector<std::string> expected;
                bool marked;
                literal::Build(shape.v, style, 0, 0, 100, 100, level, expected, marked);
                const auto tree = TQuadTree::Create(shape.v, style, 0, 0, 100, 100, level);
                EXPECT_EQ(Nodes(tree.get()), expected);
            }
        }
    }
}

// A deep tree costs what its outline costs: a level that would take the
// literal build hours (a whole box at level 16 is 4^15 cells) is quick,
// and any level beyond MAX_LEVEL builds the MAX_LEVEL tree.
TEST(QuadTreeBuildTest, DeepLevelsAreBoundedAndCostTheOutline) {
    const std::vector<float> square = {0, 0, 100, 0, 100, 100, 0, 100};
    const auto whole = TQuadTree::Create(square, TZone::FILL, 0, 0, 100, 100, TQuadTree::MAX_LEVEL);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->NodeCount(), 1u);  // one leaf: the square covers its box

    const std::vector<float> inner = {10, 10, 90.5f, 10, 90.5f, 90.5f, 10, 90.5f};
    const auto deepest = TQuadTree::Create(inner, TZone::FILL, 0, 0, 100, 100, TQuadTree::MAX_LEVEL);
    for (int level : {TQuadTree::MAX_LEVEL + 1, 1000, 2147483647}) {
        const auto tree = TQuadTree::Create(inner, TZone::FILL, 0, 0, 100, 100, level);
        ASSERT_TRUE(tree);
        EXPECT_EQ(Nodes(tree.get()), Nodes(deepest.get())) << level;
    }
}

// A tree's nodes grow with the outline's length in cells of its finest tier:
// a zigzag of a hundred long edges at MAX_LEVEL would take millions. The build
// gives the deepest tree within MAX_NODES instead, node for node the tree of
// that depth; one tier more would pass the budget. A denser zigzag is within
// the budget too, whatever depth that leaves it.
TEST(QuadTreeBuildTest, LongOutlinesGetTheDeepestTreeWithinTheNodeBudget) {
    auto zigzag = [](int vertices) {
        std::vector<float> v;
        for (int k = 0; k < vertices; ++k) {
            v.push_back(10.0f * static_cast<float>(k));
            v.push_back(k % 2 ? 1000.0f : 0.0f);
        }
        return v;
    };
    const std::vector<float> sparse = zigzag(100);
    const auto tree = TQuadTree::Create(sparse, TZone::LOOP, -1, -1, 1002, 1002, TQuadTree::MAX_LEVEL);
    ASSERT_TRUE(tree);
    EXPECT_LE(tree->NodeCount(), TQuadTree::MAX_NODES);
    const int depth = Depth(*tree);
    EXPECT_LT(depth, TQuadTree::MAX_LEVEL);
    EXPECT_GE(depth, 8);
    const auto asDeep = TQuadTree::Create(sparse, TZone::LOOP, -1, -1, 1002, 1002, depth);
    EXPECT_EQ(Nodes(asDeep.get()), Nodes(tree.get()));
    const auto deeper = TQuadTree::Create(sparse, TZone::LOOP, -1, -1, 1002, 1002, depth + 1);
    EXPECT_EQ(Nodes(deeper.get()), Nodes(tree.get())) << "depth " << depth + 1 << " fits the budget";

    const auto dense = TQuadTree::Create(zigzag(2000), TZone::LINE, -1, -1, 20002, 1002, TQuadTree::MAX_LEVEL);
    ASSERT_TRUE(dense);
    EXPECT_LE(dense->NodeCount(), TQuadTree::MAX_NODES);
}

// The game's level keeps its tree node for node: rebuilt at its own level, it
// is what the literal build makes, far within the budget.
TEST(QuadTreeBuildTest, TheGamesLevelKeepsItsTree) {
    std::shared_ptr<TZone> level = TZone::Load("media/level.knz");  // the tests run in the project's folder
    ASSERT_TRUE(level);
    level->CalcQuadTree(level->GetQTLevel());
    ASSERT_TRUE(level->quadTree);
    const TQuadTree& root = *level->quadTree;
    std::vector<std::string> expected;
    bool marked;
    literal::Build(level->area, level->GetStyle(), root.posX, root.posY, root.sizeX, root.sizeY,
                   level->GetQTLevel(), expected, marked);
    EXPECT_EQ(Nodes(&root), expected);
    EXPECT_LT(expected.size(), TQuadTree::MAX_NODES / 10);
}

}  // namespace
