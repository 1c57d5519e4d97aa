#include "physics/world_state.h"

#include <algorithm>
#include <type_traits>
#include <span>
#include <utility>

#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/step/relaxation.h"
#include "physics/world.h"
#include "physics/world_state_detail.h"
#include "physics/zone.h"

namespace kinetra {

namespace {

using MassMotion = StateAccess::MassMotion;
using ZoneRecord = StateAccess::ZoneRecord;
using EventRecord = StateAccess::EventRecord;

// Tells a cell header from an object code in the filing. Cell numbers stay below 4096 and never
// reach this bit; object codes must stay clear of it too, which holds while places are below 2^29.
constexpr uint32_t CELL_MARK = 0x80000000u;

// The roster of the last save or restore, shared by the states taken while
// no list changes; the masses' and constraints' columns and each zone's
// vertex arrays as last saved or restored, shared while they do not change;
// and what the saves of the last roster look codes up in.
struct RosterCache {
    std::weak_ptr<const WorldRoster> roster;
    const void* lists[3] = {};
    uint64_t stamps[3] = {};
    std::vector<std::weak_ptr<const ZoneGeometry>> geometry;  // by the zone's place
    std::weak_ptr<const Columns> massColumns, constraintColumns;
    Columns massScratch, constraintScratch;  // the columns being saved
    std::vector<int32_t> outsideSlots;        // the masses found outside the lists, being saved
    std::weak_ptr<const WorldRoster> indexed;  // the roster of `index`
    const WorldRoster* indexedAt = nullptr;
};
RosterCache cache;

}  // namespace

struct StateAccess::Index {
    std::vector<int32_t> placeOfSlot;  // a mass's place in the roster by its slot, or -1
    struct Entry {
        const TObject* object;
        uint32_t code;
    };
    std::vector<Entry> table;  // a power of two long, at most half full

    static size_t Hash(const TObject* object) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
    }
    void Add(const TObject* object, uint32_t code) {
        const size_t mask = table.size() - 1;
        size_t at = Hash(object) & mask;
        while (table[at].object) at = (at + 1) & mask;
        table[at] = {object, code};
    }
    void Prefetch(const TObject* object) const { __builtin_prefetch(&table[Hash(object) & (table.size() - 1)]); }
    // The object's code, or none (false).
    bool Find(const TObject* object, uint32_t& code) const {
        const size_t mask = table.size() - 1;
        for (size_t at = Hash(object) & mask; table[at].object; at = (at + 1) & mask)
            if (table[at].object == object) {
                code = table[at].code;
                return true;
            }
        return false;
    }
};

namespace {

StateAccess::Index saveIndex;

}  // namespace

const StateAccess::Index& StateAccess::IndexOf(const std::shared_ptr<const WorldRoster>& shared) {
    Index& index = saveIndex;
    const WorldRoster& roster = *shared;
    if (cache.indexedAt == &roster && !cache.indexed.expired()) return index;
    roster.PlacesBySlot(index.placeOfSlot);
    size_t room = 16;
    while (room < 2 * (roster.slots.size() + roster.zones.size())) room *= 2;
    index.table.assign(room, Index::Entry{nullptr, 0});
    for (size_t k = 0; k < roster.slots.size(); ++k) index.Add(roster.Mass(k), static_cast<uint32_t>(k) << 2 | MASS);
    for (size_t k = 0; k < roster.zones.size(); ++k) index.Add(roster.zones[k], static_cast<uint32_t>(k) << 2 | ZONE);
    cache.indexed = shared;
    cache.indexedAt = &roster;
    return index;
}

namespace {

// Call this only while the lists hold exactly the roster's members in its order: ListsAsCached
// vouches for that afterwards from the stamps alone. All three lists must exist.
void RememberLists(const std::shared_ptr<const WorldRoster>& roster) {
    cache.roster = roster;
    cache.lists[0] = TPhysics::massList.get();
    cache.lists[1] = TPhysics::constraintList.get();
    cache.lists[2] = TPhysics::zoneList.get();
    cache.stamps[0] = TPhysics::massList->Stamp();
    cache.stamps[1] = TPhysics::constraintList->Stamp();
    cache.stamps[2] = TPhysics::zoneList->Stamp();
}

// Whether the lists are as they were when the cached roster was made or
// restored: then they hold its members in its order.
bool ListsAsCached() {
    // The address is compared as well as the stamp because Create puts new list objects in place
    // of the old ones.
    return cache.lists[0] == TPhysics::massList.get() && cache.lists[1] == TPhysics::constraintList.get() &&
           cache.lists[2] == TPhysics::zoneList.get() && cache.stamps[0] == TPhysics::massList->Stamp() &&
           cache.stamps[1] == TPhysics::constraintList->Stamp() && cache.stamps[2] == TPhysics::zoneList->Stamp();
}

std::shared_ptr<const WorldRoster> CurrentRoster() {
    if (auto roster = cache.roster.lock(); roster && ListsAsCached()) return roster;
    auto roster = std::make_shared<WorldRoster>();
    roster->slots.reserve(TPhysics::massList->Count());
    roster->constraints.reserve(TPhysics::constraintList->Count());
    roster->zones.reserve(TPhysics::zoneList->Count());
    for (TMass& m : *TPhysics::massList) {
        roster->slots.push_back(m.Slot());
        TMassList::Keep(m);
    }
    for (TConstraint& c : *TPhysics::constraintList) {
        roster->constraints.push_back(&c);
        TConstraintList::Keep(c);
    }
    for (TZone& z : *TPhysics::zoneList) {
        roster->zones.push_back(&z);
        TZoneList::Keep(z);
    }
    cache.geometry.clear();
    RememberLists(roster);
    return roster;
}

// The columns just written to `scratch`, as shared: the last ones when equal.
std::shared_ptr<const Columns> Shared(const Columns& scratch, std::weak_ptr<const Columns>& last) {
    if (auto previous = last.lock(); previous && *previous == scratch) return previous;
    auto made = std::make_shared<const Columns>(scratch);
    last = made;
    return made;
}

// The list's own reference to a member of the roster, which has one while
// the roster keeps it.
template <class T>
std::shared_ptr<T> HoldOf(T* object) {
    // The shared counts lie just before an object made by make_shared, and
    // its weak reference to itself at its start: the list's reference, far
    // into the object, is only for one that nothing shares.
    if (object->link.hold) return object->link.hold;
    return object->weak_from_this().lock();
}

// Lets states share one copy of a zone's vertex arrays. The comparison is by content, so a moved
// vertex leads to a new copy while earlier states keep the old one, which is const.
std::shared_ptr<const ZoneGeometry> GeometryOf(const TZone& zone, size_t place) {
    if (place < cache.geometry.size()) {
        if (auto last = cache.geometry[place].lock(); last && last->origArea == zone.origArea && last->area == zone.area)
            return last;
    }
    auto geometry = std::make_shared<const ZoneGeometry>(ZoneGeometry{zone.origArea, zone.area});
    if (place >= cache.geometry.size()) cache.geometry.resize(place + 1);
    cache.geometry[place] = geometry;
    return geometry;
}

// Undoes gx * MAX_GRID + gy: number 133 is the cell [2][5].
TGridCell& CellOf(TPhysics& w, uint32_t number) {
    return w.shiftgrid[number / TPhysics::MAX_GRID][number % TPhysics::MAX_GRID];
}

// The numbers (gx * MAX_GRID + gy) of the world's cells that hold masses, in
// order. Found through the cells of the listed masses (given by their
// slots), a few lines of memory, unless a mass outside the list was ever
// filed: then by reading every cell.
const std::vector<uint32_t>& CellsInUse(TPhysics& w, const std::vector<int32_t>& listed) {
    static std::vector<uint32_t> cells;
    cells.clear();
    constexpr uint32_t COUNT = TPhysics::MAX_GRID * TPhysics::MAX_GRID;
    if (filedOutsideTheList) {
        for (uint32_t number = 0; number < COUNT; ++number)
            if (!CellOf(w, number).IsEmpty()) cells.push_back(number);
        return cells;
    }
    uint64_t used[COUNT / 64] = {};
    for (int32_t slot : listed) {
        const int32_t number = CellNumber(w, MassStore::Cold(slot).cell);
        if (number < 0) continue;  // in no cell of this world
        used[number / 64] |= uint64_t{1} << (number % 64);
    }
    for (uint32_t word = 0; word < COUNT / 64; ++word)
        for (uint64_t bits = used[word]; bits; bits &= bits - 1)
            cells.push_back(word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits)));
    return cells;
}

// Puts the members (member(k) for k < count) into `list` in that order and
// takes every other member out; nothing when the list is in that order
// already. The members out of the list are kept (TObjectList::Keep) with
// the list's reference.
template <class T, class List, class Member>
void Relist(List& list, size_t count, Member member) {
    if (list.Count() == count) {
        size_t k = 0;
        for (T* p = list.First(); p && member(k) == p; p = List::Next(*p)) ++k;
        if (k == count) return;
    }
    for (size_t k = 0; k < count; ++k) list.Refile(*member(k));
    // Every member is at the end now: the others are in front.
    for (size_t extra = list.Count() - count; extra > 0; --extra) List::Remove(*list.First());
}

}  // namespace

[[gnu::always_inline]] inline uint32_t StateAccess::Encoder::Code(const TObject* object) {
    if (!object) return NONE;
    if (object == world) return WORLD;
    uint32_t code;
    if (index.Find(object, code)) return code;
    return static_cast<uint32_t>(extras.size()) << 2 | EXTRA;
}

TObject* StateAccess::Object(const TWorldState& state, uint32_t code) {
    const size_t at = code >> 2;
    switch (code & 3) {
        case MASS: return state.roster_->Mass(at);
        case ZONE: return state.roster_->zones[at];
        case EXTRA: return state.extras_[at].get();
        default: return code == WORLD ? TPhysics::currentWorld.get() : nullptr;
    }
}

ObjectPtr StateAccess::Decode(const TWorldState& state, uint32_t code) {
    const size_t at = code >> 2;
    switch (code & 3) {
        case MASS: return HoldOf(state.roster_->Mass(at));
        case ZONE: return HoldOf(state.roster_->zones[at]);
        case EXTRA: return state.extras_[at];
        default: return code == WORLD ? ObjectPtr(state.world_.lock()) : nullptr;
    }
}

namespace {

bool Listed(const StateAccess::Index& index, int32_t slot) {
    const auto at = static_cast<size_t>(slot);
    return at < index.placeOfSlot.size() && index.placeOfSlot[at] >= 0;
}

// A mass's numbers as a state keeps them: what a step changes, and the
// columns of what it does not (mass, radius, group, friction, frozen flag,
// activation count); and back.
StateAccess::MassMotion MotionOf(int32_t slot) {
    const MassHot& hot = MassStore::Hot(slot);
    const MassCold& cold = MassStore::Cold(slot);
    return {hot.posX, hot.posY, cold.oldPosX, cold.oldPosY};
}
void WordsOf(int32_t slot, uint32_t (&words)[MASS_COLUMNS]) {
    const MassHot& hot = MassStore::Hot(slot);
    const MassCold& cold = MassStore::Cold(slot);
    words[0] = Word(cold.mass);
    words[1] = Word(hot.radius);
    words[2] = Word(hot.colGroup);
    words[3] = Word(cold.friction);
    words[4] = Word(hot.frozen);
    words[5] = Word(cold.refCounter);
}
void PutMass(int32_t slot, const StateAccess::MassMotion& motion, const uint32_t (&words)[MASS_COLUMNS]) {
    MassHot& hot = MassStore::Hot(slot);
    MassCold& cold = MassStore::Cold(slot);
    hot.posX = motion.posX;
    hot.posY = motion.posY;
    cold.oldPosX = motion.oldPosX;
    cold.oldPosY = motion.oldPosY;
    cold.mass = FromWord<float>(words[0]);
    hot.radius = FromWord<float>(words[1]);
    hot.colGroup = FromWord<float>(words[2]);
    cold.friction = FromWord<float>(words[3]);
    hot.frozen = FromWord<int32_t>(words[4]);
    cold.refCounter = FromWord<int32_t>(words[5]);
}

}  // namespace

void StateAccess::SaveOutsideMasses(TWorldState& state, std::vector<int32_t>& slots) {
    state.outside_.clear();
    if (slots.empty()) return;
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    for (int32_t slot : slots) {
        TWorldState::OutsideMass& o = state.outside_.emplace_back();
        o.mass = MassStore::Cold(slot).owner->weak_from_this().lock();
        o.motion = MotionOf(slot);
        WordsOf(slot, o.words);
    }
}

void StateAccess::RestoreOutsideMasses(const TWorldState& state) {
    for (const TWorldState::OutsideMass& o : state.outside_) PutMass(o.mass->Slot(), o.motion, o.words);
}

void StateAccess::Save(TWorldState& state) {
    TPhysics& w = *TPhysics::currentWorld;
    state.world_ = TPhysics::currentWorld;
    state.settings_ = {w.boundsMaxX, w.boundsMaxY, w.boundsMinX, w.boundsMinY, w.friction, w.gravityX,
                       w.gravityY,   w.i,          w.gridon,     w.gridsize,   w.ratiox,   w.ratioy,
                       w.drawOffsetX, w.drawOffsetY, w.drawScale, w.centerX, w.centerY, w.drawRot,
                       w.drawIX,     w.drawIY,     w.drawJX,     w.drawJY};
    state.nextColGroup_ = TMass::nextColGroup;
    state.roster_ = CurrentRoster();
    const WorldRoster& roster = *state.roster_;
    const Index& index = IndexOf(state.roster_);

    const size_t masses = roster.slots.size();
    state.motion_.resize(masses);
    {
        ColumnWriter<MASS_COLUMNS> columns(cache.massScratch, masses);
        for (size_t k = 0; k < masses; ++k) {
            state.motion_[k] = MotionOf(roster.slots[k]);
            uint32_t words[MASS_COLUMNS];
            WordsOf(roster.slots[k], words);
            columns.Put(words);
        }
        columns.Finish();
        state.massColumns_ = Shared(cache.massScratch, cache.massColumns);
    }
    std::vector<int32_t>& outsideSlots = cache.outsideSlots;
    outsideSlots.clear();
    {
        const size_t count = roster.constraints.size();
        ColumnWriter<CONSTRAINT_COLUMNS> columns(cache.constraintScratch, count);
        const Relaxation* read = LastRelaxation();
        if (read && read->Count() != count) read = nullptr;
        constexpr size_t AHEAD = 32;
        for (size_t k = 0; k < count; ++k) {
            // The constraints lie about the heap; their numbers share a line.
            if (k + AHEAD < count) __builtin_prefetch(&roster.constraints[k + AHEAD]->restLength);
            TConstraint& c = *roster.constraints[k];
            columns.Put({Word(c.restLength), Word(c.stiffness), Word(static_cast<int32_t>(c.refCounter))});
            // The slots as the last step read them, where it read these
            // constraints: the constraints' own lie on further lines.
            const int32_t a = read ? read->A(k) : c.MassSlot(0);
            const int32_t b = read ? read->B(k) : c.MassSlot(1);
            if (!Listed(index, a)) outsideSlots.push_back(a);
            if (!Listed(index, b)) outsideSlots.push_back(b);
        }
        columns.Finish();
        state.constraintColumns_ = Shared(cache.constraintScratch, cache.constraintColumns);
    }
    state.zones_.resize(roster.zones.size());
    for (size_t k = 0; k < roster.zones.size(); ++k) {
        const TZone& z = *roster.zones[k];
        state.zones_[k] = {z.style,   z.blend,  z.colGroup, z.qtLevel,  z.friction, z.offsetX,   z.offsetY,
                           z.angle,   z.scaleX, z.scaleY,   z.red,      z.green,    z.blue,      z.alpha,
                           z.imgScaleX, z.imgScaleY, z.ColResponse, GeometryOf(z, k), z.quadTree, z.image};
    }

    Encoder encoder{index, TPhysics::currentWorld.get(), state.extras_};
    const std::vector<uint32_t>& cells = CellsInUse(w, roster.slots);
    size_t filed = cells.size();
    for (uint32_t number : cells) filed += CellOf(w, number).Count();
    state.filing_.clear();
    state.filing_.reserve(filed);
    for (uint32_t number : cells) {
        const TGridCell& cell = CellOf(w, number);
        state.filing_.push_back(CELL_MARK | number);
        cell.ForEachSlot([&](int32_t slot) {
            if (Listed(index, slot)) {
                state.filing_.push_back(static_cast<uint32_t>(index.placeOfSlot[static_cast<size_t>(slot)]) << 2 | MASS);
                return;
            }
            TMass* m = MassStore::Cold(slot).owner;
            state.filing_.push_back(encoder.Code(m));
            state.extras_.push_back(m->weak_from_this().lock());
            outsideSlots.push_back(slot);
        });
    }
    SaveOutsideMasses(state, outsideSlots);

    // The queue's events, read as they are: a contact not made an event
    // yet is saved from its numbers.
    const auto& posted = TColEvent::eventQueue.posted_;
    const auto& contacts = TColEvent::eventQueue.contacts_;
    state.events_.resize(posted.size());
    state.oddIds_.clear();
    state.heldEvents_.clear();
    state.currentAt_ = -1;
    constexpr size_t AHEAD = 8;
    for (size_t k = 0; k < posted.size(); ++k) {
        // A made event lies over the heap, over up to three lines with its
        // shared counts; the objects' codes are in a table of a few hundred
        // kilobytes.
        if (k + 2 * AHEAD < posted.size() && posted[k + 2 * AHEAD]) PrefetchSharedObject(posted[k + 2 * AHEAD].get());
        if (k + AHEAD < posted.size()) {
            if (const TColEvent* later = posted[k + AHEAD].get()) {
                index.Prefetch(later->obj1.get());
                index.Prefetch(later->obj2.get());
            } else {
                index.Prefetch(contacts[k + AHEAD].mass);
                index.Prefetch(contacts[k + AHEAD].other);
            }
        }
        uint32_t obj1, obj2;
        int32_t id;
        if (!posted[k]) {
            const TQueuedContact& c = contacts[k];
            obj1 = encoder.Code(c.mass);
            if ((obj1 & 3) == EXTRA) state.extras_.push_back(c.Mass());
            obj2 = encoder.Code(c.other);
            if ((obj2 & 3) == EXTRA) state.extras_.push_back(c.Other());
            id = c.id;
            state.events_[k] = {obj1, obj2, c.x, c.y, c.force};
        } else {
            const TColEvent& ev = *posted[k];
            if (posted[k].use_count() > 1) state.heldEvents_.emplace_back(static_cast<uint32_t>(k), posted[k]);
            if (posted[k] == TColEvent::currentEvent) state.currentAt_ = static_cast<int32_t>(k);
            obj1 = encoder.Code(ev.obj1);
            obj2 = encoder.Code(ev.obj2);
            id = ev.id;
            state.events_[k] = {obj1, obj2, ev.x, ev.y, ev.force};
        }
        if (id != UsualId(obj2)) state.oddIds_.emplace_back(static_cast<uint32_t>(k), id);
    }
    state.polled_ = static_cast<uint32_t>(TColEvent::eventQueue.Polled());
    state.current_ = state.currentAt_ < 0 ? TColEvent::currentEvent : nullptr;
    state.postMode_ = TColEvent::postMode;
}

namespace {

// `listed`: the slots of the masses listed before the lists were restored
// and after, whose cells are the ones in use.
void RestoreFiling(const TWorldState& state, const WorldRoster& roster, TPhysics& w,
                   const std::vector<int32_t>& listed, const std::vector<uint32_t>& filing) {
    // Whether the cells hold what the state files, in its order already.
    const std::vector<uint32_t>& cells = CellsInUse(w, listed);
    size_t at = 0;
    bool same = true;
    for (size_t c = 0; c < cells.size() && same; ++c) {
        if (at >= filing.size() || filing[at++] != (CELL_MARK | cells[c])) {
            same = false;
            break;
        }
        for (const TMass& m : CellOf(w, cells[c])) {
            if (at >= filing.size() || (filing[at] & CELL_MARK) || StateAccess::Object(state, filing[at]) != &m) {
                same = false;
                break;
            }
            ++at;
        }
    }
    if (same && at == filing.size()) return;

    // Masses the state does not file leave the grid; the others move to the
    // end of their saved cells in saved order, which leaves each cell in
    // that order. The masses are found by their slots: the records of the
    // store, not the objects over the heap.
    static std::vector<uint8_t> filed;
    static std::vector<int32_t> slots;
    filed.assign(static_cast<size_t>(MassStore::Used()), 0);
    slots.resize(filing.size());
    for (size_t k = 0; k < filing.size(); ++k) {
        const uint32_t code = filing[k];
        if (code & CELL_MARK) {
            slots[k] = -1;
            continue;
        }
        const int32_t slot = (code & 3) == StateAccess::MASS
                                 ? roster.slots[code >> 2]
                                 : static_cast<TMass*>(StateAccess::Object(state, code))->Slot();
        filed[static_cast<size_t>(slot)] = 1;
        slots[k] = slot;
    }
    std::vector<TMass*> leaving;
    for (uint32_t number : cells)
        CellOf(w, number).ForEachSlot([&](int32_t slot) {
            if (!filed[static_cast<size_t>(slot)]) leaving.push_back(MassStore::Cold(slot).owner);
        });
    for (TMass* m : leaving) TGridCell::Remove(*m);

    // A mass the state files that is in no cell now takes the grid's
    // reference in its cell; then each cell the state files holds its
    // masses in saved order, and the other cells in use hold none.
    constexpr uint32_t COUNT = TPhysics::MAX_GRID * TPhysics::MAX_GRID;
    uint64_t saved[COUNT / 64] = {};
    size_t from = 0;
    uint32_t number = 0;
    auto refill = [&](size_t end) {
        if (end == 0) return;
        TGridCell& cell = CellOf(w, number);
        const int gx = static_cast<int>(number) / TPhysics::MAX_GRID;
        const int gy = static_cast<int>(number) % TPhysics::MAX_GRID;
        for (size_t k = from; k < end; ++k) {
            MassCold& cold = MassStore::Cold(slots[k]);
            cold.gridx = gx;
            cold.gridy = gy;
            if (!cold.cell) cell.Refile(*cold.owner);
        }
        cell.Refill(std::span<const int32_t>(slots.data() + from, end - from));
    };
    for (size_t k = 0; k < filing.size(); ++k) {
        if (!(filing[k] & CELL_MARK)) continue;
        refill(k);
        number = filing[k] & ~CELL_MARK;
        saved[number / 64] |= uint64_t{1} << (number % 64);
        from = k + 1;
    }
    refill(filing.size());
    for (uint32_t in : cells)
        if (!(saved[in / 64] >> (in % 64) & 1)) CellOf(w, in).Refill({});
}

// Puts back all of the record but the vertex arrays, which Restore compares first and copies only
// if they differ.
void RestoreZone(TZone& z, const ZoneRecord& r) {
    z.style = r.style;
    z.blend = r.blend;
    z.colGroup = r.colGroup;
    z.qtLevel = r.qtLevel;
    z.friction = r.friction;
    z.offsetX = r.offsetX;
    z.offsetY = r.offsetY;
    z.angle = r.angle;
    z.scaleX = r.scaleX;
    z.scaleY = r.scaleY;
    z.red = r.red;
    z.green = r.green;
    z.blue = r.blue;
    z.alpha = r.alpha;
    z.imgScaleX = r.imgScaleX;
    z.imgScaleY = r.imgScaleY;
    z.ColResponse = r.response;
    z.quadTree = r.quadTree;
    z.image = r.image;
}

}  // namespace

// Fills the events of a restored queue from a state's records, taking a
// reference to an object only where the event does not refer to it already.
struct StateAccess::EventFiller {
    const TWorldState& state;
    const WorldRoster& roster;
    std::vector<std::pair<uint32_t, std::shared_ptr<TColEvent>>>::const_iterator nextHeld;
    std::vector<std::pair<uint32_t, int32_t>>::const_iterator nextOddId;

    template <class T, class U>
    static void Set(std::shared_ptr<T>& to, U* from) {
        if (to.get() != from) to = HoldOf(from);
    }
    template <class T>
    void SetDecoded(std::shared_ptr<T>& to, uint32_t code) const {
        switch (code & 3) {
            case MASS: Set(to, roster.Mass(code >> 2)); return;
            case ZONE:
                if constexpr (std::is_same_v<T, TObject>) {
                    Set(to, roster.zones[code >> 2]);
                    return;
                }
                [[fallthrough]];
            default: {
                TObject* object = Object(state, code);
                if (to.get() != object) to = std::static_pointer_cast<T>(Decode(state, code));
            }
        }
    }
    static std::shared_ptr<TColEvent> Held(const void* context, size_t k) {
        auto& self = *static_cast<EventFiller*>(const_cast<void*>(context));
        if (self.nextHeld == self.state.heldEvents_.end() || self.nextHeld->first != k) return nullptr;
        return (self.nextHeld++)->second;
    }
    // An event of listed objects with its usual id goes back as a contact.
    static bool Queued(const void* context, size_t k, TColEvent::HandedContact& handed) {
        const auto& self = *static_cast<const EventFiller*>(context);
        const EventRecord& r = self.state.events_[k];
        if ((r.obj1 & 3) != MASS) return false;
        if (self.nextOddId != self.state.oddIds_.end() && self.nextOddId->first == k) return false;
        TObject* other;
        int32_t otherSlot = -1;
        switch (r.obj2 & 3) {
            case MASS:
                other = self.roster.Mass(r.obj2 >> 2);
                otherSlot = self.roster.slots[r.obj2 >> 2];
                break;
            case ZONE: other = self.roster.zones[r.obj2 >> 2]; break;
            default:
                if (r.obj2 != WORLD) return false;
                other = TPhysics::currentWorld.get();
        }
        handed = {{self.roster.Mass(r.obj1 >> 2), other, UsualId(r.obj2), r.x, r.y, r.force},
                  self.roster.slots[r.obj1 >> 2], otherSlot};
        return true;
    }
    static void Fill(const void* context, size_t k, TColEvent& ev) {
        auto& self = *static_cast<EventFiller*>(const_cast<void*>(context));
        const EventRecord& r = self.state.events_[k];
        if (self.nextOddId != self.state.oddIds_.end() && self.nextOddId->first == k)
            ev.id = (self.nextOddId++)->second;
        else
            ev.id = UsualId(r.obj2);
        self.SetDecoded(ev.obj1, r.obj1);
        self.SetDecoded(ev.obj2, r.obj2);
        ev.x = r.x;
        ev.y = r.y;
        ev.force = r.force;
    }
};

int StateAccess::Restore(const TWorldState& state) {
    // A step walks the lists and cells while it runs: a hook or a zone
    // response cannot put the world back under it.
    if (ReleaseDeferral::depth > 0) return -1;
    if (!TPhysics::currentWorld || state.world_.lock() != TPhysics::currentWorld) return -1;
    if (!TPhysics::massList || !TPhysics::constraintList || !TPhysics::zoneList) return -1;
    TPhysics& w = *TPhysics::currentWorld;
    const StateAccess::Settings& s = state.settings_;
    w.boundsMaxX = s.boundsMaxX;
    w.boundsMaxY = s.boundsMaxY;
    w.boundsMinX = s.boundsMinX;
    w.boundsMinY = s.boundsMinY;
    w.friction = s.friction;
    w.gravityX = s.gravityX;
    w.gravityY = s.gravityY;
    w.i = s.iterations;
    w.gridon = s.gridon;
    w.gridsize = s.gridsize;
    w.ratiox = s.ratiox;
    w.ratioy = s.ratioy;
    w.drawOffsetX = s.drawOffsetX;
    w.drawOffsetY = s.drawOffsetY;
    w.drawScale = s.drawScale;
    w.centerX = s.centerX;
    w.centerY = s.centerY;
    w.drawRot = s.drawRot;
    w.drawIX = s.drawIX;
    w.drawIY = s.drawIY;
    w.drawJX = s.drawJX;
    w.drawJY = s.drawJY;
    TMass::nextColGroup = state.nextColGroup_;

    const WorldRoster& roster = *state.roster_;
    // The masses filed now: the listed ones, unless the lists change here.
    std::vector<int32_t> filedNow;
    if (cache.roster.lock() != state.roster_ || !ListsAsCached()) {
        filedNow = roster.slots;
        for (const TMass& m : *TPhysics::massList) filedNow.push_back(m.Slot());
        Relist<TMass>(*TPhysics::massList, roster.slots.size(), [&](size_t k) { return roster.Mass(k); });
        Relist<TConstraint>(*TPhysics::constraintList, roster.constraints.size(),
                            [&](size_t k) { return roster.constraints[k]; });
        Relist<TZone>(*TPhysics::zoneList, roster.zones.size(), [&](size_t k) { return roster.zones[k]; });
    }

    {
        ColumnReader<MASS_COLUMNS> columns(*state.massColumns_);
        for (size_t k = 0; k < roster.slots.size(); ++k) {
            uint32_t words[MASS_COLUMNS];
            columns.Get(static_cast<uint32_t>(k), words);
            PutMass(roster.slots[k], state.motion_[k], words);
        }
    }
    {
        ColumnReader<CONSTRAINT_COLUMNS> columns(*state.constraintColumns_);
        const size_t count = roster.constraints.size();
        constexpr size_t AHEAD = 32;
        for (size_t k = 0; k < count; ++k) {
            if (k + AHEAD < count) __builtin_prefetch(&roster.constraints[k + AHEAD]->restLength, 1);
            TConstraint& c = *roster.constraints[k];
            uint32_t words[CONSTRAINT_COLUMNS];
            columns.Get(static_cast<uint32_t>(k), words);
            c.restLength = FromWord<float>(words[0]);
            c.stiffness = FromWord<float>(words[1]);
            c.refCounter = FromWord<int32_t>(words[2]);
        }
    }
    for (size_t k = 0; k < roster.zones.size(); ++k) {
        TZone& z = *roster.zones[k];
        const ZoneRecord& r = state.zones_[k];
        RestoreZone(z, r);
        if (z.origArea != r.geometry->origArea || z.area != r.geometry->area) {
            z.origArea = r.geometry->origArea;
            z.area = r.geometry->area;
            z.AreaChanged();
        }
    }
    RestoreOutsideMasses(state);
    RestoreFiling(state, roster, w, filedNow.empty() ? roster.slots : filedNow, state.filing_);

    EventFiller filler{state, roster, state.heldEvents_.begin(), state.oddIds_.begin()};
    TColEvent::Requeue(state.events_.size(), state.polled_, &filler, EventFiller::Held, EventFiller::Queued,
                       EventFiller::Fill);
    TColEvent::currentEvent = state.currentAt_ >= 0 ? TColEvent::eventQueue.Made(static_cast<size_t>(state.currentAt_))
                                                    : state.current_;
    TColEvent::postMode = state.postMode_;

    // The lists are the state's roster again: the next save shares it, and
    // its columns while they stay as they are.
    RememberLists(state.roster_);
    cache.geometry.clear();
    for (const ZoneRecord& r : state.zones_) cache.geometry.push_back(r.geometry);
    cache.massColumns = state.massColumns_;
    cache.constraintColumns = state.constraintColumns_;
    return 0;
}

}  // namespace kinetra

using kinetra::StateAccess;

size_t TWorldState::Bytes() const {
    auto share = [](const auto& shared, size_t bytes) {
        const auto holders = static_cast<size_t>(std::max<long>(shared.use_count(), 1));
        return bytes / holders;
    };
    size_t bytes = sizeof(*this) + motion_.capacity() * sizeof(MassMotion) + zones_.capacity() * sizeof(ZoneRecord) +
                   filing_.capacity() * sizeof(uint32_t) + events_.capacity() * sizeof(EventRecord) +
                   oddIds_.capacity() * sizeof(oddIds_[0]) + extras_.capacity() * sizeof(ObjectPtr) +
                   heldEvents_.capacity() * sizeof(heldEvents_[0]) + outside_.capacity() * sizeof(OutsideMass);
    if (roster_) bytes += share(roster_, roster_->Bytes());
    if (massColumns_) bytes += share(massColumns_, massColumns_->Bytes());
    if (constraintColumns_) bytes += share(constraintColumns_, constraintColumns_->Bytes());
    for (const ZoneRecord& r : zones_)
        if (r.geometry) bytes += share(r.geometry, r.geometry->Bytes());
    return bytes;
}

// Returns null unless the world and all three lists exist, which Save takes for granted.
std::shared_ptr<TWorldState> TPhysics::SaveState() {
    if (!currentWorld || !massList || !constraintList || !zoneList) return nullptr;
    auto state = std::make_shared<TWorldState>();
    StateAccess::Save(*state);
    return state;
}

int TPhysics::RestoreState(const std::shared_ptr<TWorldState>& state) {
    return state ? StateAccess::Restore(*state) : -1;
}
