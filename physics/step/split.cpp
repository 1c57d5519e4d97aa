#include "physics/step/split.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>

#include "physics/colevent.h"
#include "physics/mass.h"
#include "physics/step/helper_thread.h"
#include "physics/step/progress_mark.h"
#include "physics/step/relaxation.h"
#include "physics/step/saved_places.h"
#include "physics/step/split_plan.h"
#include "physics/step/step_log.h"
#include "physics/world.h"
#include "platform/cpu.h"

namespace kinetra {

namespace {

// What a band has done, as far as the others wait for it: whether its
// constraints are relaxed and its cells' holes closed, and its last turn near
// another band (index + 1).
struct Progress {
    ProgressMark relaxed, compacted, turned;

    void Reset() {
        relaxed.Reset();
        compacted.Reset();
        turned.Reset();
    }
    // Ends every wait on this band.
    void Finish() {
        relaxed.Raise(ProgressMark::DONE);
        compacted.Raise(ProgressMark::DONE);
        turned.Raise(ProgressMark::DONE);
    }
};

// The time a band spent on an iteration, waiting included, and waiting for
// the others, in seconds; each band writes its own.
struct alignas(64) BandClock {
    double spent = 0;
    double waited = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static_assert(MAX_BANDS <= ContactLog::MAX_SIDES && MAX_BANDS <= HelperThread::MAX_HELPERS + 1);

SplitSettings splitSettings;
SplitCounts splitCounts;

// The threads for a step of this many listed masses: 1 below minMasses.
int ThreadsFor(size_t masses) {
    if (masses < static_cast<size_t>(std::max(splitSettings.minMasses, 0))) return 1;
    const int threads = SplitThreads();
    if (!splitSettings.rest) return threads;
    const auto enough = static_cast<int>(std::min<size_t>(masses / MASSES_PER_THREAD, 64));
    return std::min(threads, std::max(enough, 2));
}

class SplitStep {
public:
    SplitStep() {
        for (int band = 0; band < MAX_BANDS; ++band) bandTasks_[band] = [this, band] { TakeBand(band); };
    }
    bool Run(TPhysics& world, const std::vector<int32_t>& snapshot, const Relaxation& relaxation, int iterations,
             GridTurn turn);
    // Lets the next step split again at once, after a retry, and measure
    // one thread afresh first.
    void StopResting() {
        resting_ = 0;
        restSteps_ = FIRST_REST;
        sharesSeen_ = 0;
        warmUp_ = WARM_UP;
        measureAlone_ = true;
    }
    void AskEstimates(const std::vector<int>& bandCounts) { estimateBands_ = bandCounts; }
    bool Resting() const { return resting_ > 0; }
    const std::vector<SplitEstimate>& Estimates() const { return estimates_; }

private:
    // The bands a step of this many masses may use: below 2, none.
    int BandsFor(size_t masses) const;
    // Every listed mass is filed in the grid.
    bool AllFiled() const;
    // Closes the holes of the cells in columns first .. end - 1.
    void CompactColumns(int first, int end);
    // Reads every turn's cell from its mass, and forgets the moves.
    void TakeCells();
    // Brings cells_ up to date with the moves the bands noted.
    void ApplyMoves();
    bool RunSplit(int bands);
    // One iteration with every turn in order on this thread; false when the
    // first band of the log ran out of room or a mass moved too far.
    bool IterateInOrder();
    void TakeBand(int band);
    // Plans the band's turns, then relaxes its constraints and takes its
    // turns; false when the split fails.
    bool TakeTurns(int band);
    // Runs the step's iterations in order on this thread, and measures them
    // (aloneSeconds_).
    void RunInOrder();
    // Updates perTurn_ from the bands' clocks of a split iteration.
    void TimeBands();
    // Whether the split still pays, from the `seconds` a step's split
    // iterations took from the first planning to the last band's end: false
    // when the split has lately taken about as long as one thread does.
    // `stale`: the scene's contacts changed much since the step measured in
    // order, which then says little about this one.
    bool Pays(double seconds, bool stale);
    // Waits until `progress` reaches `count`, `seen` being its value as last
    // read; false on abort.
    bool WaitFor(int band, const ProgressMark& progress, uint32_t count, uint32_t& seen);
    // Stops every band, and ends their waits.
    void Abort();
    bool Failed() const;
    // Runs the step's iterations in order on one thread, timing the first
    // turn by turn, and costs the plans of estimateBands_ on it.
    void Estimate();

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
    // Per turn, the cell its mass is filed in as the iteration begins
    // (SplitPlan::CellOf); the bands only read it. Each band notes the turns
    // whose masses it filed elsewhere, on a line of its own.
    std::vector<uint32_t> cells_;
    int bandsAsked_ = 0;  // by the step
    struct alignas(64) Moves {
        std::vector<std::pair<int32_t, uint32_t>> list;  // turn, new cell
    };
    Moves moves_[MAX_BANDS];
    Progress progress_[MAX_BANDS];
    BandClock clocks_[MAX_BANDS];
    // Seconds per turn of each band's thread, as last measured: the cores
    // need not be equally fast, and the cuts go where they even out the time.
    double perTurn_[MAX_BANDS] = {};
    // Whether the split pays is judged against the iterations in order on one
    // thread, as measured: a step taken in order every so often, and after
    // each rest. Clocks inside the split cannot tell, as every turn takes
    // longer while the other cores work on the same memory.
    double aloneSeconds_ = 0;   // seconds per turn of an iteration in order, smoothed
    size_t aloneRecords_ = 0;   // the contacts logged by the step measured in order
    // Whether a step's contacts differ much from those of the step measured
    // in order: a pile forming, crates landing, is another scene each time.
    bool Differs(size_t records) const {
        const double base = static_cast<double>(aloneRecords_);
        return std::abs(static_cast<double>(records) - base) > 0.15 * base;
    }
    static constexpr int STALE_STEPS = 8;  // split steps before a stale measure is taken again
    bool measureAlone_ = true;  // the next step that may split runs in order instead
    int splitSteps_ = 0;        // steps split since the last measure
    // A split step's iterations' time over one thread's, for the last few
    // split steps: the split rests once their median reaches 0.95, so that a
    // step or two slowed by something else on the machine does not stop it.
    static constexpr int SHARES = 7;
    double shares_[SHARES] = {};
    int sharesSeen_ = 0;
    static constexpr int WARM_UP = 2;  // split steps after a pause that do not count
    int warmUp_ = WARM_UP;
    alignas(64) std::atomic<bool> abort_{false};  // read by every band on every turn
    std::function<void()> bandTasks_[MAX_BANDS];
    // How much room each band of the log has, as a multiple of what usually
    // does (see RunSplit); doubled after running out.
    static constexpr size_t MAX_ROOM = 64;
    size_t logRoom_ = 1;
    int resting_ = 0;  // steps left to run on one thread after a retry or while the split does not pay
    static constexpr int FIRST_REST = 64, MAX_REST = 1024;
    int restSteps_ = FIRST_REST;  // steps of the next rest for not paying
    std::vector<int> estimateBands_;  // asked for the next step
    std::vector<SplitEstimate> estimates_;
};

SplitStep splitStep;

int SplitStep::BandsFor(size_t masses) const {
    const int wanted = std::min({ThreadsFor(masses), MAX_BANDS, MaxBands(size_)});
    int bands = 1;
    while (bands < wanted && HelperThread::Get(bands - 1)) ++bands;
    return bands;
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

void SplitStep::TakeCells() {
    cells_.resize(snapshot_->size());
    for (size_t j = 0; j < cells_.size(); ++j) {
        const MassCold& cold = MassStore::Cold((*snapshot_)[j]);
        cells_[j] = SplitPlan::CellOf(cold.gridx, cold.gridy);
    }
    // Room for every turn's move in each band that may take turns: how
    // many a band notes depends on where the cuts go, which follows the
    // threads' measured speeds, and a settled scene's steps allocate nothing.
    for (int band = 0; band < MAX_BANDS; ++band) {
        moves_[band].list.clear();
        if (band < bandsAsked_) moves_[band].list.reserve(cells_.size());
    }
}

void SplitStep::ApplyMoves() {
    for (Moves& moves : moves_) {
        for (const auto& [turn, cell] : moves.list) cells_[static_cast<size_t>(turn)] = cell;
        moves.list.clear();
    }
}

bool SplitStep::Failed() const {
    for (int band = 0; band < MAX_BANDS; ++band)
        if (log_->Failed(band)) return true;
    return false;
}

bool SplitStep::IterateInOrder() {
    CompactColumns(0, size_);
    relaxation_->Relax();
    const auto edge = static_cast<int16_t>(size_ - 1);
    const CellRange whole{0, edge, 0, edge};
    for (int32_t slot : *snapshot_) turn_(*world_, slot, whole);
    return !log_->Failed(0);
}

bool SplitStep::WaitFor(int band, const ProgressMark& progress, uint32_t count, uint32_t& seen) {
    const auto aborted = [this] { return abort_.load(std::memory_order_relaxed); };
    seen = progress.Read();
    if (seen < count && !aborted()) {
        const auto start = std::chrono::steady_clock::now();
        seen = progress.WaitFor(count, aborted);
        clocks_[band].waited += SecondsSince(start);
    }
    return !aborted();
}

void SplitStep::Abort() {
    abort_.store(true, std::memory_order_seq_cst);
    for (int band = 0; band < plan_.Bands(); ++band) progress_[band].Finish();
}

bool SplitStep::TakeTurns(int band) {
    plan_.PlanTurns(band, *snapshot_, cells_);
    const int bands = plan_.Bands();
    Progress& mine = progress_[band];
    const Progress* left = band > 0 ? &progress_[band - 1] : nullptr;
    const Progress* right = band + 1 < bands ? &progress_[band + 1] : nullptr;

    // Any turn may read a mass of any body: every band relaxes first.
    for (int32_t k : plan_.Relax(band)) relaxation_->RelaxOne(static_cast<size_t>(k));
    mine.relaxed.Raise(1);
    uint32_t seen = 0;
    for (int other = 0; other < bands; ++other)
        if (!WaitFor(band, progress_[other].relaxed, 1, seen)) return false;
    CompactColumns(plan_.First(band), plan_.Last(band) + 1);
    mine.compacted.Raise(1);

    // What was last seen of each neighbour.
    uint32_t compacted[2] = {0, 0};
    uint32_t turned[2] = {0, 0};
    const SplitPlan::Turns& turns = plan_.TurnsOf(band);
    const uint8_t* flags = turns.flags.data();
    const auto cell = [](int c) { return static_cast<int16_t>(c); };
    for (int32_t j = 0; j < turns_; ++j) {
        const uint8_t f = flags[j];
        if (!(f & SplitPlan::Turns::MINE)) continue;
        for (int side = 0; side < 2; ++side) {
            if (!(f & SplitPlan::Turns::Near(side))) continue;
            const Progress& other = side == 0 ? *left : *right;
            if ((f & SplitPlan::Turns::Cells(side)) && compacted[side] == 0 &&
                !WaitFor(band, other.compacted, 1, compacted[side]))
                return false;
            const uint32_t after = turns.after[side][static_cast<size_t>(j)];
            if (after > turned[side] && !WaitFor(band, other.turned, after, turned[side])) return false;
        }
        const uint32_t filed = cells_[static_cast<size_t>(j)];
        const int p = SplitPlan::Column(filed), r = SplitPlan::Row(filed);
        const CellRange room{cell(std::max(p - 1, 0)), cell(std::min(p + 1, size_ - 1)), cell(std::max(r - 1, 0)),
                             cell(std::min(r + 1, size_ - 1))};
        if (!turn_(*world_, (*snapshot_)[static_cast<size_t>(j)], room) || log_->Failed(band) ||
            abort_.load(std::memory_order_relaxed)) {
            Abort();
            return false;
        }
        const MassCold& cold = MassStore::Cold((*snapshot_)[static_cast<size_t>(j)]);
        const uint32_t now = SplitPlan::CellOf(cold.gridx, cold.gridy);
        if (now != filed) moves_[band].list.emplace_back(j, now);
        if (f & SplitPlan::Turns::NEAR) mine.turned.Raise(static_cast<uint32_t>(j + 1));
    }
    return true;
}

void SplitStep::TakeBand(int band) {
    StepLog::side = band;
    const auto start = std::chrono::steady_clock::now();
    clocks_[band].waited = 0;
    TakeTurns(band);
    clocks_[band].spent = SecondsSince(start);
    StepLog::side = 0;
}

void SplitStep::RunInOrder() {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < iterations_; ++n) {
        const TGridCell::ScanGuard scanning;
        TGridCell::NewIteration();
        IterateInOrder();
    }
    const double perTurn = SecondsSince(start) / (static_cast<double>(iterations_) * std::max(turns_, 1));
    const size_t records = log_->Count();
    aloneSeconds_ = aloneSeconds_ > 0 && !Differs(records) ? 0.5 * aloneSeconds_ + 0.5 * perTurn : perTurn;
    aloneRecords_ = records;
}

void SplitStep::TimeBands() {
    const int bands = plan_.Bands();
    for (int band = 0; band < bands; ++band) {
        const uint32_t work = plan_.TurnsOf(band).count;
        if (work == 0) continue;
        splitCounts.bandSeconds += clocks_[band].spent - clocks_[band].waited;
        splitCounts.bandTurns += work;
        const double measured = (clocks_[band].spent - clocks_[band].waited) / static_cast<double>(work);
        // Smoothed, as a single iteration may meet an interruption.
        perTurn_[band] = perTurn_[band] > 0 ? 0.75 * perTurn_[band] + 0.25 * measured : measured;
    }
}

bool SplitStep::Pays(double seconds, bool stale) {
    // The whole step's iterations against the same in order on one thread:
    // the first split iteration of a step costs more than the others (the
    // constraints shared out, helpers woken, the masses' lines brought over
    // from the thread that moved them), and on a machine whose other cores
    // are busy with something else, or whose cores slow one another down,
    // the split may not pay at all.
    const double alone = static_cast<double>(turns_) * static_cast<double>(iterations_) * aloneSeconds_;
    if (!(alone > 0) || !std::isfinite(alone)) return true;
    if (stale) return true;  // until it is measured again
    const double share = seconds / alone;
    if (share >= 3) return false;  // far off paying: no need to look again
    // The first steps after a pause pay for waking the helpers and for
    // lines that went cold meanwhile: they count only when far off paying.
    if (warmUp_ > 0) {
        --warmUp_;
        return true;
    }
    shares_[sharesSeen_++ % SHARES] = share;
    if (sharesSeen_ < SHARES / 2 + 2) return true;
    const int seen = std::min(sharesSeen_, SHARES);
    double sorted[SHARES];
    std::copy(shares_, shares_ + seen, sorted);
    std::nth_element(sorted, sorted + seen / 2, sorted + seen);
    return sorted[seen / 2] < 0.95;
}

bool SplitStep::RunSplit(int bands) {
    // Each band's room in the log: what two sides usually need between them,
    // shared out, and at least what one side of two would get.
    const auto points = static_cast<size_t>(StepLog::Points());
    const size_t share = std::max<size_t>(2, static_cast<size_t>(bands));
    log_->Split(bands, 1024 + 6 * points * logRoom_ / share, 256 + points / 8 * logRoom_ / share);
    abort_.store(false, std::memory_order_relaxed);
    bool failed = false;
    bool slow = false;
    int sharedFor = 0;  // the bands the constraints were shared out between
    const auto start = std::chrono::steady_clock::now();
    bandsAsked_ = bands;
    TakeCells();
    for (int n = 0; n < iterations_ && !failed; ++n) {
        log_->BeginIteration();
        const TGridCell::ScanGuard scanning;
        TGridCell::NewIteration();  // the copies are made afresh once the constraints are relaxed
        ApplyMoves();
        if (!plan_.Place(bands, size_, cells_, perTurn_)) {
            failed = !IterateInOrder();
            TakeCells();
            continue;
        }
        // The constraints go to bands that this iteration has: the plan may
        // take fewer bands than it did for the step's first split iteration.
        if (sharedFor != plan_.Bands()) plan_.ShareConstraints(*relaxation_);
        sharedFor = plan_.Bands();
        const int placed = plan_.Bands();
        for (int band = 0; band < placed; ++band) progress_[band].Reset();
        for (int band = 1; band < placed; ++band) HelperThread::Get(band - 1)->Start(bandTasks_[band]);
        TakeBand(0);
        for (int band = 1; band < placed; ++band) HelperThread::Get(band - 1)->Wait();
        failed = abort_.load(std::memory_order_relaxed);
        if (!failed) {
            ++splitCounts.iterations;
            TimeBands();
        }
    }
    const bool stale = Differs(log_->Count());
    if (!failed && !Pays(SecondsSince(start), stale) && splitSettings.rest) slow = true;
    const bool shortOfRoom = Failed();
    failed = failed || shortOfRoom;
    if (failed) {
        // A mass moved two columns, or the log's room was short: more room
        // next time, and a rest in case masses keep moving fast.
        if (shortOfRoom && logRoom_ < MAX_ROOM) logRoom_ *= 2;
        resting_ = 16;
        warmUp_ = WARM_UP;
        ++splitCounts.retried;
    } else if (slow) {
        // Not paying: one thread for a while, then a fresh look at both;
        // a longer while each time it still does not pay.
        resting_ = restSteps_;
        restSteps_ = std::min(2 * restSteps_, MAX_REST);
        sharesSeen_ = 0;
        warmUp_ = WARM_UP;
        measureAlone_ = true;
    } else if (sharesSeen_ >= SHARES) {
        restSteps_ = FIRST_REST;  // it pays again
    }
    if (!failed && !slow && (++splitSteps_ >= 256 || (stale && splitSteps_ >= STALE_STEPS))) {
        measureAlone_ = true;  // the machine's load or the scene may have changed
    }
    return !failed;
}

bool SplitStep::Run(TPhysics& world, const std::vector<int32_t>& snapshot, const Relaxation& relaxation,
                    int iterations, GridTurn turn) {
    if (resting_ > 0 && estimateBands_.empty()) {
        --resting_;
        return false;
    }
    size_ = std::clamp(world.gridsize, 1, TPhysics::MAX_GRID);
    const int bands = estimateBands_.empty() ? BandsFor(snapshot.size()) : 0;
    if (bands < 2 && estimateBands_.empty()) return false;
    world_ = &world;
    snapshot_ = &snapshot;
    relaxation_ = &relaxation;
    turn_ = turn;
    iterations_ = iterations;
    turns_ = static_cast<int32_t>(snapshot.size());
    log_ = &StepLog::Log();
    if (!AllFiled()) return false;
    if (!estimateBands_.empty()) {
        Estimate();
        return true;
    }
    if (measureAlone_ && splitSettings.rest) {
        RunInOrder();
        measureAlone_ = false;
        splitSteps_ = 0;
        warmUp_ = WARM_UP;
        return true;
    }
    saved_.Take(world, size_);
    if (RunSplit(bands)) return true;
    saved_.PutBack(world, size_);
    StepLog::Restart();
    return false;
}

void SplitStep::Estimate() {
    // Each plan, turn by turn: its band, and the neighbours' turns it waits for (index + 1).
    struct Planned {
        int bands = 1;
        std::vector<uint8_t> band;
        std::vector<uint32_t> after[2];
        size_t relax[MAX_BANDS] = {};
    };
    std::vector<Planned> plans;
    const double unmeasured[MAX_BANDS] = {};
    TakeCells();
    for (int asked : estimateBands_) {
        Planned& p = plans.emplace_back();
        if (!plan_.Place(asked, size_, cells_, unmeasured)) continue;
        plan_.ShareConstraints(*relaxation_);
        p.bands = plan_.Bands();
        p.band.assign(static_cast<size_t>(turns_), 0);
        for (auto& after : p.after) after.assign(static_cast<size_t>(turns_), 0);
        for (int band = 0; band < p.bands; ++band) {
            plan_.PlanTurns(band, *snapshot_, cells_);
            const SplitPlan::Turns& turns = plan_.TurnsOf(band);
            for (size_t j = 0; j < static_cast<size_t>(turns_); ++j) {
                const uint8_t f = turns.flags[j];
                if (!(f & SplitPlan::Turns::MINE)) continue;
                p.band[j] = static_cast<uint8_t>(band);
                for (int side = 0; side < 2; ++side)
                    if (f & SplitPlan::Turns::Near(side)) p.after[side][j] = turns.after[side][j];
            }
            p.relax[band] = plan_.Relax(band).size();
        }
    }

    // The first iteration, timed; the clock's own cost taken off each turn.
    using Clock = std::chrono::steady_clock;
    const auto probe = Clock::now();
    const double clockCost = SecondsSince(probe);
    std::vector<double> cost(static_cast<size_t>(turns_));
    double relaxTime = 0;
    const auto edge = static_cast<int16_t>(size_ - 1);
    const CellRange whole{0, edge, 0, edge};
    for (int n = 0; n < iterations_; ++n) {
        const TGridCell::ScanGuard scanning;
        TGridCell::NewIteration();
        if (n > 0) {
            IterateInOrder();
            continue;
        }
        CompactColumns(0, size_);
        const auto start = Clock::now();
        relaxation_->Relax();
        relaxTime = SecondsSince(start);
        for (size_t j = 0; j < cost.size(); ++j) {
            const auto turnStart = Clock::now();
            turn_(*world_, (*snapshot_)[j], whole);
            cost[j] = std::max(SecondsSince(turnStart) - clockCost, 0.0);
        }
    }

    // A turn that took a hundred times the median was interrupted: it counts
    // as the median.
    if (!cost.empty()) {
        std::vector<double> sorted = cost;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const double median = sorted[sorted.size() / 2];
        for (double& c : cost)
            if (c > 100 * median) c = median;
    }

    // Each band takes its turns in order, a turn once the turn it waits for is done.
    estimates_.clear();
    double work = relaxTime;
    for (double c : cost) work += c;
    std::vector<double> finish(cost.size());
    const double constraints = static_cast<double>(std::max<size_t>(relaxation_->Count(), 1));
    for (size_t k = 0; k < plans.size(); ++k) {
        const Planned& p = plans[k];
        SplitEstimate estimate{p.bands, work, work, work};
        if (p.bands > 1) {
            double relaxed = 0;  // every band relaxes before any turn
            for (int band = 0; band < p.bands; ++band)
                relaxed = std::max(relaxed, relaxTime * static_cast<double>(p.relax[band]) / constraints);
            double clock[MAX_BANDS];
            std::fill(clock, clock + p.bands, relaxed);
            for (size_t j = 0; j < cost.size(); ++j) {
                double start = clock[p.band[j]];
                for (const auto& after : p.after)
                    if (after[j] > 0) start = std::max(start, finish[after[j] - 1]);
                finish[j] = start + cost[j];
                clock[p.band[j]] = finish[j];
            }
            estimate.chain = *std::max_element(clock, clock + p.bands);
            double load[MAX_BANDS] = {};
            for (size_t j = 0; j < cost.size(); ++j) load[p.band[j]] += cost[j];
            estimate.heaviest = relaxed + *std::max_element(load, load + p.bands);
        }
        estimates_.push_back(estimate);
    }
    estimateBands_.clear();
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

void EstimateNextStep(const std::vector<int>& bandCounts) { splitStep.AskEstimates(bandCounts); }
std::vector<SplitEstimate> GetSplitEstimates() { return splitStep.Estimates(); }

int PieceThreads(size_t masses) {
    return splitStep.Resting() ? 1 : std::min(ThreadsFor(masses), HelperThread::MAX_HELPERS + 1);
}

int SplitThreads() {
    if (splitSettings.threads > 0) return splitSettings.threads;
    static const int cores = platform::UsableCores();
    return std::max(cores, 1);
}

}  // namespace kinetra
