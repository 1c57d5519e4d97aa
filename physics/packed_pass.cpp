#include "physics/packed_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>

#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/contact_log.h"
#include "physics/helper_thread.h"
#include "physics/mass.h"
#include "physics/pass_mask.h"
#include "physics/scan_grid.h"
#include "physics/solver_math.h"
#include "physics/world.h"
#include "platform/cpu.h"

namespace kinetra {

namespace {

// The numbers of one mass that the pass reads and moves, side by side: a
// contact reads all of them for both of its masses.
struct PointData {
    float x, y, oldX, oldY;
    float radius, mass, friction;
    int32_t frozen;
};

// The copies the pass works on, indexed by point: the snapshot's masses
// first, in snapshot order, then the other masses the pass may move (masses
// of constraints and masses filed in the grid that are not in the mass list).
struct Points {
    std::vector<int32_t> slot;  // the mass store slot of each point
    std::vector<PointData> data;
    std::vector<float> group;
    std::vector<TMass*> owner;  // for the events

    int32_t Count() const { return static_cast<int32_t>(slot.size()); }
    SolverPoint At(int32_t p) {
        PointData& d = data[static_cast<size_t>(p)];
        return SolverPoint{d.x, d.y, d.oldX, d.oldY, d.radius, d.mass, d.friction, d.frozen};
    }
    // Copies every field of every point from its mass.
    void Gather() {
        data.resize(slot.size());
        group.resize(slot.size());
        owner.resize(slot.size());
        for (size_t k = 0; k < slot.size(); ++k) {
            const MassHot& hot = MassStore::Hot(slot[k]);
            const MassCold& cold = MassStore::Cold(slot[k]);
            data[k] = PointData{hot.posX,   hot.posY,  cold.oldPosX,  cold.oldPosY,
                                hot.radius, cold.mass, cold.friction, hot.frozen};
            group[k] = hot.colGroup;
            owner[k] = cold.owner;
        }
    }
    // Puts the positions back: nothing else of a mass changes in the pass.
    void Scatter() const {
        for (size_t k = 0; k < slot.size(); ++k) {
            MassHot& hot = MassStore::Hot(slot[k]);
            MassCold& cold = MassStore::Cold(slot[k]);
            hot.posX = data[k].x;
            hot.posY = data[k].y;
            cold.oldPosX = data[k].oldX;
            cold.oldPosY = data[k].oldY;
        }
    }
};

struct Constraints {
    std::vector<int32_t> a, b;  // points
    std::vector<float> restLength, stiffness;

    void Resize(size_t count) {
        a.resize(count);
        b.resize(count);
        restLength.resize(count);
        stiffness.resize(count);
    }
};

constexpr size_t PREFETCH_AHEAD = 8;

// A block of grid cells: columns first .. last, rows top .. bottom.
struct CellRange {
    int16_t first, last, top, bottom;
};

// The sides of a split iteration.
constexpr int LEFT = 0;
constexpr int RIGHT = 1;

// How a split iteration shares out its work. The grid's columns up to
// `middle` are the left side's, the others the right side's. Each side runs
// on a thread of its own: it relaxes its constraints, and once both sides
// have, brings its cells up to date and takes, in order, the turns of the
// masses filed in its columns. Bodies (masses joined by constraints) each
// belong to the side where their first mass was filed at the step's first
// split iteration: a body's constraints all go to that side, so the sides
// relax no mass in common, and so do the turns of its masses filed in the
// two columns at the middle, so that a body lying across the middle is not
// taken turn by turn on both sides. A turn that touches cells a turn of the
// other side touches, and comes after it, waits until that turn is done; so
// the outcome is the one of every job in order on one thread.
//
// A turn of a mass filed in column p and row r may file it in columns
// p - 1 .. p + 1 and rows r - 1 .. r + 1, and so touches no cell outside
// columns p - 2 .. p + 2 and rows r - 2 .. r + 2: turns more than four
// columns or rows apart never meet. A turn that would move its mass further
// makes the split fail. Masses move little within an iteration, and a pile
// made in rows has its rows' turns far apart in height.
struct SplitPlan {
    int middle = 0;  // the left side's last column
    // Per cell, its column and row (cells are numbered column by column).
    std::vector<int16_t> columnOf, rowOf;
    std::vector<int32_t> perColumn;  // scratch: turns per grid column

    // The constraints each side relaxes, in order, for the whole step.
    std::vector<int32_t> relax[2];
    // Per point, the first point of its body; kept while the packed
    // constraints stay the same.
    std::vector<int32_t> bodyOf;
    std::vector<int32_t> packedA, packedB;  // the constraints bodyOf was made for
    // Per point, the side of its body for the step: where its first point was filed.
    std::vector<uint8_t> bodySide;

    // Each side's own turn plan. Per turn of the side: whether it touches
    // the other side's cells, and whether it waits for a turn of the other
    // side and which (index + 1).
    struct Turns {
        enum : uint8_t { MINE = 1, NEAR = 2, OTHER_CELLS = 4 };
        std::vector<uint8_t> flags;
        std::vector<uint32_t> after;
        std::vector<uint32_t> lastOther;  // scratch: per cell, the other side's last turn there (index + 1)
        uint32_t count = 0;
    } turns[2];
};

// What a side has done, as far as the other side waits for it: whether its
// constraints are relaxed and its cells up to date, and its last turn near
// the middle (index + 1); on a line of its own.
struct alignas(64) Progress {
    std::atomic<uint32_t> relaxed{0};
    std::atomic<uint32_t> compacted{0};
    std::atomic<uint32_t> turned{0};

    void Reset() {
        relaxed.store(0, std::memory_order_relaxed);
        compacted.store(0, std::memory_order_relaxed);
        turned.store(0, std::memory_order_relaxed);
    }
};

// The time a side spent on an iteration, waiting included, and waiting for
// the other side, in seconds; each side writes its own.
struct alignas(64) SideClock {
    double spent = 0;
    double waited = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SplitSettings splitSettings;
SplitCounts splitCounts;

class PackedPass {
public:
    bool Run(TPhysics& world, const std::vector<int32_t>& snapshot,
             const std::vector<TConstraint*>& constraints, int iterations);
    // Lets the next step split again at once, after a retry.
    void StopResting() { resting_ = 0; }

private:
    int32_t PointOf(int32_t slot);
    // Copies the masses and constraints; twoThreads reads the constraints
    // with the helper's help.
    bool Pack(const std::vector<int32_t>& snapshot,
              const std::vector<TConstraint*>& constraints, bool twoThreads);
    // Copies constraints from .. to - 1, with their masses' slots for points.
    void ReadConstraints(const std::vector<TConstraint*>& constraints, size_t from, size_t to);
    void FileInCells();
    void FileInOneRow();
    void Forget();

    void RelaxOne(size_t k);
    void Relax();
    // Brings cells firstCell .. endCell - 1 up to date (see ScanGrid::Compact).
    void Compact(int firstCell, int endCell);
    void Bounds(int32_t j, int side);
    // Point j's turn with the grid on: bounds, re-filing, contacts. False,
    // having done only the bounds, when j's cell would lie outside `room`.
    bool GridTurn(int32_t j, int side, CellRange room);
    void PairPass(int32_t j);
    void Contact(int32_t a, int32_t b, int side);

    // One iteration with every turn in order on this thread. False when
    // split and the left side ran out of room (what it filed or logged after that is lost).
    bool IterateInOrder();
    bool WorthSplitting() const;
    bool RunSplit(int iterations);
    // Places the middle; false when the iteration is not worth splitting.
    bool PlanSplit();
    // Shares the constraints out between the sides, for the step.
    void ShareConstraints();
    void PlanTurns(int side);
    void TakeSide(int side);
    // Plans the side's turns, then relaxes its constraints, brings its cells
    // up to date and takes its turns; false when the split fails.
    bool TakeJobs(int side);
    // Updates perTurn_ from the clocks of a split iteration; false when the
    // split has lately taken about as long as one thread would.
    bool Time();
    // Waits until the other side's `progress` reaches `count`, `seen` being
    // its value as last read; false on abort.
    bool WaitFor(int side, const std::atomic<uint32_t>& progress, uint32_t count, uint32_t& seen);

    void PutGridBack();
    // The positions, and with the grid on the cells, back to the masses and the world.
    void PutBack();

    // Cells are numbered column by column, as the scan visits them.
    int CellAt(int gx, int gy) const { return gx * size_ + gy; }
    void Publish();

    TPhysics* world_ = nullptr;
    std::vector<int32_t> pointOf_;  // per mass store slot: its point, or -1
    Points points_;
    Constraints constraints_;
    int32_t turns_ = 0;  // the points that take a turn: the snapshot's
    // With the grid on, the world's cells; with it off, one row of the
    // snapshot's points in snapshot order, which the pass only scans.
    ScanGrid grid_;
    ContactLog log_;
    bool gridOn_ = false;
    bool logging_ = false;
    int size_ = 0;  // cells per axis
    float ratioX_ = 0, ratioY_ = 0;
    std::vector<int32_t> cellSlots_;  // scratch for putting a cell back

    SplitPlan plan_;
    Progress progress_[2];
    SideClock clocks_[2];
    // Seconds per turn of each side, as last measured: the cores need not
    // be equally fast, and the middle goes where it evens out their time.
    double perTurn_[2] = {0, 0};
    double splitShare_ = 0.6;  // a split iteration's time over one thread's, smoothed
    alignas(64) std::atomic<bool> abort_{false};  // read by both sides on every turn
    std::function<void()> rightSide_ = [this] { TakeSide(RIGHT); };
    std::function<void()> putBack_ = [this] { PutBack(); };
    // The helper's half of reading the constraints.
    const std::vector<TConstraint*>* readList_ = nullptr;
    size_t readFrom_ = 0;
    std::function<void()> readRest_ = [this] { ReadConstraints(*readList_, readFrom_, readList_->size()); };
    // How much room each side of a split step has, as multiples of what
    // usually does (see RunSplit); doubled after running out.
    static constexpr size_t MAX_ROOM = 64;
    size_t logRoom_ = 1;
    size_t gridRoom_ = 1;
    int resting_ = 0;  // steps left to run on one thread after a retry
};

int32_t PackedPass::PointOf(int32_t slot) {
    int32_t& point = pointOf_[static_cast<size_t>(slot)];
    if (point < 0) {
        point = points_.Count();
        points_.slot.push_back(slot);
    }
    return point;
}

void PackedPass::Forget() {
    for (int32_t slot : points_.slot) pointOf_[static_cast<size_t>(slot)] = -1;
    points_.slot.clear();
}

bool PackedPass::Pack(const std::vector<int32_t>& snapshot,
                      const std::vector<TConstraint*>& constraints, bool twoThreads) {
    pointOf_.resize(static_cast<size_t>(MassStore::Used()), -1);
    points_.slot.clear();
    for (int32_t slot : snapshot) PointOf(slot);
    turns_ = points_.Count();
    if (turns_ != static_cast<int32_t>(snapshot.size())) return false;  // a slot twice

    // The constraints' numbers and masses' slots; on two threads for a step
    // that is to split, as the constraints lie about the heap.
    const size_t count = constraints.size();
    constraints_.Resize(count);
    readList_ = &constraints;
    readFrom_ = twoThreads ? count / 2 : count;
    HelperThread* helper = twoThreads ? HelperThread::Get() : nullptr;
    if (helper) helper->Start(readRest_);
    ReadConstraints(constraints, 0, readFrom_);
    if (helper) helper->Wait();
    // Slots to points, in order, so that masses met first in a constraint
    // are numbered alike either way.
    for (size_t k = 0; k < count; ++k) {
        constraints_.a[k] = PointOf(constraints_.a[k]);
        constraints_.b[k] = PointOf(constraints_.b[k]);
    }

    if (!gridOn_) {
        points_.Gather();
        FileInOneRow();
        return true;
    }
    FileInCells();
    points_.Gather();
    for (int32_t j = 0; j < turns_; ++j)
        if (grid_.CellOf(j) < 0) return false;
    return true;
}

void PackedPass::ReadConstraints(const std::vector<TConstraint*>& constraints, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
        // The constraints lie about the heap: ask for the next ones early.
        // A constraint spans several lines (its masses and slots lie past
        // the first): ask for all of them.
        if (k + PREFETCH_AHEAD < to) {
            const char* ahead = reinterpret_cast<const char*>(constraints[k + PREFETCH_AHEAD]);
            for (size_t at = 0; at < sizeof(TConstraint); at += 64) __builtin_prefetch(ahead + at);
        }
        TConstraint* c = constraints[k];
        constraints_.a[k] = c->MassSlot(0);
        constraints_.b[k] = c->MassSlot(1);
        constraints_.restLength[k] = c->restLength;
        constraints_.stiffness[k] = c->stiffness;
    }
}

void PackedPass::FileInCells() {
    // Every point is a mass of the store: as many points as slots at most.
    grid_.Reset(size_ * size_, MassStore::Used());
    for (int gx = 0; gx < size_; ++gx) {
        for (int gy = 0; gy < size_; ++gy) {
            const TGridCell& cell = world_->shiftgrid[gx][gy];
            const int c = CellAt(gx, gy);
            // Room for every mass to be re-filed here once before a squeeze.
            grid_.Reserve(c, 2 * static_cast<uint32_t>(cell.Count()) + PASS_LANES);
            cell.ForEachSlot([&](int32_t slot) {
                // Masses filed in the grid take part in contacts whether
                // listed or not. The numbers are those Gather copies.
                const MassHot& hot = MassStore::Hot(slot);
                grid_.Append(c, PointOf(slot), hot.posX, hot.posY, hot.radius, hot.colGroup);
            });
        }
    }
}

void PackedPass::FileInOneRow() {
    grid_.Reset(1, points_.Count());
    grid_.Reserve(0, static_cast<uint32_t>(turns_));
    for (int32_t p = 0; p < turns_; ++p) {
        const PointData& d = points_.data[static_cast<size_t>(p)];
        grid_.Append(0, p, d.x, d.y, d.radius, points_.group[static_cast<size_t>(p)]);
    }
}

void PackedPass::RelaxOne(size_t k) {
    const Constraints& c = constraints_;
    RelaxDistance(points_.At(c.a[k]), points_.At(c.b[k]), c.restLength[k], c.stiffness[k]);
}

void PackedPass::Relax() {
    for (size_t k = 0; k < constraints_.a.size(); ++k) RelaxOne(k);
}

void PackedPass::Compact(int firstCell, int endCell) {
    grid_.Compact(firstCell, endCell, [this](int32_t p, float& x, float& y) {
        x = points_.data[static_cast<size_t>(p)].x;
        y = points_.data[static_cast<size_t>(p)].y;
    });
}

void PackedPass::Bounds(int32_t j, int side) {
    PointData& d = points_.data[static_cast<size_t>(j)];
    PushInsideBounds(*world_, d.x, d.y, d.oldX, d.oldY, d.radius, d.friction, [&](float x, float y, float depth) {
        if (logging_) log_.Bounds(j, x, y, depth, side);
    });
}

void PackedPass::Contact(int32_t a, int32_t b, int side) {
    float x, y, force;
    if (!ResolveContact(points_.At(a), points_.At(b), x, y, force)) return;
    if (logging_) log_.Pair(a, b, x, y, force, side);
    // a is the point taking its turn: its entry is brought up to date when
    // the turn ends (see GridTurn).
    const PointData& db = points_.data[static_cast<size_t>(b)];
    grid_.Sync(b, db.x, db.y);
}

bool PackedPass::GridTurn(int32_t j, int side, CellRange room) {
    Bounds(j, side);
    const PointData& d = points_.data[static_cast<size_t>(j)];
    const int cx = CellIndex(d.x, ratioX_, size_ - 1);
    const int cy = CellIndex(d.y, ratioY_, size_ - 1);
    if (cx < room.first || cx > room.last || cy < room.top || cy > room.bottom) return false;
    const float group = points_.group[static_cast<size_t>(j)];
    grid_.Remove(j);
    grid_.Append(CellAt(cx, cy), j, d.x, d.y, d.radius, group, side);
    if (group == 0.0f) return true;  // passes nobody
    // The turn's own entry only matters to the turn itself when it passes
    // its own group rule, which only a NaN group does; otherwise it is
    // brought up to date once, at the end of the turn.
    const bool meetsItself = group != group;
    for (int gx = cx - 1; gx <= cx + 1; ++gx) {
        if (gx < 0 || gx >= size_) continue;
        for (int gy = cy - 1; gy <= cy + 1; ++gy) {
            if (gy < 0 || gy >= size_) continue;
            grid_.Scan(CellAt(gx, gy), d.x, d.y, d.radius, group, [&](int32_t o) {
                Contact(j, o, side);
                if (meetsItself) grid_.Sync(j, d.x, d.y);
            });
        }
    }
    grid_.Sync(j, d.x, d.y);
    return true;
}

void PackedPass::PairPass(int32_t j) {
    const float group = points_.group[static_cast<size_t>(j)];
    if (group == 0.0f) return;  // passes nobody
    const PointData& d = points_.data[static_cast<size_t>(j)];
    // The row holds point k at entry k: the points after j. Later turns scan
    // only the entries after their own, so j's entry is read again only
    // once Compact has copied it afresh.
    grid_.ScanFrom(0, static_cast<uint32_t>(j) + 1, d.x, d.y, d.radius, group, [&](int32_t o) { Contact(j, o, LEFT); });
}

void PackedPass::PutGridBack() {
    for (int gx = 0; gx < size_; ++gx) {
        for (int gy = 0; gy < size_; ++gy) {
            cellSlots_.clear();
            grid_.ForEach(CellAt(gx, gy), [&](int32_t p) {
                const int32_t slot = points_.slot[static_cast<size_t>(p)];
                cellSlots_.push_back(slot);
                if (p < turns_) {  // re-filed by its turns
                    MassCold& cold = MassStore::Cold(slot);
                    cold.gridx = gx;
                    cold.gridy = gy;
                }
            });
            world_->shiftgrid[gx][gy].Refill(cellSlots_);
        }
    }
}

void PackedPass::Publish() {
    for (const ContactLog::Record& r : log_.Records()) {
        TMass& mass = *points_.owner[static_cast<size_t>(r.a)];
        if (r.b == ContactLog::BOUNDS)
            TColEvent::QueueFirstContact(mass, TColEvent::MASS_BOUNDS, *world_, r.x, r.y, r.force);
        else
            TColEvent::QueueFirstContact(mass, TColEvent::MASS_MASS, *points_.owner[static_cast<size_t>(r.b)],
                                         r.x, r.y, r.force);
    }
}

bool PackedPass::IterateInOrder() {
    Relax();
    Compact(0, grid_.Cells());
    const auto edge = static_cast<int16_t>(size_ - 1);
    const CellRange whole{0, edge, 0, edge};
    for (int32_t j = 0; j < turns_; ++j) {
        if (gridOn_) {
            GridTurn(j, LEFT, whole);
        } else {
            Bounds(j, LEFT);
            PairPass(j);
        }
    }
    return !grid_.Failed(LEFT) && !log_.Failed(LEFT);
}

bool PackedPass::WorthSplitting() const {
    if (!gridOn_ || turns_ < splitSettings.minMasses || resting_ > 0 || splitSettings.threads == 1) return false;
    if (splitSettings.threads == 0) {
        static const bool twoCores = platform::UsableCores() >= 2;
        if (!twoCores) return false;
    }
    return HelperThread::Get() != nullptr;
}

bool PackedPass::PlanSplit() {
    SplitPlan& plan = plan_;
    if (size_ < 8) return false;
    const auto cells = static_cast<size_t>(size_ * size_);
    if (plan.columnOf.size() != cells) {
        plan.columnOf.resize(cells);
        plan.rowOf.resize(cells);
        for (int gx = 0; gx < size_; ++gx) {
            for (int gy = 0; gy < size_; ++gy) {
                plan.columnOf[static_cast<size_t>(CellAt(gx, gy))] = static_cast<int16_t>(gx);
                plan.rowOf[static_cast<size_t>(CellAt(gx, gy))] = static_cast<int16_t>(gy);
            }
        }
    }
    plan.perColumn.assign(static_cast<size_t>(size_), 0);
    for (int32_t j = 0; j < turns_; ++j)
        ++plan.perColumn[static_cast<size_t>(plan.columnOf[static_cast<size_t>(grid_.CellOf(j))])];

    // The middle that leaves the slower side shortest. A measure far off (a
    // side interrupted for long) moves it at most to where one side has
    // twice the work of the other.
    double left = 1.0;
    if (perTurn_[LEFT] > 0 && perTurn_[RIGHT] > 0) left = std::clamp(perTurn_[LEFT] / perTurn_[RIGHT], 0.5, 2.0);
    double best = INFINITY;
    int32_t evenBest = turns_;  // the longer side, in turns, at the most even middle
    int32_t onLeft = 0;
    for (int middle = 0; middle + 1 < size_; ++middle) {
        onLeft += plan.perColumn[static_cast<size_t>(middle)];
        const int32_t onRight = turns_ - onLeft;
        evenBest = std::min(evenBest, std::max(onLeft, onRight));
        const double cost = std::max(left * onLeft, static_cast<double>(onRight));
        if (cost < best) {
            best = cost;
            plan.middle = middle;
        }
    }
    if (evenBest > turns_ - turns_ / 4) return false;  // too little to share
    return true;
}

void PackedPass::ShareConstraints() {
    SplitPlan& plan = plan_;
    const size_t count = constraints_.a.size();
    const auto points = static_cast<size_t>(points_.Count());
    if (plan.packedA != constraints_.a || plan.packedB != constraints_.b || plan.bodyOf.size() != points) {
        // The bodies: the union of points joined by constraints.
        plan.packedA = constraints_.a;
        plan.packedB = constraints_.b;
        std::vector<int32_t>& parent = plan.bodyOf;
        parent.resize(points);
        for (size_t p = 0; p < points; ++p) parent[p] = static_cast<int32_t>(p);
        auto find = [&](int32_t p) {
            while (parent[static_cast<size_t>(p)] != p) {
                parent[static_cast<size_t>(p)] = parent[static_cast<size_t>(parent[static_cast<size_t>(p)])];
                p = parent[static_cast<size_t>(p)];
            }
            return p;
        };
        for (size_t k = 0; k < count; ++k) {
            const int32_t a = find(constraints_.a[k]), b = find(constraints_.b[k]);
            // The lower point stays the root, so a body's root is its first point.
            if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
        for (size_t p = 0; p < points; ++p) parent[p] = find(static_cast<int32_t>(p));
    }
    const int rightFrom = (plan.middle + 1) * size_;
    plan.bodySide.resize(points);
    for (size_t p = 0; p < points; ++p)
        plan.bodySide[p] = grid_.CellOf(plan.bodyOf[p]) >= rightFrom;
    for (auto& list : plan.relax) list.clear();
    for (size_t k = 0; k < count; ++k)
        plan.relax[plan.bodySide[static_cast<size_t>(constraints_.a[k])]].push_back(static_cast<int32_t>(k));
}

void PackedPass::PlanTurns(int side) {
    const SplitPlan& plan = plan_;
    SplitPlan::Turns& mine = plan_.turns[side];
    const int middle = plan.middle;
    mine.flags.resize(static_cast<size_t>(turns_));
    mine.after.resize(static_cast<size_t>(turns_));
    mine.lastOther.assign(static_cast<size_t>(size_ * size_), 0);
    mine.count = 0;
    // The other side takes no turn of a mass filed beyond these columns.
    const int otherFrom = side == LEFT ? middle : 0;
    const int otherTo = side == LEFT ? size_ - 1 : middle + 1;
    for (int32_t j = 0; j < turns_; ++j) {
        const auto at = static_cast<size_t>(grid_.CellOf(j));
        const int p = plan.columnOf[at];
        // Masses filed next to the middle go with their body, so that a body
        // lying across it is not taken turn by turn in both sides.
        const int takenBy = p == middle || p == middle + 1 ? plan.bodySide[static_cast<size_t>(j)]
                            : p <= middle                 ? LEFT
                                                          : RIGHT;
        if (takenBy != side) {
            mine.flags[static_cast<size_t>(j)] = 0;
            mine.lastOther[at] = static_cast<uint32_t>(j + 1);
            continue;
        }
        ++mine.count;
        uint8_t f = SplitPlan::Turns::MINE;
        // The other side's columns within four of this one.
        const int from = std::max(p - 4, otherFrom);
        const int to = std::min(p + 4, otherTo);
        if (from <= to) {
            f |= SplitPlan::Turns::NEAR;
            if (side == LEFT ? p + 2 > middle : p - 2 <= middle) f |= SplitPlan::Turns::OTHER_CELLS;
            const int r = plan.rowOf[at];
            uint32_t after = 0;
            for (int c = from; c <= to; ++c)
                for (int row = std::max(r - 4, 0); row <= std::min(r + 4, size_ - 1); ++row)
                    after = std::max(after, mine.lastOther[static_cast<size_t>(CellAt(c, row))]);
            mine.after[static_cast<size_t>(j)] = after;
        }
        mine.flags[static_cast<size_t>(j)] = f;
    }
}

bool PackedPass::WaitFor(int side, const std::atomic<uint32_t>& progress, uint32_t count, uint32_t& seen) {
    auto reached = [&] {
        seen = progress.load(std::memory_order_acquire);
        return seen >= count || abort_.load(std::memory_order_relaxed);
    };
    if (!reached()) {
        const auto start = std::chrono::steady_clock::now();
        SpinUntil(reached);
        clocks_[side].waited += SecondsSince(start);
    }
    return !abort_.load(std::memory_order_relaxed);
}

bool PackedPass::TakeJobs(int side) {
    PlanTurns(side);
    const SplitPlan& plan = plan_;
    Progress& mine = progress_[side];
    const Progress& other = progress_[1 - side];

    for (int32_t k : plan.relax[side]) RelaxOne(static_cast<size_t>(k));
    mine.relaxed.store(1, std::memory_order_release);
    uint32_t seen = 0;
    if (!WaitFor(side, other.relaxed, 1, seen)) return false;
    const int rightFrom = (plan.middle + 1) * size_;
    if (side == LEFT)
        Compact(0, rightFrom);
    else
        Compact(rightFrom, grid_.Cells());
    mine.compacted.store(1, std::memory_order_release);

    uint32_t compacted = 0;
    seen = 0;
    const SplitPlan::Turns& turns = plan.turns[side];
    const uint8_t* flags = turns.flags.data();
    for (int32_t j = 0; j < turns_; ++j) {
        const uint8_t f = flags[j];
        if (!(f & SplitPlan::Turns::MINE)) continue;
        if (f & SplitPlan::Turns::NEAR) {
            if ((f & SplitPlan::Turns::OTHER_CELLS) && compacted == 0 && !WaitFor(side, other.compacted, 1, compacted))
                return false;
            const uint32_t after = turns.after[static_cast<size_t>(j)];
            if (after > seen && !WaitFor(side, other.turned, after, seen)) return false;
        }
        const auto at = static_cast<size_t>(grid_.CellOf(j));
        const int p = plan.columnOf[at], r = plan.rowOf[at];
        const auto cell = [](int c) { return static_cast<int16_t>(c); };
        const CellRange room{cell(std::max(p - 1, 0)), cell(std::min(p + 1, size_ - 1)), cell(std::max(r - 1, 0)),
                             cell(std::min(r + 1, size_ - 1))};
        if (!GridTurn(j, side, room) || grid_.Failed(side) || log_.Failed(side) ||
            abort_.load(std::memory_order_relaxed)) {
            abort_.store(true, std::memory_order_relaxed);
            return false;
        }
        if (f & SplitPlan::Turns::NEAR) mine.turned.store(static_cast<uint32_t>(j + 1), std::memory_order_release);
    }
    return true;
}

void PackedPass::TakeSide(int side) {
    const auto start = std::chrono::steady_clock::now();
    clocks_[side].waited = 0;
    TakeJobs(side);
    clocks_[side].spent = SecondsSince(start);
}

bool PackedPass::Time() {
    const uint32_t work[2] = {plan_.turns[LEFT].count, plan_.turns[RIGHT].count};
    for (int side : {LEFT, RIGHT}) {
        if (work[side] == 0) continue;
        const double measured = (clocks_[side].spent - clocks_[side].waited) / static_cast<double>(work[side]);
        // Smoothed, as a single iteration may meet an interruption.
        perTurn_[side] = perTurn_[side] > 0 ? 0.75 * perTurn_[side] + 0.25 * measured : measured;
    }
    // The split against every turn on the faster side alone: on a machine
    // whose other core is busy with something else the split may not pay.
    const double alone = static_cast<double>(turns_) * std::min(perTurn_[LEFT], perTurn_[RIGHT]);
    if (!(alone > 0)) return true;
    const double share = std::max(clocks_[LEFT].spent, clocks_[RIGHT].spent) / alone;
    splitShare_ = 0.75 * splitShare_ + 0.25 * share;
    return splitShare_ < 0.95;
}

bool PackedPass::RunSplit(int iterations) {
    const size_t masses = static_cast<size_t>(points_.Count());
    log_.Split(1024 + 3 * masses * logRoom_, 256 + masses / 16 * logRoom_);
    grid_.Split(static_cast<uint32_t>(1024 + masses * gridRoom_));
    abort_.store(false, std::memory_order_relaxed);
    bool failed = false;
    bool slow = false;
    bool shared = false;
    for (int n = 0; n < iterations && !failed; ++n) {
        log_.BeginIteration();
        if (!PlanSplit()) {
            failed = !IterateInOrder();
            continue;
        }
        if (!shared) ShareConstraints();
        shared = true;
        for (Progress& p : progress_) p.Reset();
        HelperThread& helper = *HelperThread::Get();
        helper.Start(rightSide_);
        TakeSide(LEFT);
        helper.Wait();
        failed = abort_.load(std::memory_order_relaxed);
        if (!failed) {
            ++splitCounts.iterations;
            // Only a split left to choose for itself gives up when slow.
            if (!Time() && splitSettings.threads == 0) slow = true;
        }
    }
    failed = failed || grid_.Failed(LEFT) || grid_.Failed(RIGHT) || log_.Failed(LEFT) || log_.Failed(RIGHT);
    grid_.Join();
    if (failed) {
        // Room was short, or a mass moved two columns: more room next time,
        // and a rest in case masses keep moving fast.
        if ((grid_.Failed(LEFT) || grid_.Failed(RIGHT)) && gridRoom_ < MAX_ROOM) gridRoom_ *= 2;
        if ((log_.Failed(LEFT) || log_.Failed(RIGHT)) && logRoom_ < MAX_ROOM) logRoom_ *= 2;
        resting_ = 16;
        ++splitCounts.retried;
    } else if (slow) {
        // Not paying: one thread for a while, then a fresh look.
        resting_ = 64;
        splitShare_ = 0.6;
    }
    return !failed;
}

bool PackedPass::Run(TPhysics& world, const std::vector<int32_t>& snapshot,
                     const std::vector<TConstraint*>& constraints, int iterations) {
    gridOn_ = world.gridon != 0;
    if (gridOn_ && (world.gridsize < 1 || world.gridsize > TPhysics::MAX_GRID)) return false;
    world_ = &world;
    size_ = world.gridsize;
    ratioX_ = world.ratiox;
    ratioY_ = world.ratioy;
    logging_ = TColEvent::postMode != TColEvent::MODE_DISCARD;
    const bool replace = TColEvent::postMode == TColEvent::MODE_REPLACE;

    if (resting_ > 0) --resting_;
    turns_ = static_cast<int32_t>(snapshot.size());
    const bool worth = WorthSplitting();
    if (!Pack(snapshot, constraints, worth)) {
        Forget();
        return false;
    }
    bool split = false;
    if (worth) {
        log_.Reset(points_.Count(), replace);
        split = RunSplit(iterations);
        if (!split) {
            // Start again from the masses, which the split has not touched.
            Forget();
            if (!Pack(snapshot, constraints, false)) {
                Forget();
                return false;
            }
        }
    }
    if (!split) {
        log_.Reset(points_.Count(), replace);
        for (int n = 0; n < iterations; ++n) IterateInOrder();
    }

    if (split) {
        // Putting the masses back and handing the events to the queue share
        // nothing: the helper, at hand after a split, takes the former.
        HelperThread& helper = *HelperThread::Get();
        helper.Start(putBack_);
        Publish();
        helper.Wait();
    } else {
        PutBack();
        Publish();
    }
    Forget();
    return true;
}

void PackedPass::PutBack() {
    points_.Scatter();
    if (gridOn_) PutGridBack();
}

PackedPass packedPass;

}  // namespace

bool RunPackedIterations(TPhysics& world, const std::vector<int32_t>& snapshot,
                         const std::vector<TConstraint*>& constraints, int iterations) {
    return packedPass.Run(world, snapshot, constraints, iterations);
}

void SetSplitSettings(const SplitSettings& settings) {
    splitSettings = settings;
    packedPass.StopResting();
}
SplitSettings GetSplitSettings() { return splitSettings; }
SplitCounts GetSplitCounts() { return splitCounts; }

}  // namespace kinetra
