#pragma once
// Where the numbers of the masses live. The world step reads a few fields of
// thousands of masses per solver iteration, most of them only to reject a
// pair, so those fields sit in small dense records in creation order rather
// than in the mass objects spread over the heap: a pile of 16,000 masses
// keeps what the grid scan reads within half a megabyte. A mass owns one slot
// for its lifetime and its public fields refer into the slot's records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TColEvent;
class TGridCell;
class TMass;
class TObject;

namespace kinetra {

// Asks for the line of a shared object's counts, which lie just before the
// object when it was made by make_shared. Only a hint: any address will do.
inline void PrefetchSharedCounts(const void* object) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(object) - 16), 1);
}
// Asks for an object of up to 64 bytes made by make_shared and its counts,
// which span up to three lines; Write 1 when it is to be written.
template <int Write = 0>
inline void PrefetchSharedObject(const void* object) {
    const char* at = static_cast<const char*>(object);
    PrefetchSharedCounts(at);
    __builtin_prefetch(at + 32, Write);
    __builtin_prefetch(at + 63, Write);
}

// Set for good once a mass outside the world's mass list is filed in a grid
// cell (AddToGrid of an inactive mass): until then every filed mass of the
// world is a listed one, and a saved world finds the cells in use through
// the listed masses rather than by reading every cell.
inline bool filedOutsideTheList = false;

// What the grid scan reads for every candidate.
struct MassHot {
    float posX = 0, posY = 0;
    float radius = 0;
    float colGroup = 0;
    int32_t frozen = 0;
    int32_t slot = -1;
};

// The pair filter reads the first four as one block (see PassMask).
static_assert(offsetof(MassHot, posY) == offsetof(MassHot, posX) + 4 &&
              offsetof(MassHot, radius) == offsetof(MassHot, posX) + 8 &&
              offsetof(MassHot, colGroup) == offsetof(MassHot, posX) + 12);

// What a contact, a constraint or the move reads once a pair is close.
struct MassCold {
    float oldPosX = 0, oldPosY = 0;
    float mass = 0;
    float friction = 0;
    int32_t gridx = 0, gridy = 0;
    TGridCell* cell = nullptr;  // the cell the mass is filed in
    uint32_t cellIndex = 0;     // its entry there
    int32_t refCounter = 0;     // here rather than in the mass: a saved world reads it with the others
    TMass* owner = nullptr;
};

// The events of this mass's pairs since the last flush of the event queue,
// by partner: the first few here, the others in blocks of a pool that the
// queue keeps. A mass meets the same few partners on every solver
// iteration, and this finds their events without a search of all pairs.
struct alignas(64) MassMemo {
    uint32_t stamp = 0;  // the pair index's flush stamp the entries belong to
    uint32_t count = 0;  // entries, here and in the pool
    int32_t more = -1;   // the first block of the others, and
    int32_t last = -1;   // the last
    static constexpr int SIZE = 4;  // a line in all
    const TObject* other[SIZE] = {};
    int32_t event[SIZE] = {};  // the event's place in the queue
};
static_assert(sizeof(MassMemo) == 64);

class MassStore {
public:
    static constexpr int CHUNK_BITS = 10;
    static constexpr int32_t CHUNK_SIZE = 1 << CHUNK_BITS;

    // A slot with fresh records for `owner`.
    static int32_t Acquire(TMass* owner) {
        Storage& s = Get();
        int32_t slot;
        if (!s.free.empty()) {
            slot = s.free.back();
            s.free.pop_back();
        } else {
            slot = s.used++;
            if ((slot >> CHUNK_BITS) >= static_cast<int32_t>(s.chunks.size())) {
                s.chunks.push_back(std::make_unique<Chunk>());
                s.hot.push_back(s.chunks.back()->hot);
                s.cold.push_back(s.chunks.back()->cold);
                s.memo.push_back(s.chunks.back()->memo);
                hot_ = s.hot.data();
                cold_ = s.cold.data();
                memo_ = s.memo.data();
            }
        }
        Hot(slot) = MassHot{};
        Hot(slot).slot = slot;
        Cold(slot) = MassCold{};
        Cold(slot).owner = owner;
        Memo(slot) = MassMemo{};
        return slot;
    }

    static void Release(int32_t slot) {
        Cold(slot).owner = nullptr;
        Get().free.push_back(slot);
    }

    // Only for slots that a mass holds: no check, as the step calls these
    // for every candidate.
    static MassHot& Hot(int32_t slot) { return hot_[slot >> CHUNK_BITS][slot & (CHUNK_SIZE - 1)]; }
    static MassCold& Cold(int32_t slot) { return cold_[slot >> CHUNK_BITS][slot & (CHUNK_SIZE - 1)]; }
    static MassMemo& Memo(int32_t slot) { return memo_[slot >> CHUNK_BITS][slot & (CHUNK_SIZE - 1)]; }
    // Every slot handed out so far is below this.
    static int32_t Used() { return Get().used; }
    // Forgets every memo, for when the flush stamps start over.
    static void ForgetMemos() {
        for (int32_t slot = 0; slot < Get().used; ++slot) Memo(slot).stamp = 0;
    }

private:
    struct Chunk {
        MassHot hot[CHUNK_SIZE];
        MassCold cold[CHUNK_SIZE];
        MassMemo memo[CHUNK_SIZE];
    };
    struct Storage {
        std::vector<std::unique_ptr<Chunk>> chunks;  // never move: fields refer into them
        std::vector<MassHot*> hot;
        std::vector<MassCold*> cold;
        std::vector<MassMemo*> memo;
        std::vector<int32_t> free;
        int32_t used = 0;
    };
    // Made on first use and never destroyed: masses held by other process-wide
    // state may end after every static destructor has run.
    static Storage& Get() {
        static Storage* storage = new Storage;
        return *storage;
    }
    // The chunk tables of the storage, as plain pointers for the lookups.
    static inline MassHot** hot_ = nullptr;
    static inline MassCold** cold_ = nullptr;
    static inline MassMemo** memo_ = nullptr;
};

}  // namespace kinetra
