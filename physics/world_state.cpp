#include "physics/world_state.h"

#include <algorithm>
#include <typeinfo>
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

constexpr uint32_t CELL_MARK = 0x80000000u;

// The roster of the last save or restore, shared by the states taken while
// no list changes, and each zone's vertex arrays as last saved.
struct RosterCache {
    std::weak_ptr<const WorldRoster> roster;
    const void* lists[3] = {};
    uint64_t stamps[3] = {};
    std::vector<std::weak_ptr<const ZoneGeometry>> geometry;  // by the zone's place
};
RosterCache cache;

void RememberLists(const std::shared_ptr<const WorldRoster>& roster) {
    cache.roster = roster;
    cache.lists[0] = TPhysics::massList.get();
    cache.lists[1] = TPhysics::constraintList.get();
    cache.lists[2] = TPhysics::zoneList.get();
    cache.stamps[0] = TPhysics::massList->Stamp();
    cache.stamps[1] = TPhysics::constraintList->Stamp();
    cache.stamps[2] = TPhysics::zoneList->Stamp();
}

std::shared_ptr<const WorldRoster> CurrentRoster() {
    if (auto roster = cache.roster.lock();
        roster && cache.lists[0] == TPhysics::massList.get() && cache.lists[1] == TPhysics::constraintList.get() &&
        cache.lists[2] == TPhysics::zoneList.get() && cache.stamps[0] == TPhysics::massList->Stamp() &&
        cache.stamps[1] == TPhysics::constraintList->Stamp() && cache.stamps[2] == TPhysics::zoneList->Stamp())
        return roster;
    auto roster = std::make_shared<WorldRoster>();
    roster->masses = TPhysics::massList->ToArray();
    roster->constraints = TPhysics::constraintList->ToArray();
    roster->zones = TPhysics::zoneList->ToArray();
    for (size_t k = 0; k < roster->masses.size(); ++k) {
        const auto slot = static_cast<size_t>(roster->masses[k]->Slot());
        if (slot >= roster->placeOfSlot.size()) roster->placeOfSlot.resize(slot + 1, -1);
        roster->placeOfSlot[slot] = static_cast<int32_t>(k);
    }
    cache.geometry.clear();
    RememberLists(roster);
    return roster;
}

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

// Puts the members of `roster` into `list` in roster order and takes every
// other member out; nothing when the list is in that order already.
template <class T, class List>
void Relist(List& list, const std::vector<std::shared_ptr<T>>& roster) {
    if (list.Count() == roster.size()) {
        size_t k = 0;
        for (T* p = list.First(); p && roster[k].get() == p; p = List::Next(*p)) ++k;
        if (k == roster.size()) return;
    }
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

uint32_t StateAccess::Encoder::Code(const TObject* object) {
    if (!object) return NONE;
    if (object == world) return WORLD;
    if (typeid(*object) == typeid(TMass)) {
        const auto slot = static_cast<size_t>(static_cast<const TMass*>(object)->Slot());
        if (slot < roster.placeOfSlot.size()) {
            const int32_t place = roster.placeOfSlot[slot];
            if (place >= 0) return static_cast<uint32_t>(place) << 2 | MASS;
        }
    } else if (typeid(*object) == typeid(TZone)) {
        for (size_t k = 0; k < roster.zones.size(); ++k)
            if (roster.zones[k].get() == object) return static_cast<uint32_t>(k) << 2 | ZONE;
    }
    return static_cast<uint32_t>(extras.size()) << 2 | EXTRA;
}

ObjectPtr StateAccess::Decode(const TWorldState& state, uint32_t code) {
    const size_t at = code >> 2;
    switch (code & 3) {
        case MASS: return state.roster_->masses[at];
        case ZONE: return state.roster_->zones[at];
        case EXTRA: return state.extras_[at];
        default: return code == WORLD ? ObjectPtr(state.world_.lock()) : nullptr;
    }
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

    state.masses_.resize(roster.masses.size());
    for (size_t k = 0; k < roster.masses.size(); ++k) {
        const TMass& m = *roster.masses[k];
        const MassHot& hot = MassStore::Hot(m.Slot());
        const MassCold& cold = MassStore::Cold(m.Slot());
        state.masses_[k] = {hot.posX,   hot.posY,      cold.oldPosX, cold.oldPosY, cold.mass,
                            hot.radius, hot.colGroup, cold.friction, hot.frozen,   m.refCounter};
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
    state.filing_.clear();
    for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx) {
        for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy) {
            const TGridCell& cell = w.shiftgrid[gx][gy];
            if (cell.IsEmpty()) continue;
            state.filing_.push_back(CELL_MARK | static_cast<uint32_t>(gx * TPhysics::MAX_GRID + gy));
            cell.ForEachSlot([&](int32_t slot) {
                TMass* m = MassStore::Cold(slot).owner;
                const uint32_t code = encoder.Code(m);
                if ((code & 3) == EXTRA) state.extras_.push_back(m->weak_from_this().lock());
                state.filing_.push_back(code);
            });
        }
    }

    const auto& posted = TColEvent::eventQueue.Posted();
    state.events_.resize(posted.size());
    state.heldEvents_.clear();
    state.currentAt_ = -1;
    for (size_t k = 0; k < posted.size(); ++k) {
        const TColEvent& ev = *posted[k];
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

void RestoreFiling(const TWorldState& state, TPhysics& w, const std::vector<uint32_t>& filing) {
    // Whether the cells hold what the state files, in its order already.
    size_t at = 0;
    bool same = true;
    for (int gx = 0; gx < TPhysics::MAX_GRID && same; ++gx) {
        for (int gy = 0; gy < TPhysics::MAX_GRID && same; ++gy) {
            const TGridCell& cell = w.shiftgrid[gx][gy];
            if (cell.IsEmpty()) continue;
            if (at >= filing.size() || filing[at++] != (CELL_MARK | static_cast<uint32_t>(gx * TPhysics::MAX_GRID + gy))) {
                same = false;
                break;
            }
            for (TMass& m : cell) {
                if (at >= filing.size() || (filing[at] & CELL_MARK) ||
                    StateAccess::Decode(state, filing[at]).get() != &m) {
                    same = false;
                    break;
                }
                ++at;
            }
        }
    }
    if (same && at == filing.size()) return;

    // Masses the state does not file leave the grid; the others move to the
    // end of their saved cells in saved order, which leaves each cell in
    // that order.
    std::vector<uint8_t> filed(static_cast<size_t>(MassStore::Used()), 0);
    std::vector<std::shared_ptr<TMass>> masses;
    masses.reserve(filing.size());
    for (uint32_t code : filing) {
        if (code & CELL_MARK) {
            masses.push_back(nullptr);
            continue;
        }
        auto m = std::static_pointer_cast<TMass>(StateAccess::Decode(state, code));
        filed[static_cast<size_t>(m->Slot())] = 1;
        masses.push_back(std::move(m));
    }
    std::vector<TMass*> leaving;
    for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx)
        for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy)
            for (TMass& m : w.shiftgrid[gx][gy])
                if (!filed[static_cast<size_t>(m.Slot())]) leaving.push_back(&m);
    for (TMass* m : leaving) TGridCell::Remove(*m);

    TGridCell* cell = nullptr;
    for (size_t k = 0; k < filing.size(); ++k) {
        if (filing[k] & CELL_MARK) {
            const uint32_t number = filing[k] & ~CELL_MARK;
            const int gx = static_cast<int>(number) / TPhysics::MAX_GRID;
            const int gy = static_cast<int>(number) % TPhysics::MAX_GRID;
            cell = &w.shiftgrid[gx][gy];
            continue;
        }
        TMass& m = *masses[k];
        MassCold& cold = MassStore::Cold(m.Slot());
        const uint32_t number = static_cast<uint32_t>(cell - &w.shiftgrid[0][0]);
        cold.gridx = static_cast<int>(number) / TPhysics::MAX_GRID;
        cold.gridy = static_cast<int>(number) % TPhysics::MAX_GRID;
        if (cold.cell)
            cell->RefileSlot(m.Slot());
        else
            cell->Refile(m);
    }
}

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
    Relist<TMass>(*TPhysics::massList, roster.masses);
    Relist<TConstraint>(*TPhysics::constraintList, roster.constraints);
    Relist<TZone>(*TPhysics::zoneList, roster.zones);

    for (size_t k = 0; k < roster.masses.size(); ++k) {
        TMass& m = *roster.masses[k];
        const MassRecord& r = state.masses_[k];
        MassHot& hot = MassStore::Hot(m.Slot());
        MassCold& cold = MassStore::Cold(m.Slot());
        hot.posX = r.posX;
        hot.posY = r.posY;
        cold.oldPosX = r.oldPosX;
        cold.oldPosY = r.oldPosY;
        cold.mass = r.mass;
        hot.radius = r.radius;
        hot.colGroup = r.colGroup;
        cold.friction = r.friction;
        hot.frozen = r.frozen;
        m.refCounter = r.refCounter;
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
        if (z.origArea != r.geometry->origArea || z.area != r.geometry->area) {
            z.origArea = r.geometry->origArea;
            z.area = r.geometry->area;
            z.AreaChanged();
        }
    }
    RestoreFiling(state, w, state.filing_);

    std::vector<std::shared_ptr<TColEvent>> events(state.events_.size());
    for (const auto& [place, ev] : state.heldEvents_) events[place] = ev;
    for (size_t k = 0; k < events.size(); ++k) {
        const EventRecord& r = state.events_[k];
        std::shared_ptr<TColEvent> ev = events[k] ? std::move(events[k]) : TColEvent::Blank();
        ev->id = r.id;
        ev->obj1 = std::static_pointer_cast<TMass>(Decode(state, r.obj1));
        ev->obj2 = Decode(state, r.obj2);
        ev->x = r.x;
        ev->y = r.y;
        ev->force = r.force;
        events[k] = std::move(ev);
    }
    std::shared_ptr<TColEvent> current = state.currentAt_ >= 0 ? events[static_cast<size_t>(state.currentAt_)]
                                                                : state.current_;
    TColEvent::Requeue(std::move(events), state.polled_);
    TColEvent::currentEvent = std::move(current);
    TColEvent::postMode = state.postMode_;

    // The lists are the state's roster again: the next save shares it.
    RememberLists(state.roster_);
    cache.geometry.clear();
    for (const ZoneRecord& r : state.zones_) cache.geometry.push_back(r.geometry);
    return 0;
}

}  // namespace kinetra

using kinetra::StateAccess;

size_t TWorldState::Bytes() const {
    using kinetra::StateAccess;
    auto share = [](const auto& shared, size_t bytes) {
        const auto holders = static_cast<size_t>(std::max<long>(shared.use_count(), 1));
        return bytes / holders;
    };
    size_t bytes = sizeof(*this) + masses_.capacity() * sizeof(MassRecord) +
                   constraints_.capacity() * sizeof(ConstraintRecord) + zones_.capacity() * sizeof(ZoneRecord) +
                   filing_.capacity() * sizeof(uint32_t) + events_.capacity() * sizeof(EventRecord) +
                   extras_.capacity() * sizeof(ObjectPtr) + heldEvents_.capacity() * sizeof(heldEvents_[0]);
    if (roster_) bytes += share(roster_, roster_->Bytes());
    for (const ZoneRecord& r : zones_)
        if (r.geometry) bytes += share(r.geometry, r.geometry->Bytes());
    return bytes;
}

std::shared_ptr<TWorldState> TPhysics::SaveState() {
    if (!currentWorld || !massList || !constraintList || !zoneList) return nullptr;
    auto state = std::make_shared<TWorldState>();
    StateAccess::Save(*state);
    return state;
}

int TPhysics::RestoreState(const std::shared_ptr<TWorldState>& state) {
    return state ? StateAccess::Restore(*state) : -1;
}
