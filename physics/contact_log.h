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
    void Pair(int32_t a, int32_t b, float x, float y, float force);

    const std::vector<Record>& Records() const { return records_; }

private:
    static constexpr int LISTED = 7;
    // The latest partners of a point; beyond LISTED they go to the spill table.
    struct alignas(64) Partners {
        int32_t other[LISTED];
        int32_t record[LISTED];
        uint8_t count;
        uint8_t spilled;
    };
    struct Spill {
        uint64_t key;
        int32_t record;
        uint32_t stamp;  // the Reset the entry belongs to
    };

    void Merge(int32_t record, float x, float y, float force);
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
