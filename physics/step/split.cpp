#include "physics/step/split.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>

#include "physics/colevent.h"
#include "physics/step/helper_thread.h"
#include "physics/mass.h"
#include "physics/step/relaxation.h"
#include "physics/step/step_log.h"
#include "physics/world.h"
#include "platform/cpu.h"

namespace kinetra {

namespace {

// The sides of a split iteration.
constexpr int LEFT = 0;
constexpr int RIGHT = 1;

// How a split iteration shares out its work. The grid's columns up to
// `middle` are the left side's, the others the right side's. Each side runs
// on a thread of its own: it relaxes its constraints, and once both sides
// have, closes the holes of its cells and takes, in order, the turns of the
// masses filed in its columns.
// Bodies (masses joined by constraints) each belong to the side where their
// first mass was filed at the step's first split iteration: a body's
// constraints all go to that side, so the sides relax no mass in common, and
// so do the turns of its masses filed in the two columns at the middle, so
// that a body lying across the middle is not taken turn by turn on both
// sides. A turn that touches cells a turn of the other side touches, and
// comes after it, waits until that turn is done; so the outcome is the one
// of every turn in order on one thread.
//
// A turn of a mass filed in column p and row r may file it in columns
// p - 1 .. p + 1 and rows r - 1 .. r + 1, and so touches no cell outside
// columns p - 2 .. p + 2 and rows r - 2 .. r + 2: turns more than four
// columns or rows apart never meet. A turn that would move its mass further
// makes the split fail. Masses move little within an iteration, and a pile
// made in rows has its rows' turns far apart in height.
struct SplitPlan {
    int middle = 0;                  // the left side's last column
    std::vector<int32_t> perColumn;  // scratch: turns per grid column

    // The constraints each side relaxes, in order, for the whole step.
    std::vector<int32_t> relax[2];
    // Per slot, the first slot of its body; kept while the constraints stay the same.
    std::vector<int32_t> bodyOf;
    std::vector<int32_t> bodiesA, bodiesB;  // the constraints bodyOf was made for
    // Per slot, the side of its body for the step: where its first mass was filed.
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
// constraints are relaxed and its cells' holes closed, and its last turn near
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

// The masses' places and the cells as a step found them, to start again
// from when its split fails.
class SavedPlaces {
public:
    void Take(TPhysics& world, int size) {
        const auto used = static_cast<size_t>(MassStore::Used());
        masses_.resize(used);
        for (size_t s = 0; s < used; ++s) {
            const MassHot& hot = MassStore::Hot(static_cast<int32_t>(s));
            const MassCold& cold = MassStore::Cold(static_cast<int32_t>(s));
            masses_[s] = Place{hot.posX, hot.posY, cold.oldPosX, cold.oldPosY, cold.gridx, cold.gridy};
        }
        cellSlots_.clear();
        cellEnds_.clear();
        for (int gx = 0; gx < size; ++gx) {
            for (int gy = 0; gy < size; ++gy) {
                world.shiftgrid[gx][gy].ForEachSlot([&](int32_t slot) { cellSlots_.push_back(slot); });
                cellEnds_.push_back(cellSlots_.size());
            }
        }
    }
    void PutBack(TPhysics& world, int size) const {
        for (size_t s = 0; s < masses_.size(); ++s) {
            MassHot& hot = MassStore::Hot(static_cast<int32_t>(s));
            MassCold& cold = MassStore::Cold(static_cast<int32_t>(s));
            const Place& p = masses_[s];
            hot.posX = p.x;
            hot.posY = p.y;
            cold.oldPosX = p.oldX;
            cold.oldPosY = p.oldY;
            cold.gridx = p.gridx;
            cold.gridy = p.gridy;
        }
        size_t from = 0;
        size_t cell = 0;
        for (int gx = 0; gx < size; ++gx) {
            for (int gy = 0; gy < size; ++gy) {
                const size_t to = cellEnds_[cell++];
                world.shiftgrid[gx][gy].Refill(std::span<const int32_t>(cellSlots_.data() + from, to - from));
                from = to;
            }
        }
    }

private:
    struct Place {
        float x, y, oldX, oldY;
        int32_t gridx, gridy;
    };
    std::vector<Place> masses_;  // by slot
    std::vector<int32_t> cellSlots_;
    std::vector<size_t> cellEnds_;  // cells column by column
};

SplitSettings splitSettings;
SplitCounts splitCounts;

class SplitStep {
public:
    bool Run(TPhysics& world, const std::vector<int32_t>& snapshot, const Relaxation& relaxation, int iterations,
             GridTurn turn);
    // Lets the next step split again at once, after a retry.
    void StopResting() { resting_ = 0; }

private:
    bool WorthSplitting(size_t masses) const;
    // Every listed mass is filed in the grid.
    bool AllFiled() const;
    // Closes the holes of the cells in columns first .. end - 1.
    void CompactColumns(int first, int end);
    bool RunSplit();
    // One iteration with every turn in order on this thread; false when the
    // left side of the log ran out of room or a mass moved too far.
    bool IterateInOrder();
    // Places the middle; false when the iteration is not worth splitting.
    bool PlanSplit();
    // Shares the constraints out between the sides, for the step.
    void ShareConstraints();
    void PlanTurns(int side);
    void TakeSide(int side);
    // Plans the side's turns, then relaxes its constraints and takes its
    // turns; false when the split fails.
    bool TakeTurns(int side);
    // Updates perTurn_ from the clocks of a split iteration; false when the
    // split has lately taken about as long as one thread would.
    bool Time();
    // Waits until the other side's `progress` reaches `count`, `seen` being
    // its value as last read; false on abort.
    bool WaitFor(int side, const std::atomic<uint32_t>& progress, uint32_t count, uint32_t& seen);
    const MassCold& ColdOfTurn(int32_t j) const { return MassStore::Cold((*snapshot_)[static_cast<size_t>(j)]); }

    TPhysics* world_ = nullptr;
    const std::vector<int32_t>* snapshot_ = nullptr;
    const Relaxation* relaxation_ = nullptr;
    GridTurn turn_ = nullptr;
    int iterations_ = 0;
    int32_t turns_ = 0;
    int size_ = 0;  // cells per axis
    ContactLog* log_ = nullptr;
    SavedPlaces saved_;

    SplitPlan plan_;
    Progress progress_[2];
    SideClock clocks_[2];
    // Seconds per turn of each side, as last measured: the cores need not
    // be equally fast, and the middle goes where it evens out their time.
    double perTurn_[2] = {0, 0};
    double splitShare_ = 0.6;  // a split iteration's time over one thread's, smoothed
    alignas(64) std::atomic<bool> abort_{false};  // read by both sides on every turn
    std::function<void()> rightSide_ = [this] { TakeSide(RIGHT); };
    // How much room each side of the log has, as a multiple of what usually
    // does (see RunSplit); doubled after running out.
    static constexpr size_t MAX_ROOM = 64;
    size_t logRoom_ = 1;
    int resting_ = 0;  // steps left to run on one thread after a retry
};

SplitStep splitStep;

bool SplitStep::WorthSplitting(size_t masses) const {
    if (masses < static_cast<size_t>(std::max(splitSettings.minMasses, 0)) || resting_ > 0 ||
        splitSettings.threads == 1)
        return false;
    if (splitSettings.threads == 0) {
        static const bool twoCores = platform::UsableCores() >= 2;
        if (!twoCores) return false;
    }
    return HelperThread::Get() != nullptr;
}

bool SplitStep::AllFiled() const {
    for (int32_t slot : *snapshot_)
        if (!MassStore::Cold(slot).cell) return false;
    return true;
}

void SplitStep::CompactColumns(int first, int end) {
    for (int gx = first; gx < end; ++gx)
        for (int gy = 0; gy < size_; ++gy) world_->shiftgrid[gx][gy].CloseHoles();
}

bool SplitStep::IterateInOrder() {
    CompactColumns(0, size_);
    relaxation_->Relax();
    const auto edge = static_cast<int16_t>(size_ - 1);
    const CellRange whole{0, edge, 0, edge};
    for (int32_t slot : *snapshot_) turn_(*world_, slot, whole);
    return !log_->Failed(LEFT);
}

bool SplitStep::PlanSplit() {
    SplitPlan& plan = plan_;
    if (size_ < 8) return false;
    plan.perColumn.assign(static_cast<size_t>(size_), 0);
    for (int32_t j = 0; j < turns_; ++j) ++plan.perColumn[static_cast<size_t>(ColdOfTurn(j).gridx)];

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
    return evenBest <= turns_ - turns_ / 4;  // else too little to share
}

void SplitStep::ShareConstraints() {
    SplitPlan& plan = plan_;
    const Relaxation& relaxation = *relaxation_;
    const size_t count = relaxation.Count();
    const auto slots = static_cast<size_t>(MassStore::Used());
    if (plan.bodiesA != relaxation.As() || plan.bodiesB != relaxation.Bs() || plan.bodyOf.size() != slots) {
        // The bodies: the union of masses joined by constraints.
        plan.bodiesA = relaxation.As();
        plan.bodiesB = relaxation.Bs();
        std::vector<int32_t>& parent = plan.bodyOf;
        parent.resize(slots);
        for (size_t s = 0; s < slots; ++s) parent[s] = static_cast<int32_t>(s);
        auto find = [&](int32_t s) {
            while (parent[static_cast<size_t>(s)] != s) {
                parent[static_cast<size_t>(s)] = parent[static_cast<size_t>(parent[static_cast<size_t>(s)])];
                s = parent[static_cast<size_t>(s)];
            }
            return s;
        };
        for (size_t k = 0; k < count; ++k) {
            const int32_t a = find(relaxation.A(k)), b = find(relaxation.B(k));
            // The lower slot stays the root, so a body's root is its first slot.
            if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
        for (size_t s = 0; s < slots; ++s) parent[s] = find(static_cast<int32_t>(s));
    }
    plan.bodySide.resize(slots);
    for (size_t s = 0; s < slots; ++s) {
        const MassCold& root = MassStore::Cold(plan.bodyOf[s]);
        plan.bodySide[s] = root.cell && root.gridx > plan.middle ? RIGHT : LEFT;
    }
    for (auto& list : plan.relax) list.clear();
    for (size_t k = 0; k < count; ++k)
        plan.relax[plan.bodySide[static_cast<size_t>(relaxation.A(k))]].push_back(static_cast<int32_t>(k));
}

void SplitStep::PlanTurns(int side) {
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
        const MassCold& cold = ColdOfTurn(j);
        const int p = cold.gridx;
        const int r = cold.gridy;
        const auto at = static_cast<size_t>(p * size_ + r);
        // Masses filed next to the middle go with their body, so that a body
        // lying across it is not taken turn by turn in both sides.
        const int takenBy = p == middle || p == middle + 1
                                ? plan.bodySide[static_cast<size_t>((*snapshot_)[static_cast<size_t>(j)])]
                            : p <= middle ? LEFT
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
            uint32_t after = 0;
            for (int c = from; c <= to; ++c)
                for (int row = std::max(r - 4, 0); row <= std::min(r + 4, size_ - 1); ++row)
                    after = std::max(after, mine.lastOther[static_cast<size_t>(c * size_ + row)]);
            mine.after[static_cast<size_t>(j)] = after;
        }
        mine.flags[static_cast<size_t>(j)] = f;
    }
}

bool SplitStep::WaitFor(int side, const std::atomic<uint32_t>& progress, uint32_t count, uint32_t& seen) {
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

bool SplitStep::TakeTurns(int side) {
    PlanTurns(side);
    const SplitPlan& plan = plan_;
    Progress& mine = progress_[side];
    const Progress& other = progress_[1 - side];

    for (int32_t k : plan.relax[side]) relaxation_->RelaxOne(static_cast<size_t>(k));
    mine.relaxed.store(1, std::memory_order_release);
    uint32_t seen = 0;
    if (!WaitFor(side, other.relaxed, 1, seen)) return false;
    if (side == LEFT)
        CompactColumns(0, plan.middle + 1);
    else
        CompactColumns(plan.middle + 1, size_);
    mine.compacted.store(1, std::memory_order_release);

    uint32_t compacted = 0;
    seen = 0;
    const SplitPlan::Turns& turns = plan.turns[side];
    const uint8_t* flags = turns.flags.data();
    const auto cell = [](int c) { return static_cast<int16_t>(c); };
    for (int32_t j = 0; j < turns_; ++j) {
        const uint8_t f = flags[j];
        if (!(f & SplitPlan::Turns::MINE)) continue;
        if (f & SplitPlan::Turns::NEAR) {
            if ((f & SplitPlan::Turns::OTHER_CELLS) && compacted == 0 && !WaitFor(side, other.compacted, 1, compacted))
                return false;
            const uint32_t after = turns.after[static_cast<size_t>(j)];
            if (after > seen && !WaitFor(side, other.turned, after, seen)) return false;
        }
        const MassCold& cold = ColdOfTurn(j);
        const int p = cold.gridx, r = cold.gridy;
        const CellRange room{cell(std::max(p - 1, 0)), cell(std::min(p + 1, size_ - 1)), cell(std::max(r - 1, 0)),
                             cell(std::min(r + 1, size_ - 1))};
        if (!turn_(*world_, (*snapshot_)[static_cast<size_t>(j)], room) || log_->Failed(side) ||
            abort_.load(std::memory_order_relaxed)) {
            abort_.store(true, std::memory_order_relaxed);
            return false;
        }
        if (f & SplitPlan::Turns::NEAR) mine.turned.store(static_cast<uint32_t>(j + 1), std::memory_order_release);
    }
    return true;
}

void SplitStep::TakeSide(int side) {
    StepLog::side = side;
    const auto start = std::chrono::steady_clock::now();
    clocks_[side].waited = 0;
    TakeTurns(side);
    clocks_[side].spent = SecondsSince(start);
    StepLog::side = LEFT;
}

bool SplitStep::Time() {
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

bool SplitStep::RunSplit() {
    const auto points = static_cast<size_t>(StepLog::Points());
    log_->Split(1024 + 3 * points * logRoom_, 256 + points / 16 * logRoom_);
    abort_.store(false, std::memory_order_relaxed);
    bool failed = false;
    bool slow = false;
    bool shared = false;
    for (int n = 0; n < iterations_ && !failed; ++n) {
        log_->BeginIteration();
        const TGridCell::ScanGuard scanning;
        TGridCell::NewIteration();  // the copies are made afresh once the constraints are relaxed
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
    failed = failed || log_->Failed(LEFT) || log_->Failed(RIGHT);
    if (failed) {
        // A mass moved two columns, or the log's room was short: more room
        // next time, and a rest in case masses keep moving fast.
        if ((log_->Failed(LEFT) || log_->Failed(RIGHT)) && logRoom_ < MAX_ROOM) logRoom_ *= 2;
        resting_ = 16;
        ++splitCounts.retried;
    } else if (slow) {
        // Not paying: one thread for a while, then a fresh look.
        resting_ = 64;
        splitShare_ = 0.6;
    }
    return !failed;
}

bool SplitStep::Run(TPhysics& world, const std::vector<int32_t>& snapshot, const Relaxation& relaxation,
                    int iterations, GridTurn turn) {
    if (resting_ > 0) --resting_;
    if (!WorthSplitting(snapshot.size())) return false;
    world_ = &world;
    snapshot_ = &snapshot;
    relaxation_ = &relaxation;
    turn_ = turn;
    iterations_ = iterations;
    turns_ = static_cast<int32_t>(snapshot.size());
    size_ = std::clamp(world.gridsize, 1, TPhysics::MAX_GRID);
    log_ = &StepLog::Log();
    if (!AllFiled()) return false;
    saved_.Take(world, size_);
    if (RunSplit()) return true;
    saved_.PutBack(world, size_);
    StepLog::Restart();
    return false;
}

}  // namespace

bool RunSplitIterations(TPhysics& world, const std::vector<int32_t>& snapshot, const Relaxation& relaxation,
                        int iterations, GridTurn turn) {
    return splitStep.Run(world, snapshot, relaxation, iterations, turn);
}

void SetSplitSettings(const SplitSettings& settings) {
    splitSettings = settings;
    splitStep.StopResting();
}
SplitSettings GetSplitSettings() { return splitSettings; }
SplitCounts GetSplitCounts() { return splitCounts; }

}  // namespace kinetra
