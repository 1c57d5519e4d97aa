/*
 * Merges the contacts of a pass into one record per pair, or per point for the bounds. Reset must
 * come first, as it sizes the per-point tables that contacts index. A pair missing from a point's
 * short partner list is sought in a hash table shared by the points whose lists overflowed, and is
 * appended as new if it is not there either. Stamps let Reset void that table without clearing it.
 */
#include "physics/contact_log.h"

#include <algorithm>

namespace kinetra {

namespace {

// Both orders of a pair give one key: (7, 3) and (3, 7) both put 3 in the upper half and 7 in the
// lower.
uint64_t PairKey(int32_t a, int32_t b) {
    const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
    const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

size_t HashKey(uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

}  // namespace

void ContactLog::Reset(int32_t points, bool replace) {
    records_.clear();
    partners_.resize(static_cast<size_t>(points));
    for (Partners& p : partners_) p.count = p.spilled = 0;
    boundsRecord_.assign(static_cast<size_t>(points), -1);
    spilled_ = 0;
    if (++stamp_ == 0) {  // the stamps came round: no entry may look current
        for (Spill& s : spill_) s.stamp = 0;
        stamp_ = 1;
    }
    replace_ = replace;
}

void ContactLog::Bounds(int32_t a, float x, float y, float force) {
    int32_t& record = boundsRecord_[static_cast<size_t>(a)];
    if (record >= 0) {
        Merge(record, x, y, force);
        return;
    }
    record = static_cast<int32_t>(records_.size());
    records_.push_back(Record{a, BOUNDS, x, y, force});
}

void ContactLog::PairNotListed(int32_t a, int32_t b, float x, float y, float force) {
    const uint64_t key = PairKey(a, b);
    if (partners_[static_cast<size_t>(a)].spilled) {
        const int32_t record = FindSpilled(key);
        if (record >= 0) {
            Merge(record, x, y, force);
            return;
        }
    }
    const int32_t record = static_cast<int32_t>(records_.size());
    records_.push_back(Record{a, b, x, y, force});
    List(a, b, record);
    if (b != a) List(b, a, record);
}

void ContactLog::List(int32_t p, int32_t other, int32_t record) {
    Partners& listed = partners_[static_cast<size_t>(p)];
    if (listed.count < LISTED) {
        listed.other[listed.count] = other;
        listed.record[listed.count] = record;
        ++listed.count;
        return;
    }
    listed.spilled = 1;
    const uint64_t key = PairKey(p, other);
    // The pair is already there if the other point's list overflowed too.
    if (FindSpilled(key) < 0) AddSpilled(key, record);
}

int32_t ContactLog::FindSpilled(uint64_t key) const {
    if (spill_.empty()) return -1;
    const size_t mask = spill_.size() - 1;
    for (size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        const Spill& s = spill_[i];
        // Entries are not removed singly, so the first slot with an old stamp ends the probe run.
        if (s.stamp != stamp_) return -1;
        if (s.key == key) return s.record;
    }
}

void ContactLog::AddSpilled(uint64_t key, int32_t record) {
    // At most half full, so that probe runs stay short and always end.
    if ((spilled_ + 1) * 2 > spill_.size()) {
        std::vector<Spill> old;
        old.swap(spill_);
        // 256 slots take 128 entries; the 129th would need 258, so the table doubles to 512.
        // Entries with old stamps are left behind.
        spill_.assign(std::max<size_t>(256, old.size() * 2), Spill{0, -1, 0});
        spilled_ = 0;
        for (const Spill& s : old)
            if (s.stamp == stamp_) AddSpilled(s.key, s.record);
    }
    const size_t mask = spill_.size() - 1;
    size_t i = HashKey(key) & mask;
    while (spill_[i].stamp == stamp_) i = (i + 1) & mask;
    spill_[i] = Spill{key, record, stamp_};
    ++spilled_;
}

}  // namespace kinetra
