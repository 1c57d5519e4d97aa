#pragma once
// What the saving, restoring and hashing of a world share: the roster of the
// lists that consecutive states share, the vertex arrays they share, and the
// codes by which a state names the objects of an event or a grid cell.

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world_state.h"
#include "physics/zone.h"

namespace kinetra {

// The members of the world's three lists in list order, held, and each
// mass's place by its mass store slot (-1 where none).
struct WorldRoster {
    std::vector<std::shared_ptr<TMass>> masses;
    std::vector<std::shared_ptr<TConstraint>> constraints;
    std::vector<std::shared_ptr<TZone>> zones;
    std::vector<int32_t> slots;  // the masses' slots, in list order
    std::vector<int32_t> placeOfSlot;
    // The codes of the masses and zones, found by their addresses: an open
    // addressing table, so that naming an event's objects reads no object.
    static constexpr uint32_t EMPTY = ~0u;
    std::vector<uint32_t> codes;

    const TObject* ObjectOf(uint32_t code) const {
        return (code & 3) == 0 ? static_cast<const TObject*>(masses[code >> 2].get())
                               : static_cast<const TObject*>(zones[code >> 2].get());
    }
    void AddCode(uint32_t code) {
        const size_t mask = codes.size() - 1;
        size_t at = Hash(ObjectOf(code)) & mask;
        while (codes[at] != EMPTY) at = (at + 1) & mask;
        codes[at] = code;
    }
    // The object's code, or none (false).
    bool FindCode(const TObject* object, uint32_t& code) const {
        const size_t mask = codes.size() - 1;
        for (size_t at = Hash(object) & mask; codes[at] != EMPTY; at = (at + 1) & mask)
            if (ObjectOf(codes[at]) == object) {
                code = codes[at];
                return true;
            }
        return false;
    }
    static size_t Hash(const TObject* object) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
    }

    size_t Bytes() const {
        return sizeof(*this) + (masses.capacity() + constraints.capacity() + zones.capacity()) * 16 +
               (slots.capacity() + placeOfSlot.capacity()) * sizeof(int32_t) + codes.capacity() * sizeof(uint32_t);
    }
};

// A zone's two vertex arrays as saved.
struct ZoneGeometry {
    std::vector<float> origArea, area;

    size_t Bytes() const { return sizeof(*this) + (origArea.capacity() + area.capacity()) * sizeof(float); }
};

struct StateAccess {
    using MassRecord = TWorldState::MassRecord;
    using ConstraintRecord = TWorldState::ConstraintRecord;
    using ZoneRecord = TWorldState::ZoneRecord;
    using EventRecord = TWorldState::EventRecord;
    using Settings = TWorldState::Settings;

    // The codes of objects: the low two bits are the kind, the others the
    // place: in the roster's masses or zones, in the state's extras, or for
    // SPECIAL 0 (none) or 1 (the world).
    static constexpr uint32_t MASS = 0, ZONE = 1, EXTRA = 2, SPECIAL = 3;
    static constexpr uint32_t NONE = SPECIAL, WORLD = 1 << 2 | SPECIAL;

    struct Encoder {
        const WorldRoster& roster;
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
    static uint64_t Hash(const TWorldState& state);
};

}  // namespace kinetra
