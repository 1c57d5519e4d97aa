/*
 * Records contacts, one record per pair, and finds the record again when the pair meets once more.
 * Pair looks among a point's first partners and passes on to PairNotListed, which searches the
 * point's table and, failing that, takes a new record and lists it with both points. Reset comes
 * first, then Split if sides are used, with BeginIteration ahead of each iteration's contacts;
 * Records then reads the result.
 */
#include "physics/step/contact_log.h"

#include <algorithm>

namespace kinetra {

void ContactLog::Reset(int32_t points, bool replace) {
    points_ = points;
    records_.Open(0);
    if (first_.size() < static_cast<size_t>(points)) first_.resize(static_cast<size_t>(points));
    // The partner arrays keep old numbers, which count masks out in Pair. The table link must be
    // cleared, because reopening slots_ hands the old tables' slots out again.
    for (int32_t p = 0; p < points; ++p) {
        Partners& first = first_[static_cast<size_t>(p)];
        first.count = 0;
        first.other[LISTED] = NO_TABLE;
    }
    slots_.Open(0);
    boundsRecord_.assign(static_cast<size_t>(points), -1);
    for (auto& starts : iterationStarts_) starts.clear();
    replace_ = replace;
}

// The shares start at index 0, so records logged before this call would be overwritten. Ten blocks
// give a side 320 slots.
void ContactLog::Split(int sides, size_t records, size_t blocks) {
    sides = std::clamp(sides, 1, MAX_SIDES);
    records_.Split(sides, 0, records);
    slots_.Split(sides, 0, blocks * SLOTS_PER_BLOCK);
}

// Reads the position of every side, so no side may be logging meanwhile. Split, a record logged
// before the first call would be left out by Records.
void ContactLog::BeginIteration() {
    for (int side = 0; side < records_.sides; ++side) iterationStarts_[side].push_back(records_.shares[side].next);
}

// The span points into the log's own storage, and further logging, Reset or another call may
// invalidate it.
std::span<const ContactLog::Record> ContactLog::Records() {
    const std::vector<Record>& items = records_.items;
    if (!records_.split) return {items.data(), records_.shares[0].next};
    // Within an iteration each side's records go by turn, and a turn's
    // records all lie on one side: merging by turn, iteration by iteration,
    // restores the order of first contact.
    merged_.clear();
    const int sides = records_.sides;
    const size_t iterations = iterationStarts_[0].size();
    for (size_t n = 0; n < iterations; ++n) {
        const bool last = n + 1 == iterations;
        size_t at[MAX_SIDES], end[MAX_SIDES];
        for (int side = 0; side < sides; ++side) {
            at[side] = iterationStarts_[side][n];
            end[side] = last ? records_.shares[side].next : iterationStarts_[side][n + 1];
        }
        // Takes the lowest turn among the sides' next records: turns 0, 0, 5 on one side and 2, 3
        // on another come out as 0, 0, 2, 3, 5.
        for (;;) {
            int next = -1;
            for (int side = 0; side < sides; ++side)
                if (at[side] < end[side] && (next < 0 || items[at[side]].a < items[at[next]].a)) next = side;
            if (next < 0) break;
            merged_.push_back(items[at[next]++]);
        }
    }
    return merged_;
}

void ContactLog::Bounds(int32_t a, float x, float y, float force, int side) {
    int32_t& record = boundsRecord_[static_cast<size_t>(a)];
    if (record >= 0) {
        Merge(record, x, y, force);
        return;
    }
    const int32_t fresh = records_.Take(side);
    // The point's entry stays -1 and the contact is dropped; Failed then reports the side.
    if (fresh < 0) return;
    records_.items[static_cast<size_t>(fresh)] = Record{a, BOUNDS, x, y, force};
    record = fresh;
}

void ContactLog::PairNotListed(int32_t a, int32_t b, float x, float y, float force, int side) {
    const int32_t listed = FindInTable(a, b);
    if (listed >= 0) {
        Merge(listed, x, y, force);
        return;
    }
    const int32_t record = records_.Take(side);
    if (record < 0) return;
    records_.items[static_cast<size_t>(record)] = Record{a, b, x, y, force};
    List(a, b, record, side);
    // Listing b as well lets b's own turn find the record: after 3 meets 9, 9 meeting 3 merges
    // into it. A negative b has no partner list, and a point paired with itself is listed once.
    if (b >= 0 && b != a) List(b, a, record, side);
}

int32_t ContactLog::FindInTable(int32_t p, int32_t other) const {
    const int32_t table = first_[static_cast<size_t>(p)].other[LISTED];
    if (table == NO_TABLE) return -1;
    const Slot* head = &slots_.items[static_cast<size_t>(table)];
    const int bits = head->record;
    const uint32_t mask = (1u << bits) - 1u;
    // The search ends because List leaves at least a quarter of the entries empty, and entries are
    // not removed one by one, so an empty one proves the partner absent.
    for (uint32_t k = Home(other, bits);; k = (k + 1) & mask) {
        const Slot& entry = head[1 + k];
        if (entry.record < 0) return -1;
        if (entry.other == other) return entry.record;
    }
}

// Does not look for duplicates; the caller must know that the partner is not in the table yet.
void ContactLog::PutInTable(int32_t table, int32_t other, int32_t record) {
    Slot* head = &slots_.items[static_cast<size_t>(table)];
    const int bits = head->record;
    const uint32_t mask = (1u << bits) - 1u;
    uint32_t k = Home(other, bits);
    while (head[1 + k].record >= 0) k = (k + 1) & mask;
    head[1 + k] = Slot{other, record};
    ++head->other;
}

void ContactLog::List(int32_t p, int32_t other, int32_t record, int side) {
    Partners& first = first_[static_cast<size_t>(p)];
    if (first.count < LISTED) {
        first.other[first.count] = other;
        first.record[first.count] = record;
        ++first.count;
        return;
    }
    int32_t table = first.other[LISTED];
    // Copied, not referenced, as Take below may move the slots. Without a table the made-up head
    // has 3 bits, so the growth step creates the first table with 16 entries. That one holds 12
    // partners; the 13th moves it to 32.
    const Slot head = table == NO_TABLE ? Slot{0, FIRST_TABLE_BITS - 1} : slots_.items[static_cast<size_t>(table)];
    // At most 3/4 full, or misses would probe long runs: a fuller table
    // moves into one of twice the size.
    if (table == NO_TABLE || 4 * (head.other + 1) > 3 * (1 << head.record)) {
        const int bits = head.record + 1;
        const size_t capacity = size_t{1} << bits;
        const int32_t grown = slots_.Take(side, 1 + capacity);  // may move the slots
        if (grown < 0) return;
        Slot* fresh = &slots_.items[static_cast<size_t>(grown)];
        fresh[0] = Slot{0, bits};
        for (size_t k = 1; k <= capacity; ++k) fresh[k] = Slot{0, -1};
        if (table != NO_TABLE) {
            const size_t oldCapacity = size_t{1} << head.record;
            for (size_t k = 1; k <= oldCapacity; ++k) {
                // Read through the index again, since the old table may have moved with the
                // storage. Its slots stay unused until Reset.
                const Slot entry = slots_.items[static_cast<size_t>(table) + k];
                if (entry.record >= 0) PutInTable(grown, entry.other, entry.record);
            }
        }
        first.other[LISTED] = table = grown;
    }
    PutInTable(table, other, record);
}

}  // namespace kinetra
