#pragma once
// The contacts of the packed pass, kept as the event queue would keep them
// had each been emitted at once: one record per pair, in order of the pair's
// first contact, later contacts merged into it (new point; force added, or
// replaced in MODE_REPLACE). The pass hands the records to the queue when it
// ends. Pairs are found through short lists of partners per point rather
// than a search of all pairs: a point meets the same few partners on every
// solver iteration.

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kinetra {

class ContactLog {
public:
    static constexpr int32_t BOUNDS = -1;  // the partner of a contact with the world bounds

    struct Record {
        int32_t a;  // the point whose test found the first contact
        int32_t b;  // the other point, or BOUNDS
        float x, y, force;
    };

    // Forgets every record; points 0 .. points - 1; `replace`: a repeated
    // contact replaces the force instead of adding to it.
    void Reset(int32_t points, bool replace);
    // A contact of point a with the bounds.
    void Bounds(int32_t a, float x, float y, float force);
    // A contact of points a and b, found by a's test.
    void Pair(int32_t a, int32_t b, float x, float y, float force) {
        // Every pair is listed with both of its points, so a's list (and the
        // spill table once a's list has overflowed) has it if anything has.
        const Partners& listed = partners_[static_cast<size_t>(a)];
        const unsigned found = Match(listed.other, b) & ((1u << listed.count) - 1u);
        if (found != 0)
            Merge(listed.record[__builtin_ctz(found)], x, y, force);
        else
            PairNotListed(a, b, x, y, force);
    }

    const std::vector<Record>& Records() const { return records_; }

private:
    static constexpr int LISTED = 7;
    // The latest partners of a point; beyond LISTED they go to the spill
    // table. `other` has room for one more, so that Match reads eight.
    struct alignas(64) Partners {
        int32_t other[LISTED + 1];
        int32_t record[LISTED];
        uint8_t count;
        uint8_t spilled;
    };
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

    struct Spill {
        uint64_t key;
        int32_t record;
        uint32_t stamp;  // the Reset the entry belongs to
    };

    void Merge(int32_t record, float x, float y, float force) {
        Record& r = records_[static_cast<size_t>(record)];
        r.x = x;
        r.y = y;
        r.force = replace_ ? force : r.force + force;
    }
    // Pair's rare path: a pair not in a's list, found in the spill table or new.
    void PairNotListed(int32_t a, int32_t b, float x, float y, float force);
    void List(int32_t p, int32_t other, int32_t record);
    int32_t FindSpilled(uint64_t key) const;
    void AddSpilled(uint64_t key, int32_t record);

    std::vector<Record> records_;
    std::vector<Partners> partners_;
    std::vector<int32_t> boundsRecord_;  // per point: its bounds record, or -1
    std::vector<Spill> spill_;           // open addressing; a power of two long, or empty
    size_t spilled_ = 0;
    uint32_t stamp_ = 0;
    bool replace_ = false;
};

}  // namespace kinetra
