#include "physics/step/contact_log.h"

#include <algorithm>

namespace kinetra {

void ContactLog::Reset(int32_t points, bool replace) {
    points_ = points;
    records_.Open(0);
    if (blocks_.items.size() < static_cast<size_t>(points)) blocks_.items.resize(static_cast<size_t>(points));
    for (int32_t p = 0; p < points; ++p) {
        Partners& first = blocks_.items[static_cast<size_t>(p)];
        first.count = 0;
        first.other[LISTED] = NO_BLOCK;
    }
    blocks_.Open(static_cast<size_t>(points));
    boundsRecord_.assign(static_cast<size_t>(points), -1);
    for (auto& starts : iterationStarts_) starts.clear();
    replace_ = replace;
}

void ContactLog::Split(int sides, size_t records, size_t blocks) {
    sides = std::clamp(sides, 1, MAX_SIDES);
    records_.Split(sides, 0, records);
    blocks_.Split(sides, static_cast<size_t>(points_), blocks);
}

void ContactLog::BeginIteration() {
    for (int side = 0; side < records_.sides; ++side) iterationStarts_[side].push_back(records_.shares[side].next);
}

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
    if (fresh < 0) return;
    records_.items[static_cast<size_t>(fresh)] = Record{a, BOUNDS, x, y, force};
    record = fresh;
}

void ContactLog::PairNotListed(int32_t a, int32_t b, float x, float y, float force, int side) {
    for (int32_t block = blocks_.items[static_cast<size_t>(a)].other[LISTED]; block != NO_BLOCK;) {
        const Partners& listed = blocks_.items[static_cast<size_t>(block)];
        const unsigned found = Match(listed.other, b) & ((1u << listed.count) - 1u);
        if (found != 0) {
            Merge(listed.record[__builtin_ctz(found)], x, y, force);
            return;
        }
        block = listed.other[LISTED];
    }
    const int32_t record = records_.Take(side);
    if (record < 0) return;
    records_.items[static_cast<size_t>(record)] = Record{a, b, x, y, force};
    List(a, b, record, side);
    if (b >= 0 && b != a) List(b, a, record, side);
}

void ContactLog::List(int32_t p, int32_t other, int32_t record, int side) {
    int32_t block = p;
    for (;;) {
        const Partners& listed = blocks_.items[static_cast<size_t>(block)];
        if (listed.count < LISTED) break;
        if (listed.other[LISTED] == NO_BLOCK) {
            const int32_t fresh = blocks_.Take(side);  // may move the blocks
            if (fresh < 0) return;
            Partners& next = blocks_.items[static_cast<size_t>(fresh)];
            next.count = 0;
            next.other[LISTED] = NO_BLOCK;
            blocks_.items[static_cast<size_t>(block)].other[LISTED] = fresh;
            block = fresh;
            break;
        }
        block = listed.other[LISTED];
    }
    Partners& listed = blocks_.items[static_cast<size_t>(block)];
    listed.other[listed.count] = other;
    listed.record[listed.count] = record;
    ++listed.count;
}

}  // namespace kinetra
