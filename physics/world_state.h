#pragma once
/// @file
/// TWorldState: the whole state of the current world, saved in memory by
/// TPhysics::SaveState and put back by TPhysics::RestoreState, for rollback,
/// replays, undo and "try again from here". After a restore every later step
/// gives, bit for bit, what the steps after the save gave.
///
/// A state holds what a step, a poll of the event queue or a drawing of the
/// world reads and what users or the step can change:
/// - the world's settings and view;
/// - the active masses, the active constraints and the zones, in list order,
///   each with the fields the step and drawing read (a mass's position, old
///   position, mass, radius, group, friction, frozen flag and activation
///   count; a constraint's rest length, stiffness and activation count; all
///   of a zone's fields but its name, its vertex arrays shared with later
///   states while they do not change);
/// - the masses that no list holds but a step still moves, with the same
///   fields: a mass of an active constraint, or a mass filed in the grid;
/// - the grid's filing order;
/// - the event queue: every event posted since the flush, polled or not,
///   the current event and the posting mode (events that a caller holds come
///   back as the same objects, with the saved values);
/// - the counter that hands out fresh groups (TMass::nextColGroup).
///
/// The objects of the lists are the state's to keep while it lives: one that
/// leaves the world's lists after the save keeps the list's reference to it
/// (TListEntry::kept) until the last state that lists it goes.
///
/// Not held: names and body slot numbers (nothing in a step reads them), a
/// constraint's two masses (fixed when it is made), registered hooks, and the
/// bodies' own lists of constraints. A body cleared or deactivated after the
/// save still lists none of its constraints after the restore while they are
/// back in the world: put such bodies back yourself, or restore only states
/// taken after the last change of a body's membership.
///
/// StateHash (TPhysics::StateHash, TWorldState::Hash) is 64-bit FNV-1a
/// (offset basis 14695981039346656037, prime 1099511628211) over a sequence
/// of 32-bit words, each fed as four bytes, lowest first: ints as they are,
/// floats by their bits (so -0 and +0 differ, and any NaN hashes as its bits).
/// The words, in order:
/// 1. the settings: boundsMinX, boundsMinY, boundsMaxX, boundsMaxY, friction,
///    gravityX, gravityY, i, gridon, gridsize, ratiox, ratioy (the view is
///    left out: it is each screen's own);
/// 2. the count of active masses, then for each in list order: posX, posY,
///    oldPosX, oldPosY, mass, radius, colGroup, friction, frozen, refCounter;
/// 3. the count of active constraints, then for each in list order: the
///    places of mass 1 and mass 2 in the mass list (-1 for a mass not in it),
///    restLength, stiffness, refCounter;
/// 4. the count of zones, then for each in list order: style, friction,
///    offsetX, offsetY, angle, scaleX, scaleY, red, green, blue, alpha,
///    blend, colGroup, qtLevel, imgScaleX, imgScaleY, the length of origArea
///    and its floats, the length of area and its floats;
/// 5. the grid: the count of words that follow, then for each cell that
///    holds masses (gx outer, gy inner, each 0..63) the word
///    0x80000000 + gx * 64 + gy followed by the code of each of its masses
///    in filing order;
/// 6. the events: postMode, the count of events posted since the flush, how
///    many were polled, the current event's place among them (-1 for none or
///    an event not among them), then for each: id, the code of obj1, the code
///    of obj2, x, y, force;
/// 7. TMass::nextColGroup.
///
/// The code of an object is 4 * place + kind: kind 0 for a mass (its place in
/// the mass list), 1 for a zone (its place in the zone list), 2 for any other
/// object (place: how many such objects the state met before it, counting
/// from 0 in the order above), and 3 for none (place 0) or the world
/// (place 1).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"

class TColEvent;
class TImage;
class TMass;
class TPhysics;
class TQuadTree;
class TZone;

namespace kinetra {
struct Columns;
struct StateAccess;
struct WorldRoster;
struct ZoneGeometry;
}  // namespace kinetra

/// A saved world; see TPhysics::SaveState. Immutable once taken: one state may
/// be restored any number of times.
class TWorldState {
public:
    /// The memory this state holds, in bytes: its own records, plus an equal
    /// share of the parts it shares with other states (the lists of objects,
    /// the numbers of masses and constraints that a step does not change,
    /// and the zones' vertex arrays, while they did not change), so that the
    /// states of a rollback ring add up to the memory of the ring. The
    /// objects themselves are not counted.
    size_t Bytes() const;
    /// TPhysics::StateHash of the world as it was saved.
    uint64_t Hash() const;

private:
    friend class TPhysics;
    friend struct kinetra::StateAccess;

    // What a step changes of a mass; the mass's other numbers are columns
    // of a kinetra::Columns.
    struct MassMotion {
        float posX, posY, oldPosX, oldPosY;
    };
    struct ZoneRecord {
        int32_t style, blend, colGroup, qtLevel;
        float friction, offsetX, offsetY, angle, scaleX, scaleY, red, green, blue, alpha, imgScaleX, imgScaleY;
        int (*response)(TZone&, TMass&, float, float, float);
        std::shared_ptr<const kinetra::ZoneGeometry> geometry;
        std::shared_ptr<const TQuadTree> quadTree;  // the zone's tree, held as it was
        std::shared_ptr<TImage> image;
    };
    // Objects in an event: a mass or zone of the lists by its place there,
    // the world, none, or any other object held in `extras`. The id is the
    // usual one for obj2 (StateAccess::UsualId) unless oddIds_ says otherwise.
    struct EventRecord {
        uint32_t obj1, obj2;
        float x, y, force;
    };
    struct Settings {
        float boundsMaxX, boundsMaxY, boundsMinX, boundsMinY, friction, gravityX, gravityY;
        int32_t iterations, gridon, gridsize;
        float ratiox, ratioy;
        float drawOffsetX, drawOffsetY, drawScale, centerX, centerY, drawRot, drawIX, drawIY, drawJX, drawJY;
    };

    std::weak_ptr<TPhysics> world_;
    Settings settings_{};
    int32_t nextColGroup_ = 0;
    std::shared_ptr<const kinetra::WorldRoster> roster_;
    std::vector<MassMotion> motion_;
    // The masses' and the constraints' other numbers, in list order, shared
    // with the states before and after while they do not change.
    std::shared_ptr<const kinetra::Columns> massColumns_, constraintColumns_;
    std::vector<ZoneRecord> zones_;
    // Per filled cell: the cell's number (gx * MAX_GRID + gy) with the top
    // bit set, then its masses in filing order by their codes.
    std::vector<uint32_t> filing_;
    std::vector<EventRecord> events_;
    std::vector<std::pair<uint32_t, int32_t>> oddIds_;  // (event's place, id), by place
    uint32_t polled_ = 0;     // events polled already, from the front
    int32_t currentAt_ = -1;  // the current event's place among events_, or -1
    // The events that something besides the queue held when the state was
    // taken (a caller's handle, the current event), by their places: those
    // come back as the same objects. Nobody can tell the others from copies.
    std::vector<std::pair<uint32_t, std::shared_ptr<TColEvent>>> heldEvents_;
    std::shared_ptr<TColEvent> current_;  // the current event when it is not among events_
    int32_t postMode_ = 1;
    std::vector<ObjectPtr> extras_;
    // Masses that no list holds but a step still moves: those of listed
    // constraints and those filed in the grid. Most worlds have none.
    struct OutsideMass {
        std::shared_ptr<TMass> mass;
        MassMotion motion;
        uint32_t words[6];  // as the masses' columns hold them
    };
    std::vector<OutsideMass> outside_;
};
