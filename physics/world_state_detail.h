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
    std::vector<int32_t> placeOfSlot;

    size_t Bytes() const {
        return sizeof(*this) + (masses.capacity() + constraints.capacity() + zones.capacity()) * 16 +
               placeOfSlot.capacity() * sizeof(int32_t);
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

    static void Save(TWorldState& state);
    static int Restore(const TWorldState& state);
    static uint64_t Hash(const TWorldState& state);
};

}  // namespace kinetra
