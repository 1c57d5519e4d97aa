/*
 * Copies the current world, its listed objects, the grid's filing and the posted events into flat
 * records, and later writes them back into the same objects. Filing and events name objects by
 * 32-bit codes: a place shifted left by two, plus a kind that says whether to look in the roster
 * or in the state's extras. Save takes the roster first, as records run parallel to it. Restore
 * refuses before it writes anything, then puts back settings, lists, fields, cells and events in
 * that order. Both leave the roster and list stamps in one cache, so unchanged lists need no
 * rebuilding.
 */
#include "physics/world_state.h"

#include <algorithm>
#include <utility>

#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/world_state_detail.h"
#include "physics/zone.h"

namespace kinetra {

namespace {

using MassRecord = StateAccess::MassRecord;
using ConstraintRecord = StateAccess::ConstraintRecord;
using ZoneRecord = StateAccess::ZoneRecord;
using EventRecord = StateAccess::EventRecord;

// Tells a cell header from an object code in the filing. Cell numbers stay below 4096 and never
// reach this bit; object codes must stay clear of it too, which holds while places are below 2^29.
constexpr uint32_t CELL_MARK = 0x80000000u;

// The roster of the last save or restore, shared by the states taken while
// no list changes, and each zone's vertex arrays as last saved.
struct RosterCache {
    // Weak, so the cache alone keeps no roster, and through it no object, alive. Once the last
    // state that shares the roster is gone, the next save builds a new one.
    std::weak_ptr<const WorldRoster> roster;
    // Addresses and stamps go in the order masses, constraints, zones.
    const void* lists[3] = {};
    uint64_t stamps[3] = {};
    std::vector<std::weak_ptr<const ZoneGeometry>> geometry;  // by the zone's place
};
RosterCache cache;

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

// Returns the cached roster while a state still holds it and no list has changed; otherwise reads
// the three lists anew and caches the result.
std::shared_ptr<const WorldRoster> CurrentRoster() {
    if (auto roster = cache.roster.lock(); roster && ListsAsCached()) return roster;
    auto roster = std::make_shared<WorldRoster>();
    roster->masses = TPhysics::massList->ToArray();
    roster->constraints = TPhysics::constraintList->ToArray();
    roster->zones = TPhysics::zoneList->ToArray();
    roster->slots.reserve(roster->masses.size());
    for (size_t k = 0; k < roster->masses.size(); ++k) {
        const auto slot = static_cast<size_t>(roster->masses[k]->Slot());
        roster->slots.push_back(static_cast<int32_t>(slot));
        // The inverse of slots, with -1 for a slot no listed mass has. Masses in slots 5 and 2
        // give {-1, -1, 1, -1, -1, 0}.
        if (slot >= roster->placeOfSlot.size()) roster->placeOfSlot.resize(slot + 1, -1);
        roster->placeOfSlot[slot] = static_cast<int32_t>(k);
    }
    // The table starts at 16 entries and doubles until it is at most half full: 10 masses and 3
    // zones need 26, so it gets 32.
    size_t room = 16;
    while (room < 2 * (roster->masses.size() + roster->zones.size())) room *= 2;
    roster->codes.assign(room, WorldRoster::EMPTY);
    for (size_t k = 0; k < roster->masses.size(); ++k) roster->AddCode(static_cast<uint32_t>(k) << 2 | StateAccess::MASS);
    for (size_t k = 0; k < roster->zones.size(); ++k) roster->AddCode(static_cast<uint32_t>(k) << 2 | StateAccess::ZONE);
    // The geometry entries go by zone place, and in a new roster a place may belong to another
    // zone.
    cache.geometry.clear();
    RememberLists(roster);
    return roster;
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
    // Kept between calls for its storage. The result is a reference to it, so the next call
    // overwrites what an earlier caller still holds.
    static std::vector<uint32_t> cells;
    cells.clear();
    constexpr uint32_t COUNT = TPhysics::MAX_GRID * TPhysics::MAX_GRID;
    if (filedOutsideTheList) {
        for (uint32_t number = 0; number < COUNT; ++number)
            if (!CellOf(w, number).IsEmpty()) cells.push_back(number);
        return cells;
    }
    // One bit per cell. Several masses in a cell, or a slot listed twice as Restore may pass it,
    // set the same bit, and reading the bits upwards gives the cells in order without a sort.
    uint64_t used[COUNT / 64] = {};
    // Compared as integers, since a mass's cell may be null or belong to another world's grid, and
    // ordering pointers into unrelated arrays has no defined result. Null falls below first and is
    // skipped.
    const auto first = reinterpret_cast<uintptr_t>(&w.shiftgrid[0][0]);
    for (int32_t slot : listed) {
        const auto cell = reinterpret_cast<uintptr_t>(MassStore::Cold(slot).cell);
        if (cell < first || cell >= first + COUNT * sizeof(TGridCell)) continue;  // in no cell of this world
        const auto number = static_cast<uint32_t>((cell - first) / sizeof(TGridCell));
        used[number / 64] |= uint64_t{1} << (number % 64);
    }
    // Takes the lowest set bit, then clears it with bits & (bits - 1). Cell 133 is bit 5 of word 2
    // and comes back as 2 * 64 + 5. The loop ends at zero, for which __builtin_ctzll is undefined.
    for (uint32_t word = 0; word < COUNT / 64; ++word)
        for (uint64_t bits = used[word]; bits; bits &= bits - 1)
            cells.push_back(word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits)));
    return cells;
}

// Puts the members of `roster` into `list` in roster order and takes every
// other member out; nothing when the list is in that order already.
template <class T, class List>
void Relist(List& list, const std::vector<std::shared_ptr<T>>& roster) {
    // Equal counts come first: they keep roster[k] in range during the walk, and a full match then
    // means that neither side has members left over.
    if (list.Count() == roster.size()) {
        size_t k = 0;
        for (T* p = list.First(); p && roster[k].get() == p; p = List::Next(*p)) ++k;
        if (k == roster.size()) return;
    }
    // Each member goes to the end in turn. With the list A B C D and the roster C A, the list
    // becomes A B D C, then B D C A; the two left in front, B and D, are taken out below.
    for (const std::shared_ptr<T>& member : roster) {
        if (list.Contains(*member))
            list.Refile(*member);
        else
            list.Append(member);
    }
    // Every member of the roster is at the end now: the others are in front.
    for (size_t extra = list.Count() - roster.size(); extra > 0; --extra) List::Remove(*list.First());
}

}  // namespace

// For an object outside the roster this gives the place it will take at the end of extras but does
// not add it. The caller has to append it before asking for another code, or two objects share
// one.
uint32_t StateAccess::Encoder::Code(const TObject* object) {
    if (!object) return NONE;
    if (object == world) return WORLD;
    uint32_t code;
    if (roster.FindCode(object, code)) return code;
    return static_cast<uint32_t>(extras.size()) << 2 | EXTRA;
}

// Looks a code up without touching a reference count, for comparing and filing. WORLD resolves to
// the current world, which Restore has already matched with the state's own. NONE gives null.
TObject* StateAccess::Object(const TWorldState& state, uint32_t code) {
    const size_t at = code >> 2;
    switch (code & 3) {
        case MASS: return state.roster_->masses[at].get();
        case ZONE: return state.roster_->zones[at].get();
        case EXTRA: return state.extras_[at].get();
        default: return code == WORLD ? TPhysics::currentWorld.get() : nullptr;
    }
}

// As Object, but returns an owning reference, for events to keep. The world comes through the
// state's weak reference, so it is null once that world is gone.
ObjectPtr StateAccess::Decode(const TWorldState& state, uint32_t code) {
    const size_t at = code >> 2;
    switch (code & 3) {
        case MASS: return state.roster_->masses[at];
        case ZONE: return state.roster_->zones[at];
        case EXTRA: return state.extras_[at];
        default: return code == WORLD ? ObjectPtr(state.world_.lock()) : nullptr;
    }
}

// Needs a current world and all three lists; SaveState checks for them.
void StateAccess::Save(TWorldState& state) {
    TPhysics& w = *TPhysics::currentWorld;
    state.world_ = TPhysics::currentWorld;
    // Filled by position: the order here must match the fields of Settings. Two floats swapped
    // would still compile and come back in each other's place. The object records below are filled
    // the same way.
    state.settings_ = {w.boundsMaxX, w.boundsMaxY, w.boundsMinX, w.boundsMinY, w.friction, w.gravityX,
                       w.gravityY,   w.i,          w.gridon,     w.gridsize,   w.ratiox,   w.ratioy,
                       w.drawOffsetX, w.drawOffsetY, w.drawScale, w.centerX, w.centerY, w.drawRot,
                       w.drawIX,     w.drawIY,     w.drawJX,     w.drawJY};
    state.nextColGroup_ = TMass::nextColGroup;
    state.roster_ = CurrentRoster();
    const WorldRoster& roster = *state.roster_;

    // Record k belongs to the mass at place k of the roster. Constraints and zones follow the same
    // rule, so the records need no object pointer of their own.
    state.masses_.resize(roster.slots.size());
    for (size_t k = 0; k < roster.slots.size(); ++k) {
        const MassHot& hot = MassStore::Hot(roster.slots[k]);
        const MassCold& cold = MassStore::Cold(roster.slots[k]);
        state.masses_[k] = {hot.posX,   hot.posY,      cold.oldPosX, cold.oldPosY, cold.mass,
                            hot.radius, hot.colGroup, cold.friction, hot.frozen,   cold.refCounter};
    }
    state.constraints_.resize(roster.constraints.size());
    for (size_t k = 0; k < roster.constraints.size(); ++k) {
        const TConstraint& c = *roster.constraints[k];
        state.constraints_[k] = {c.restLength, c.stiffness, c.refCounter};
    }
    state.zones_.resize(roster.zones.size());
    for (size_t k = 0; k < roster.zones.size(); ++k) {
        const TZone& z = *roster.zones[k];
        state.zones_[k] = {z.style,   z.blend,  z.colGroup, z.qtLevel,  z.friction, z.offsetX,   z.offsetY,
                           z.angle,   z.scaleX, z.scaleY,   z.red,      z.green,    z.blue,      z.alpha,
                           z.imgScaleX, z.imgScaleY, z.ColResponse, GeometryOf(z, k), z.quadTree, z.image};
    }

    Encoder encoder{roster, TPhysics::currentWorld.get(), state.extras_};
    const std::vector<uint32_t>& cells = CellsInUse(w, roster.slots);
    // One header per cell plus one code per mass: two cells with three and one masses take 2 + 3 +
    // 1 = 6 entries.
    size_t filed = cells.size();
    for (uint32_t number : cells) filed += CellOf(w, number).Count();
    state.filing_.clear();
    state.filing_.reserve(filed);
    for (uint32_t number : cells) {
        {
            const TGridCell& cell = CellOf(w, number);
            state.filing_.push_back(CELL_MARK | number);
            cell.ForEachSlot([&](int32_t slot) {
                const auto at = static_cast<size_t>(slot);
                // Finds a listed mass by its slot, without a search. A slot may lie past the end
                // of placeOfSlot, which reaches only to the highest listed slot, so the range is
                // tested first.
                if (at < roster.placeOfSlot.size() && roster.placeOfSlot[at] >= 0) {
                    state.filing_.push_back(static_cast<uint32_t>(roster.placeOfSlot[at]) << 2 | MASS);
                    return;
                }
                TMass* m = MassStore::Cold(slot).owner;
                // A mass that is filed but not listed. The code must be taken before the push, as
                // it is made from the size extras has at that moment.
                state.filing_.push_back(encoder.Code(m));
                state.extras_.push_back(m->weak_from_this().lock());
            });
        }
    }

    const auto& posted = TColEvent::eventQueue.Posted();
    state.events_.resize(posted.size());
    state.heldEvents_.clear();
    // Stays -1 when the current event is not in the queue; current_ then holds the event itself.
    state.currentAt_ = -1;
    for (size_t k = 0; k < posted.size(); ++k) {
        const TColEvent& ev = *posted[k];
        // A count above one means that something besides the queue refers to the event. Such an
        // event is kept as an object, so a restore can put back the very one its holder sees; the
        // others are saved as records alone. The places are stored in ascending order, which
        // EventFiller::Held relies on.
        if (posted[k].use_count() > 1) state.heldEvents_.emplace_back(static_cast<uint32_t>(k), posted[k]);
        if (posted[k] == TColEvent::currentEvent) state.currentAt_ = static_cast<int32_t>(k);
        const uint32_t obj1 = encoder.Code(ev.obj1);
        state.events_[k] = {ev.id, obj1, encoder.Code(ev.obj2), ev.x, ev.y, ev.force};
    }
    state.polled_ = static_cast<uint32_t>(TColEvent::eventQueue.Polled());
    state.current_ = state.currentAt_ < 0 ? TColEvent::currentEvent : nullptr;
    state.postMode_ = TColEvent::postMode;
}

namespace {

// `listed`: the slots of the masses listed before the lists were restored
// and after, whose cells are the ones in use.
void RestoreFiling(const TWorldState& state, TPhysics& w, const std::vector<int32_t>& listed,
                   const std::vector<uint32_t>& filing) {
    // Whether the cells hold what the state files, in its order already.
    const std::vector<uint32_t>& cells = CellsInUse(w, listed);
    // Runs through the filing in step with the cells. Both are in order of cell number, so the
    // first difference settles it.
    size_t at = 0;
    bool same = true;
    for (size_t c = 0; c < cells.size() && same; ++c) {
        if (at >= filing.size() || filing[at++] != (CELL_MARK | cells[c])) {
            same = false;
            break;
        }
        for (const TMass& m : CellOf(w, cells[c])) {
            // The cell holds more masses than were saved if the filing ends or a new header comes
            // up here; otherwise the masses must agree in order.
            if (at >= filing.size() || (filing[at] & CELL_MARK) || StateAccess::Object(state, filing[at]) != &m) {
                same = false;
                break;
            }
            ++at;
        }
    }
    // The second test catches a filing that goes on after the last cell in use, when saved cells
    // are now empty.
    if (same && at == filing.size()) return;

    // Masses the state does not file leave the grid; the others move to the
    // end of their saved cells in saved order, which leaves each cell in
    // that order.
    std::vector<uint8_t> filed(static_cast<size_t>(MassStore::Used()), 0);
    // Parallel to the filing, with null where a header stands, so one index serves both in the
    // loop below.
    std::vector<TMass*> masses;
    masses.reserve(filing.size());
    for (uint32_t code : filing) {
        if (code & CELL_MARK) {
            masses.push_back(nullptr);
            continue;
        }
        auto* m = static_cast<TMass*>(StateAccess::Object(state, code));
        filed[static_cast<size_t>(m->Slot())] = 1;
        masses.push_back(m);
    }
    // Gathered first and removed afterwards, because removing a mass would change the cell that
    // ForEachSlot is walking.
    std::vector<TMass*> leaving;
    for (uint32_t number : cells)
        CellOf(w, number).ForEachSlot([&](int32_t slot) {
            if (!filed[static_cast<size_t>(slot)]) leaving.push_back(MassStore::Cold(slot).owner);
        });
    for (TMass* m : leaving) TGridCell::Remove(*m);

    // Set by each header for the codes that follow it. Save writes a header before a cell's
    // masses, so it is set before the first mass is reached.
    TGridCell* cell = nullptr;
    for (size_t k = 0; k < filing.size(); ++k) {
        if (filing[k] & CELL_MARK) {
            cell = &CellOf(w, filing[k] & ~CELL_MARK);
            continue;
        }
        TMass& m = *masses[k];
        MassCold& cold = MassStore::Cold(m.Slot());
        const uint32_t number = static_cast<uint32_t>(cell - &w.shiftgrid[0][0]);
        // The mass's own cell coordinates have to agree with the cell it is put in, which comes
        // from the saved filing and not from its position.
        cold.gridx = static_cast<int>(number) / TPhysics::MAX_GRID;
        cold.gridy = static_cast<int>(number) % TPhysics::MAX_GRID;
        // RefileSlot leaves the cell's reference to the mass to its caller: a mass already in a
        // cell brings that reference along, while one in no cell goes through Refile.
        if (cold.cell)
            cell->RefileSlot(m.Slot());
        else
            cell->Refile(m);
    }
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
    // Moves forward only. Held must be asked about the places in ascending order, as a held place
    // passed over would stop it there.
    std::vector<std::pair<uint32_t, std::shared_ptr<TColEvent>>>::const_iterator nextHeld;

    template <class T, class U>
    static void Set(std::shared_ptr<T>& to, const std::shared_ptr<U>& from) {
        // The cast brings both pointers to the same type before they are compared. When they
        // match, the assignment and its changes to the reference counts are saved.
        if (to.get() != static_cast<T*>(from.get())) to = from;
    }
    void SetObject(uint32_t code, ObjectPtr& to) const {
        // Roster objects are passed by reference; only the rarer kinds pay for the temporary
        // pointer Decode returns.
        switch (code & 3) {
            case MASS: Set(to, roster.masses[code >> 2]); return;
            case ZONE: Set(to, roster.zones[code >> 2]); return;
            default: Set(to, Decode(state, code));
        }
    }
    static std::shared_ptr<TColEvent> Held(const void* context, size_t k) {
        // The callback takes a const context, but this one advances nextHeld. The cast is valid
        // because Restore's filler is not a const object.
        auto& self = *static_cast<EventFiller*>(const_cast<void*>(context));
        // Null means that nothing outside the queue held this event when the state was saved.
        if (self.nextHeld == self.state.heldEvents_.end() || self.nextHeld->first != k) return nullptr;
        return (self.nextHeld++)->second;
    }
    static void Fill(const void* context, size_t k, TColEvent& ev) {
        const auto& self = *static_cast<const EventFiller*>(context);
        const EventRecord& r = self.state.events_[k];
        ev.id = r.id;
        // obj1 is typed as a mass, so a listed one comes straight from the roster and anything
        // else, null included, is cast from what Decode returns.
        if ((r.obj1 & 3) == MASS)
            Set(ev.obj1, self.roster.masses[r.obj1 >> 2]);
        else
            Set(ev.obj1, std::static_pointer_cast<TMass>(Decode(self.state, r.obj1)));
        self.SetObject(r.obj2, ev.obj2);
        ev.x = r.x;
        ev.y = r.y;
        ev.force = r.force;
    }
};

int StateAccess::Restore(const TWorldState& state) {
    // A step walks the lists and cells while it runs: a hook or a zone
    // response cannot put the world back under it.
    if (ReleaseDeferral::depth > 0) return -1;
    // The test for a current world is needed on its own: after Free, an expired reference and an
    // empty currentWorld would compare equal.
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
    // When the cached roster is this state's and no list has changed since, the lists already hold
    // its members in order and relisting is skipped.
    if (cache.roster.lock() != state.roster_ || !ListsAsCached()) {
        // Collected before Relist runs: a mass about to leave the list may still sit in a cell,
        // and that cell could not be found through the list afterwards. Slots that appear twice do
        // no harm in CellsInUse.
        filedNow = roster.slots;
        for (const TMass& m : *TPhysics::massList) filedNow.push_back(m.Slot());
        Relist<TMass>(*TPhysics::massList, roster.masses);
        Relist<TConstraint>(*TPhysics::constraintList, roster.constraints);
        Relist<TZone>(*TPhysics::zoneList, roster.zones);
    }

    for (size_t k = 0; k < roster.slots.size(); ++k) {
        const MassRecord& r = state.masses_[k];
        MassHot& hot = MassStore::Hot(roster.slots[k]);
        MassCold& cold = MassStore::Cold(roster.slots[k]);
        hot.posX = r.posX;
        hot.posY = r.posY;
        cold.oldPosX = r.oldPosX;
        cold.oldPosY = r.oldPosY;
        cold.mass = r.mass;
        hot.radius = r.radius;
        hot.colGroup = r.colGroup;
        cold.friction = r.friction;
        hot.frozen = r.frozen;
        cold.refCounter = r.refCounter;
    }
    for (size_t k = 0; k < roster.constraints.size(); ++k) {
        TConstraint& c = *roster.constraints[k];
        const ConstraintRecord& r = state.constraints_[k];
        c.restLength = r.restLength;
        c.stiffness = r.stiffness;
        c.refCounter = r.refCounter;
    }
    for (size_t k = 0; k < roster.zones.size(); ++k) {
        TZone& z = *roster.zones[k];
        const ZoneRecord& r = state.zones_[k];
        RestoreZone(z, r);
        // AreaChanged is called only for zones whose vertices really differ, and after both arrays
        // and the plain fields are back.
        if (z.origArea != r.geometry->origArea || z.area != r.geometry->area) {
            z.origArea = r.geometry->origArea;
            z.area = r.geometry->area;
            z.AreaChanged();
        }
    }
    // filedNow is also empty when the lists did change but both they and the roster have no
    // masses; roster.slots is then empty too.
    RestoreFiling(state, w, filedNow.empty() ? roster.slots : filedNow, state.filing_);

    EventFiller filler{state, roster, state.heldEvents_.begin()};
    TColEvent::Requeue(state.events_.size(), state.polled_, &filler, EventFiller::Held, EventFiller::Fill);
    // Looked up after Requeue, since currentAt_ is a place in the rebuilt queue.
    TColEvent::currentEvent = state.currentAt_ >= 0 ? TColEvent::eventQueue.Posted()[static_cast<size_t>(state.currentAt_)]
                                                    : state.current_;
    TColEvent::postMode = state.postMode_;

    // The lists are the state's roster again: the next save shares it.
    RememberLists(state.roster_);
    cache.geometry.clear();
    // In zone order, so entry k is the geometry of zone k and a save with unmoved vertices shares
    // it.
    for (const ZoneRecord& r : state.zones_) cache.geometry.push_back(r.geometry);
    return 0;
}

}  // namespace kinetra

using kinetra::StateAccess;

size_t TWorldState::Bytes() const {
    // Splits a shared block evenly among its holders, so that adding up several states counts it
    // about once: 1200 bytes held by three states add 400 to each. The cache's weak references do
    // not count as holders.
    auto share = [](const auto& shared, size_t bytes) {
        const auto holders = static_cast<size_t>(std::max<long>(shared.use_count(), 1));
        return bytes / holders;
    };
    // Capacities, not sizes: this is the storage held, used or not. Objects that extras_ and
    // heldEvents_ point to are counted as pointers only.
    size_t bytes = sizeof(*this) + masses_.capacity() * sizeof(MassRecord) +
                   constraints_.capacity() * sizeof(ConstraintRecord) + zones_.capacity() * sizeof(ZoneRecord) +
                   filing_.capacity() * sizeof(uint32_t) + events_.capacity() * sizeof(EventRecord) +
                   extras_.capacity() * sizeof(ObjectPtr) + heldEvents_.capacity() * sizeof(heldEvents_[0]);
    if (roster_) bytes += share(roster_, roster_->Bytes());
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
