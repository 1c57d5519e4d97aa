#include "physics/quadtree.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "physics/world.h"
#include "physics/zone.h"
#include "platform/stream.h"

namespace {

// A LIFO of nodes that lives on the call stack while the tree is shallow, as
// every tree that Create builds is, and spills to the heap for deeper ones.
template <class Node>
class NodeStack {
public:
    bool Empty() const { return count_ == 0 && spill_.empty(); }
    void Push(Node* node) {
        if (count_ < FIXED)
            fixed_[count_++] = node;
        else
            spill_.push_back(node);
    }
    Node* Pop() {
        if (!spill_.empty()) {
            Node* node = spill_.back();
            spill_.pop_back();
            return node;
        }
        return fixed_[--count_];
    }
    // The children of `node`, so that they come off in list order.
    void PushChildren(Node& node) {
        for (auto it = node.childList.rbegin(); it != node.childList.rend(); ++it) Push(it->get());
    }

private:
    static constexpr size_t FIXED = 96;
    Node* fixed_[FIXED];
    size_t count_ = 0;
    std::vector<Node*> spill_;
};

// The outline's pieces that may matter to a box: edges (a vertex pair) and,
// for a line of one vertex, the vertex alone (b == ALONE). A box is marked when
// a piece's vertex lies strictly inside it or an edge meets one of its
// sides; and, for FILL and HOLE, when no piece does, by whether its top-left
// corner lies inside the polygon. A box that no piece reaches is so at every
// depth below it: its quarters need no look of their own.
struct Piece {
    static constexpr uint32_t ALONE = UINT32_MAX;
    uint32_t a, b;
};

struct Outline {
    const float* xy;
    size_t count;
    int style;
};

bool StrictlyInside(const Outline& o, uint32_t i, float x, float y, float x2, float y2) {
    const float vx = o.xy[2 * i];
    const float vy = o.xy[2 * i + 1];
    return x < vx && vx < x2 && y < vy && vy < y2;
}

bool MeetsSide(const Outline& o, const Piece& p, float x, float y, float x2, float y2) {
    if (p.b == Piece::ALONE) return false;
    const float ax = o.xy[2 * p.a], ay = o.xy[2 * p.a + 1];
    const float bx = o.xy[2 * p.b], by = o.xy[2 * p.b + 1];
    return TQuadTree::SegmentsMeet(ax, ay, bx, by, x, y, x2, y) ||    // top
           TQuadTree::SegmentsMeet(ax, ay, bx, by, x, y, x, y2) ||    // left
           TQuadTree::SegmentsMeet(ax, ay, bx, by, x2, y, x2, y2) ||  // right
           TQuadTree::SegmentsMeet(ax, ay, bx, by, x, y2, x2, y2);    // bottom
}

// Whether the piece reaches the box: one of its vertices strictly inside,
// or an edge meeting a side.
bool Reaches(const Outline& o, const Piece& p, float x, float y, float x2, float y2) {
    return StrictlyInside(o, p.a, x, y, x2, y2) ||
           (p.b != Piece::ALONE && StrictlyInside(o, p.b, x, y, x2, y2)) || MeetsSide(o, p, x, y, x2, y2);
}

// A box that no piece reaches: marked when the polygon covers it.
bool Covered(const Outline& o, float x, float y) {
    if (o.style == TZone::FILL) return TQuadTree::Inside(o.xy, o.count, x, y);
    if (o.style == TZone::HOLE) return !TQuadTree::Inside(o.xy, o.count, x, y);
    return false;
}

// The nodes a build may still make.
struct Budget {
    size_t nodesLeft = TQuadTree::MAX_NODES;
    bool passed = false;
};

// The tree over the box for the pieces that reach it, `level` tiers deep at
// most (a bounded depth: the recursion is that deep). `pieces` holds the
// parent's pieces from `from` on; the box's own are appended after them and
// dropped again on return. None, with the budget passed, once the tree needs
// more nodes than the budget has left.
std::unique_ptr<TQuadTree> Build(const Outline& o, std::vector<Piece>& pieces, size_t from, float x, float y,
                                 float w, float h, int level, Budget& budget) {
    const float x2 = x + w;
    const float y2 = y + h;
    const size_t mine = pieces.size();
    for (size_t k = from; k < mine; ++k)
        if (Reaches(o, pieces[k], x, y, x2, y2)) pieces.push_back(pieces[k]);
    const bool reached = pieces.size() > mine;
    if (!reached && !Covered(o, x, y)) return nullptr;
    if (budget.nodesLeft == 0) {
        budget.passed = true;
        pieces.resize(mine);
        return nullptr;
    }
    --budget.nodesLeft;
    auto node = std::make_unique<TQuadTree>();
    node->posX = x;
    node->posY = y;
    node->sizeX = w;
    node->sizeY = h;
    level = level - 1;
    // Without a piece every quarter, at every depth, is covered as this box
    // is: they would all be whole and merge back into this leaf.
    if (level > 0 && reached) {
        const float hw = w / 2;
        const float hh = h / 2;
        const float cornerX[4] = {x, x + hw, x, x + hw};
        const float cornerY[4] = {y, y, y + hh, y + hh};
        int wholeQuarters = 0;
        for (int k = 0; k < 4 && !budget.passed; ++k) {
            std::unique_ptr<TQuadTree> child = Build(o, pieces, mine, cornerX[k], cornerY[k], hw, hh, level, budget);
            if (!child) continue;
            if (child->childList.empty()) ++wholeQuarters;
            node->childList.push_back(std::move(child));
        }
        // Four wholly marked quarters make this box wholly marked: a leaf.
        if (wholeQuarters == 4) node->childList.clear();
    }
    pieces.resize(mine);
    if (budget.passed) return nullptr;
    return node;
}

// How many of `tiers` tiers Build may make within MAX_NODES: the nodes it
// makes (before whole quarters merge), counted tier by tier, a box and the
// pieces that reach it at a time, until the count passes the budget.
int TiersWithinBudget(const Outline& o, const std::vector<Piece>& all, float x, float y, float w, float h,
                      int tiers) {
    struct Box {
        float x, y, w, h;
        size_t begin, end;  // its pieces
    };
    std::vector<Box> boxes, next;
    std::vector<Piece> pieces, nextPieces;
    for (const Piece& p : all)
        if (Reaches(o, p, x, y, x + w, y + h)) pieces.push_back(p);
    if (!pieces.empty()) boxes.push_back({x, y, w, h, 0, pieces.size()});
    size_t nodes = 1;
    for (int tier = 2; tier <= tiers; ++tier) {
        next.clear();
        nextPieces.clear();
        for (const Box& b : boxes) {
            const float hw = b.w / 2;
            const float hh = b.h / 2;
            for (int k = 0; k < 4; ++k) {
                const float cx = b.x + (k & 1 ? hw : 0.0f);
                const float cy = b.y + (k & 2 ? hh : 0.0f);
                const size_t begin = nextPieces.size();
                for (size_t i = b.begin; i < b.end; ++i)
                    if (Reaches(o, pieces[i], cx, cy, cx + hw, cy + hh)) nextPieces.push_back(pieces[i]);
                if (nextPieces.size() > begin)
                    next.push_back({cx, cy, hw, hh, begin, nextPieces.size()});
                else if (!Covered(o, cx, cy))
                    continue;
                if (++nodes > TQuadTree::MAX_NODES) return tier - 1;
            }
        }
        if (next.empty()) break;
        boxes.swap(next);
        pieces.swap(nextPieces);
    }
    return tiers;
}

// One node's fields and its child count; false when the stream ends first or
// a float is not finite, which makes the record damaged.
bool ReadNode(platform::TStream& s, TQuadTree& node, int32_t& children) {
    if (s.Remaining() < TQuadTree::RECORD_NODE_BYTES) return false;
    node.posX = platform::ReadFloat(s);
    node.posY = platform::ReadFloat(s);
    node.sizeX = platform::ReadFloat(s);
    node.sizeY = platform::ReadFloat(s);
    children = platform::ReadInt(s);
    return std::isfinite(node.posX) && std::isfinite(node.posY) && std::isfinite(node.sizeX) &&
           std::isfinite(node.sizeY);
}

}  // namespace

TQuadTree::~TQuadTree() {
    if (childList.empty()) return;
    // Detach every descendant before it dies, so that no destructor recurses.
    std::vector<std::unique_ptr<TQuadTree>> pending = std::move(childList);
    childList.clear();
    while (!pending.empty()) {
        std::unique_ptr<TQuadTree> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<TQuadTree>& child : node->childList) pending.push_back(std::move(child));
        node->childList.clear();
    }
}

std::shared_ptr<TQuadTree> TQuadTree::Create(const std::vector<float>& area, int style, float x,
                                             float y, float w, float h, int level) {
    const Outline outline{area.data(), area.size() / 2, style};
    if (style < TZone::LINE || style > TZone::HOLE || outline.count == 0) return nullptr;
    std::vector<Piece> pieces;
    const auto count = static_cast<uint32_t>(outline.count);
    if (style == TZone::LINE) {
        if (count == 1) pieces.push_back({0, Piece::ALONE});
        for (uint32_t i = 1; i < count; ++i) pieces.push_back({i - 1, i});
    } else {
        for (uint32_t i = 0, prev = count - 1; i < count; prev = i++) pieces.push_back({prev, i});
    }
    const int asked = std::clamp(level, 0, MAX_LEVEL);  // 1 and below: the root alone
    Budget budget;
    std::unique_ptr<TQuadTree> tree = Build(outline, pieces, 0, x, y, w, h, asked, budget);
    if (!budget.passed) return tree;
    // Too many nodes at that depth: the deepest tree within the budget.
    // Fewer tiers halve the cells along the outline, and with them its nodes.
    const int tiers = TiersWithinBudget(outline, pieces, x, y, w, h, asked);
    budget = Budget{};
    return Build(outline, pieces, 0, x, y, w, h, tiers, budget);
}

int TQuadTree::Collide(float offX, float offY, float qx, float qy, float qsize, int outside) const {
    const float qx2 = qx + qsize;
    const float qy2 = qy + qsize;
    auto misses = [&](const TQuadTree& n) {
        const float bx = offX + n.posX;
        const float by = offY + n.posY;
        return bx > qx2 || bx + n.sizeX < qx || by > qy2 || by + n.sizeY < qy;
    };
    if (misses(*this)) return outside;
    if (childList.empty()) return 1;
    NodeStack<const TQuadTree> stack;
    stack.PushChildren(*this);
    while (!stack.Empty()) {
        const TQuadTree& n = *stack.Pop();
        if (misses(n)) continue;
        if (n.childList.empty()) return 1;
        stack.PushChildren(n);
    }
    return 0;
}

int TQuadTree::Draw(float offX, float offY, int filled) const {
    NodeStack<const TQuadTree> stack;
    stack.Push(this);
    while (!stack.Empty()) {
        const TQuadTree& n = *stack.Pop();
        if (!n.childList.empty()) {
            stack.PushChildren(n);
            continue;
        }
        const float x = offX + n.posX;
        const float y = offY + n.posY;
        const float w = n.sizeX;
        const float h = n.sizeY;
        if (filled) {
            TPhysics::DrawRect(x, y, w, h);
        } else {
            TPhysics::DrawLine(x, y, x + w, y);
            TPhysics::DrawLine(x + w, y, x + w, y + h);
            TPhysics::DrawLine(x + w, y + h, x, y + h);
            TPhysics::DrawLine(x, y + h, x, y);
            TPhysics::DrawLine(x, y, x + w, y + h);
            TPhysics::DrawLine(x, y + h, x + w, y);
        }
    }
    return 0;
}

int TQuadTree::Write(platform::TStream& stream) const {
    NodeStack<const TQuadTree> stack;
    stack.Push(this);
    while (!stack.Empty()) {
        const TQuadTree& n = *stack.Pop();
        platform::WriteFloat(stream, n.posX);
        platform::WriteFloat(stream, n.posY);
        platform::WriteFloat(stream, n.sizeX);
        platform::WriteFloat(stream, n.sizeY);
        platform::WriteInt(stream, static_cast<int32_t>(n.childList.size()));
        stack.PushChildren(n);
    }
    return 0;
}

std::shared_ptr<TQuadTree> TQuadTree::Read(platform::TStream& stream) {
    auto root = std::make_shared<TQuadTree>();
    // Nodes announced by the counts read so far and not read yet; each needs
    // its 20 bytes, so a count beyond what is left marks a damaged record
    // before anything is allocated for it.
    int64_t pending = 0;
    auto announce = [&](int32_t count) {
        if (count <= 0) return true;
        pending += count;
        return pending * RECORD_NODE_BYTES <= stream.Remaining();
    };

    struct Frame {
        TQuadTree* node;
        int32_t childrenLeft;
    };
    std::vector<Frame> open;
    int32_t rootCount = 0;
    if (!ReadNode(stream, *root, rootCount) || !announce(rootCount)) return nullptr;
    if (rootCount > 0) open.push_back({root.get(), rootCount});
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.childrenLeft == 0) {
            open.pop_back();
            continue;
        }
        --top.childrenLeft;
        --pending;
        auto child = std::make_unique<TQuadTree>();
        TQuadTree* raw = child.get();
        top.node->childList.push_back(std::move(child));
        int32_t count = 0;  // `top` may not survive the push below
        if (!ReadNode(stream, *raw, count) || !announce(count)) return nullptr;
        if (count > 0) open.push_back({raw, count});
    }
    return root;
}

size_t TQuadTree::NodeCount() const {
    size_t nodes = 0;
    NodeStack<const TQuadTree> stack;
    stack.Push(this);
    while (!stack.Empty()) {
        ++nodes;
        stack.PushChildren(*stack.Pop());
    }
    return nodes;
}

size_t TQuadTree::LeafCount() const {
    size_t leaves = 0;
    NodeStack<const TQuadTree> stack;
    stack.Push(this);
    while (!stack.Empty()) {
        const TQuadTree& n = *stack.Pop();
        if (n.childList.empty()) ++leaves;
        stack.PushChildren(n);
    }
    return leaves;
}

bool TQuadTree::SegmentsMeet(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                             float y4) {
    // The two intersection parameters, measured from the segment midpoints in
    // half-lengths, are N2 / D and N1 / D; both must lie within -1..1.
    const float d1x = x2 - x1, d1y = y2 - y1;
    const float d2x = x4 - x3, d2y = y4 - y3;
    const float tx = (x3 + x4) - (x1 + x2);
    const float ty = (y3 + y4) - (y1 + y2);
    const float D = d1y * d2x - d1x * d2y;
    const float N1 = d1x * ty - d1y * tx;
    const float N2 = d2x * ty - d2y * tx;
    const float limit = std::fabs(D);
    return std::fabs(N2) <= limit && std::fabs(N1) <= limit;
}

int TQuadTree::WindingSum(const float* xy, size_t count, float cx, float cy, float offX, float offY) {
    if (count == 0) return 0;
    float xPrev = xy[2 * (count - 1)] + offX;
    float yPrev = xy[2 * (count - 1) + 1] + offY;
    int qPrev = Quadrant(xPrev, yPrev, cx, cy);
    int sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const float xi = xy[2 * i] + offX;
        const float yi = xy[2 * i + 1] + offY;
        const int q = Quadrant(xi, yi, cx, cy);
        sum += WindingStep(xPrev, yPrev, qPrev, xi, yi, q, cx, cy);
        qPrev = q;
        xPrev = xi;
        yPrev = yi;
    }
    return sum;
}
