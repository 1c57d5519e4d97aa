#pragma once
// What the saving, restoring and hashing of a world share: the roster of the
// lists that consecutive states share, the packed columns of the numbers that
// rarely change, the vertex arrays states share, and the codes by which a
// state names the objects of an event or a grid cell.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/step/mass_store.h"
#include "physics/world_state.h"
#include "physics/zone.h"

namespace kinetra {

// The members of the world's three lists in list order: the masses by their
// mass store slots, the others by address. A roster keeps its members
// (TObjectList::Keep) from its making to its end, so that the members that
// leave the lists meanwhile stay alive for a restore.
struct WorldRoster {
    std::vector<int32_t> slots;  // the masses' slots, in list order
    std::vector<TConstraint*> constraints;
    std::vector<TZone*> zones;

    WorldRoster() = default;
    WorldRoster(const WorldRoster&) = delete;
    WorldRoster& operator=(const WorldRoster&) = delete;
    ~WorldRoster() {
        for (int32_t slot : slots) TMassList::Unkeep(*MassStore::Cold(slot).owner);
        for (TConstraint* c : constraints) TConstraintList::Unkeep(*c);
        for (TZone* z : zones) TZoneList::Unkeep(*z);
    }

    TMass* Mass(size_t place) const { return MassStore::Cold(slots[place]).owner; }
    // Each mass's place by its mass store slot, -1 where none.
    void PlacesBySlot(std::vector<int32_t>& places) const {
        places.clear();
        for (size_t k = 0; k < slots.size(); ++k) {
            const auto slot = static_cast<size_t>(slots[k]);
            if (slot >= places.size()) places.resize(slot + 1, -1);
            places[slot] = static_cast<int32_t>(k);
        }
    }

    size_t Bytes() const {
        return sizeof(*this) + slots.capacity() * sizeof(int32_t) +
               (constraints.capacity() + zones.capacity()) * sizeof(void*);
    }
};

// Columns of 32-bit words, one word per item in each: the numbers of the
// masses or constraints that a step does not change. A column is held as
// runs of equal words (`ends[r]`: the item after run r) unless that takes
// more room than the words one by one (no ends).
struct Columns {
    struct Column {
        std::vector<uint32_t> ends, words;
        bool operator==(const Column& o) const { return ends == o.ends && words == o.words; }
    };
    std::vector<Column> columns;
    uint32_t count = 0;

    bool operator==(const Columns& o) const { return count == o.count && columns == o.columns; }
    size_t Bytes() const {
        size_t bytes = sizeof(*this) + columns.capacity() * sizeof(Column);
        for (const Column& c : columns) bytes += (c.ends.capacity() + c.words.capacity()) * sizeof(uint32_t);
        return bytes;
    }
};

// A column's word for a 4-byte number, and back, bit for bit.
template <class T>
uint32_t Word(T value) {
    return std::bit_cast<uint32_t>(value);
}
template <class T>
T FromWord(uint32_t word) {
    return std::bit_cast<T>(word);
}

// Fills K columns with `count` items, reusing their storage: word by word
// first, then each column of few runs packed into its runs.
template <int K>
class ColumnWriter {
public:
    ColumnWriter(Columns& out, size_t count) : out_(out) {
        out_.columns.resize(K);
        for (int c = 0; c < K; ++c) {
            out_.columns[c].ends.clear();
            out_.columns[c].words.resize(count);
            words_[c] = out_.columns[c].words.data();
        }
        out_.count = static_cast<uint32_t>(count);
    }
    // The words of the next item.
    void Put(const uint32_t (&words)[K]) {
        for (int c = 0; c < K; ++c) words_[c][at_] = words[c];
        ++at_;
    }
    // A column of at most half as many runs as items keeps one word per
    // run; the others stay word by word.
    void Finish() {
        const uint32_t count = out_.count;
        for (Columns::Column& column : out_.columns) {
            std::vector<uint32_t>& words = column.words;
            uint32_t runs = count > 0 ? 1 : 0;
            for (uint32_t k = 1; k < count; ++k) runs += words[k] != words[k - 1] ? 1 : 0;
            if (runs == 0 || runs * 2 > count) continue;
            // In place: a run's word goes no later than where the run began.
            uint32_t kept = 0;
            for (uint32_t k = 1; k < count; ++k) {
                if (words[k] == words[k - 1]) continue;
                column.ends.push_back(k);
                words[++kept] = words[k];
            }
            column.ends.push_back(count);
            words.resize(kept + 1);
        }
    }

private:
    Columns& out_;
    uint32_t* words_[K] = {};
    size_t at_ = 0;
};

// Reads K columns item by item, from the first.
template <int K>
class ColumnReader {
public:
    explicit ColumnReader(const Columns& in) {
        for (int c = 0; c < K; ++c) {
            const Columns::Column& column = in.columns[c];
            words_[c] = column.words.data();
            ends_[c] = column.ends.empty() ? nullptr : column.ends.data();
        }
    }
    // The words of item `at`; items are read in order, each once.
    void Get(uint32_t at, uint32_t (&words)[K]) {
        for (int c = 0; c < K; ++c) {
            if (!ends_[c]) {
                words[c] = words_[c][at];
                continue;
            }
            if (at == *ends_[c]) {
                ++ends_[c];
                ++words_[c];
            }
            words[c] = *words_[c];
        }
    }

private:
    const uint32_t* words_[K];
    const uint32_t* ends_[K];
};

// The columns of a mass (mass, radius, colGroup, friction, frozen,
// refCounter) and of a constraint (restLength, stiffness, refCounter).
constexpr int MASS_COLUMNS = 6;
constexpr int CONSTRAINT_COLUMNS = 3;

// A zone's two vertex arrays as saved.
struct ZoneGeometry {
    std::vector<float> origArea, area;

    size_t Bytes() const { return sizeof(*this) + (origArea.capacity() + area.capacity()) * sizeof(float); }
};

struct StateAccess {
    using MassMotion = TWorldState::MassMotion;
    using ZoneRecord = TWorldState::ZoneRecord;
    using EventRecord = TWorldState::EventRecord;
    using Settings = TWorldState::Settings;

    // The codes of objects: the low two bits are the kind, the others the
    // place: in the roster's masses or zones, in the state's extras, or for
    // SPECIAL 0 (none) or 1 (the world).
    static constexpr uint32_t MASS = 0, ZONE = 1, EXTRA = 2, SPECIAL = 3;
    static constexpr uint32_t NONE = SPECIAL, WORLD = 1 << 2 | SPECIAL;

    // The id of an event with this code of its second object unless the
    // state lists it among the other ids: the one the world step gives.
    static int32_t UsualId(uint32_t obj2) {
        switch (obj2 & 3) {
            case MASS: return TColEvent::MASS_MASS;
            case ZONE: return TColEvent::MASS_ZONE;
            default: return obj2 == WORLD ? TColEvent::MASS_BOUNDS : TColEvent::MASS_CUSTOM;
        }
    }

    // The codes of the listed masses and zones by their addresses, for the
    // saves of one roster: an open addressing table.
    struct Index;
    static const Index& IndexOf(const std::shared_ptr<const WorldRoster>& roster);

    struct Encoder {
        const Index& index;
        const TObject* world;
        std::vector<ObjectPtr>& extras;

        // The code of an object; an object of no list gets the next place in
        // extras, which the caller fills.
        uint32_t Code(const TObject* object);
        // The same, filling extras.
        template <class T>
        uint32_t Code(const std::shared_ptr<T>& object) {
            const uint32_t code = Code(static_cast<const TObject*>(object.get()));
            if ((code & 3) == EXTRA) extras.push_back(object);
            return code;
        }
    };
    static ObjectPtr Decode(const TWorldState& state, uint32_t code);
    // The object of a code without taking a reference: the state holds it.
    static TObject* Object(const TWorldState& state, uint32_t code);

    struct EventFiller;
    static void Save(TWorldState& state);
    static int Restore(const TWorldState& state);
    // The masses of these slots (sorted and made unique here), which no
    // list holds, with all their numbers; and back.
    static void SaveOutsideMasses(TWorldState& state, std::vector<int32_t>& slots);
    static void RestoreOutsideMasses(const TWorldState& state);
    static uint64_t Hash(const TWorldState& state);
};

}  // namespace kinetra
