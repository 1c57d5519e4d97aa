#pragma once
// The contacts of a split step, kept as the event queue would keep them had
// each been emitted at once: one record per pair, in order of the pair's
// first contact, later contacts merged into it (new point; force added, or
// replaced in MODE_REPLACE). The step hands the records to the queue when
// its iterations end. Masses are numbered as points, those taking turns
// first, in turn order. Pairs are found through the partners of each point
// rather than a search of all pairs: a point meets the same few partners on
// every solver iteration, and its first seven are kept in one cache line.
// A point with more (a mass deep in a dense heap may touch hundreds) also
// has a hash table of the rest, so that every contact finds its pair in
// constant expected time, however many partners the point has.
//
// The log may be split between threads (sides) that each log the contacts
// of other points: then each side takes new records and table slots from
// shares of its own, fixed in advance, and Records merges the sides' records
// back into the order of first contact. A side whose share runs out fails,
// and what it logs from then on is lost.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kinetra {

class ContactLog {
public:
    static constexpr int32_t BOUNDS = -1;  // the partner of a contact with the world bounds
    static constexpr int MAX_SIDES = 16;

    struct Record {
        int32_t a;  // the point whose turn found the first contact
        int32_t b;  // the other point, BOUNDS, or an object that is no point (below BOUNDS)
        float x, y, force;
    };

    // Forgets every record; points 0 .. points - 1; `replace`: a repeated
    // contact replaces the force instead of adding to it.
    void Reset(int32_t points, bool replace);
    // Splits the log between `sides` sides, just after Reset: each gets room
    // for `records` new records and for the partners of `blocks` lists of seven.
    void Split(int sides, size_t records, size_t blocks);
    // Split, where each solver iteration begins: a side logs the contacts of
    // an iteration in the order of the points' turns, and the merge goes by them.
    void BeginIteration();
    bool Failed(int side) const { return records_.shares[side].failed || slots_.shares[side].failed; }
    // The records logged since Reset, over every side.
    size_t Count() const { return records_.Count(); }

    // A contact of point a with the bounds, found by a's turn.
    void Bounds(int32_t a, float x, float y, float force, int side = 0);
    // A contact of points a and b, found by a's turn; b below BOUNDS stands
    // for an object that is no point, and the pair is listed with a only.
    void Pair(int32_t a, int32_t b, float x, float y, float force, int side = 0) {
        // Every pair is listed with both of its points, so a's partners have
        // it if anything has; mostly its first seven. Partners below BOUNDS
        // never turn, so their contacts are all found by a.
        const Partners& listed = first_[static_cast<size_t>(a)];
        const unsigned found = Match(listed.other, b) & ((1u << listed.count) - 1u);
        if (found != 0)
            Merge(listed.record[__builtin_ctz(found)], x, y, force);
        else
            PairNotListed(a, b, x, y, force, side);
    }

    // Every record, in order of first contact.
    std::span<const Record> Records();

private:
    static constexpr int LISTED = 7;
    static constexpr int32_t NO_TABLE = -1;
    // A point's first partners. other[LISTED] is no partner, so that Match
    // reads eight numbers: it holds where the point's table starts, if any.
    struct alignas(64) Partners {
        int32_t other[LISTED + 1];
        int32_t record[LISTED];
        uint8_t count;
    };
    // An entry of a point's table of further partners: the partner and the
    // record of the pair, or an empty entry (record -1). A table is a run of
    // slots: a head {entries in use, log2 of the capacity}, then the
    // capacity's entries, open addressing with linear probing.
    struct Slot {
        int32_t other;
        int32_t record;
    };
    static constexpr int FIRST_TABLE_BITS = 4;
    // Slots a side gets per list of seven partners when split: a table at
    // most 3/4 full, plus the smaller tables it grew out of.
    static constexpr size_t SLOTS_PER_BLOCK = 32;

    // Bit k set: other[k] is b, for k in 0 .. 7. All eight at once: which
    // one it is, if any, is as good as random, and a loop that stops there
    // would mostly guess wrong.
    static unsigned Match(const int32_t* other, int32_t b) {
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi32(b);
        const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(other)), key);
        const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(other + 4)), key);
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(low)) |
                                     (_mm_movemask_ps(_mm_castsi128_ps(high)) << 4));
#else
        unsigned found = 0;
        for (int k = 0; k <= LISTED; ++k) found |= static_cast<unsigned>(other[k] == b) << k;
        return found;
#endif
    }

    // Items handed out from the end of `items`: from one share that grows,
    // or from fixed shares, one per side, when split.
    template <class Item>
    struct Store {
        // Each on a line of its own: the two sides move theirs at once.
        struct alignas(64) Share {
            size_t next = 0, end = 0;
            bool failed = false;
            size_t first = 0;
        };
        std::vector<Item> items;
        Share shares[MAX_SIDES];
        int sides = 1;
        bool split = false;

        // One share from `from` on.
        void Open(size_t from) {
            shares[0] = Share{from, items.size(), false, from};
            for (int side = 1; side < MAX_SIDES; ++side) shares[side] = Share{};
            sides = 1;
            split = false;
        }
        // `count` shares of n items each from `from` on.
        void Split(int count, size_t from, size_t n) {
            const auto all = static_cast<size_t>(count);
            if (items.size() < from + all * n) items.resize(from + all * n);
            for (size_t side = 0; side < all; ++side)
                shares[side] = Share{from + side * n, from + (side + 1) * n, false, from + side * n};
            sides = count;
            split = true;
        }
        // Items handed out since Open or Split.
        size_t Count() const {
            size_t count = 0;
            for (int side = 0; side < sides; ++side) count += shares[side].next - shares[side].first;
            return count;
        }
        // The index of n fresh items in a row, or -1 when split and the
        // side's share is used up. Unsplit, it may move the items.
        int32_t Take(int side, size_t n = 1) {
            Share& share = shares[side];
            if (share.end - share.next < n) {
                if (split) {
                    share.failed = true;
                    return -1;
                }
                share.end = std::max<size_t>(share.next + n + 1024, 2 * items.size());
                items.resize(share.end);
            }
            const size_t at = share.next;
            share.next += n;
            return static_cast<int32_t>(at);
        }
    };

    void Merge(int32_t record, float x, float y, float force) {
        Record& r = records_.items[static_cast<size_t>(record)];
        r.x = x;
        r.y = y;
        r.force = replace_ ? force : r.force + force;
    }
    // Pair's rare path: a pair not among a's first partners.
    void PairNotListed(int32_t a, int32_t b, float x, float y, float force, int side);
    // The record of the pair of p and other in p's table, or -1.
    int32_t FindInTable(int32_t p, int32_t other) const;
    void List(int32_t p, int32_t other, int32_t record, int side);
    // Puts an entry into the table at `table`, which has room for it.
    void PutInTable(int32_t table, int32_t other, int32_t record);
    // The table's first entry for `other`, by the top bits of a Fibonacci hash.
    static uint32_t Home(int32_t other, int bits) {
        return (static_cast<uint32_t>(other) * 0x9E3779B1u) >> (32 - bits);
    }

    Store<Record> records_;
    std::vector<size_t> iterationStarts_[MAX_SIDES];  // split: where each side's records of each iteration begin
    std::vector<Record> merged_;              // split: the records in order
    std::vector<Partners> first_;             // per point: its first partners
    Store<Slot> slots_;                       // the points' tables
    std::vector<int32_t> boundsRecord_;       // per point: its bounds record, or -1
    int32_t points_ = 0;
    bool replace_ = false;
};

}  // namespace kinetra
