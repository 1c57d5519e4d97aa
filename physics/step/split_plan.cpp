#include "physics/step/split_plan.h"

#include <algorithm>
#include <numeric>

#include "physics/step/mass_store.h"
#include "physics/step/relaxation.h"

namespace kinetra {

bool SplitPlan::Place(int bands, int size, const std::vector<uint32_t>& cells, const double* perTurn) {
    bands = std::min({bands, MaxBands(size), MAX_BANDS});
    if (bands < 2) return false;
    size_ = size;
    bands_ = bands;
    const auto turns = static_cast<int32_t>(cells.size());
    perColumn_.assign(static_cast<size_t>(size), 0);
    for (uint32_t cell : cells) ++perColumn_[static_cast<size_t>(Column(cell))];

    // Worth it when the turns can be shared out evenly enough, whatever the
    // threads' speeds of late; with fewer bands where the grid leaves too
    // little room for all.
    double speed[MAX_BANDS];
    std::fill(speed, speed + bands, 1.0);
    while (Cut(speed, turns) > turns - turns / 4)
        if (--bands_ < 2) return false;
    bands = bands_;
    // Each band's speed against the mean. A measure far off (a thread
    // interrupted for long) counts as at most twice or half the mean.
    double mean = 0;
    for (int k = 0; k < bands; ++k) mean += perTurn[k] / bands;
    for (int k = 0; k < bands; ++k)
        speed[k] = perTurn[k] > 0 && mean > 0 ? std::clamp(mean / perTurn[k], 0.5, 2.0) : 1.0;
    Cut(speed, turns);
    bandOfColumn_.resize(static_cast<size_t>(size));
    for (int k = 0, col = 0; k < bands; ++k)
        for (; col <= last_[k]; ++col) bandOfColumn_[static_cast<size_t>(col)] = static_cast<uint8_t>(k);
    return true;
}

int32_t SplitPlan::Cut(const double* speed, int32_t turns) {
    const int bands = bands_;
    // The narrowest each band may be, and what the bands after band k take at least.
    auto narrowest = [&](int k) { return k == 0 || k == bands - 1 ? 1 : MIN_BAND_COLUMNS; };
    auto after = [&](int k) {
        int columns = 0;
        for (int i = k + 1; i < bands; ++i) columns += narrowest(i);
        return columns;
    };
    double total = 0;
    for (int k = 0; k < bands; ++k) total += speed[k];
    // Turns up to and including each column.
    upTo_.resize(static_cast<size_t>(size_));
    for (int col = 0, sum = 0; col < size_; ++col) upTo_[static_cast<size_t>(col)] = sum += perColumn_[static_cast<size_t>(col)];
    const auto upTo = [&](int col) { return col < 0 ? 0 : upTo_[static_cast<size_t>(std::min(col, size_ - 1))]; };
    // The turns filed near a cut after column c: those that may wait for the other band.
    const auto near = [&](int c) { return upTo(c + 4) - upTo(c - 4); };

    // Each cut where the bands before it hold their share of the turns; or,
    // where that leaves a tenth of the band's share or less out of balance,
    // where far fewer turns lie near it.
    double wanted = 0;
    int first = 0;
    int32_t largest = 0;
    for (int k = 0; k + 1 < bands; ++k) {
        const double share = turns * speed[k] / total;
        wanted += share;
        const int lowest = first + narrowest(k) - 1;
        const int highest = size_ - 1 - after(k);
        const auto off = [&](int c) { return std::abs(upTo(c) - wanted); };
        int best = lowest;
        for (int c = lowest + 1; c <= highest; ++c)
            if (off(c) < off(best)) best = c;
        const int balanced = best;
        for (int c = lowest; c <= highest; ++c)
            if (off(c) <= 0.1 * share && 4 * near(c) < 3 * near(balanced) && near(c) < near(best)) best = c;
        last_[k] = best;
        largest = std::max(largest, upTo(best) - upTo(first - 1));
        first = best + 1;
    }
    last_[bands - 1] = size_ - 1;
    return std::max(largest, turns - upTo(first - 1));
}

void SplitPlan::ShareConstraints(const Relaxation& relaxation) {
    const size_t count = relaxation.Count();
    const auto slots = static_cast<size_t>(MassStore::Used());
    if (bodiesA_ != relaxation.As() || bodiesB_ != relaxation.Bs() || bodyOf_.size() != slots) {
        // The bodies: the union of masses joined by constraints.
        bodiesA_ = relaxation.As();
        bodiesB_ = relaxation.Bs();
        std::vector<int32_t>& parent = bodyOf_;
        parent.resize(slots);
        std::iota(parent.begin(), parent.end(), 0);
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
    bodyBand_.resize(slots);
    for (size_t s = 0; s < slots; ++s) {
        const MassCold& root = MassStore::Cold(bodyOf_[s]);
        bodyBand_[s] = root.cell ? bandOfColumn_[static_cast<size_t>(root.gridx)] : 0;
    }
    // Room for them all in each band: the shares follow the cuts.
    for (int band = 0; band < MAX_BANDS; ++band) {
        relax_[band].clear();
        if (band < bands_) relax_[band].reserve(count);
    }
    for (size_t k = 0; k < count; ++k)
        relax_[bodyBand_[static_cast<size_t>(relaxation.A(k))]].push_back(static_cast<int32_t>(k));
}

int SplitPlan::TakenBy(int32_t slot, int p) const {
    const int band = bandOfColumn_[static_cast<size_t>(p)];
    // The two columns at a boundary go with the body when it is of either band there.
    if (band + 1 < bands_ && p == last_[band] && bodyBand_[static_cast<size_t>(slot)] == band + 1) return band + 1;
    if (band > 0 && p == First(band) && bodyBand_[static_cast<size_t>(slot)] == band - 1) return band - 1;
    return band;
}

uint32_t SplitPlan::LatestOther(const Turns& mine, int from, int to, int r) const {
    uint32_t latest = 0;
    for (int c = from; c <= to; ++c)
        for (int row = std::max(r - 4, 0); row <= std::min(r + 4, size_ - 1); ++row)
            latest = std::max(latest, mine.lastOther[static_cast<size_t>(c * size_ + row)]);
    return latest;
}

void SplitPlan::PlanTurns(int band, const std::vector<int32_t>& snapshot, const std::vector<uint32_t>& cells) {
    Turns& mine = turns_[band];
    const size_t turns = snapshot.size();
    mine.flags.resize(turns);
    for (auto& after : mine.after) after.resize(turns);
    mine.lastOther.assign(static_cast<size_t>(size_ * size_), 0);
    mine.count = 0;
    // The left neighbour takes no turn right of leftReach, the right one none left of rightReach.
    const bool hasLeft = band > 0;
    const bool hasRight = band + 1 < bands_;
    const int leftReach = hasLeft ? last_[band - 1] + 1 : 0;
    const int rightReach = hasRight ? last_[band] : 0;
    for (size_t j = 0; j < turns; ++j) {
        const int32_t slot = snapshot[j];
        const int p = Column(cells[j]);
        const int r = Row(cells[j]);
        if (TakenBy(slot, p) != band) {
            mine.flags[j] = 0;
            mine.lastOther[static_cast<size_t>(p * size_ + r)] = static_cast<uint32_t>(j + 1);
            continue;
        }
        ++mine.count;
        uint8_t f = Turns::MINE;
        if (hasLeft && p - 4 <= leftReach) {
            f |= Turns::NEAR_LEFT;
            if (p - 2 <= last_[band - 1]) f |= Turns::CELLS_LEFT;
            mine.after[0][j] = LatestOther(mine, std::max(p - 4, 0), leftReach, r);
        }
        if (hasRight && p + 4 >= rightReach) {
            f |= Turns::NEAR_RIGHT;
            if (p + 2 > last_[band]) f |= Turns::CELLS_RIGHT;
            mine.after[1][j] = LatestOther(mine, rightReach, std::min(p + 4, size_ - 1), r);
        }
        mine.flags[j] = f;
    }
}

}  // namespace kinetra
