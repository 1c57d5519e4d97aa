/*
 * Keeps a step's contacts as records of small integers and turns them back into events later.
 * Begin gives each mass a dense number and each zone a code, Take translates a contact's slots and
 * zone into those and stores it, and Publish translates them back to objects and queues the events
 * in record order. All of it shares one file-wide state, so one step logs at a time, and Publish
 * must end a log before Begin accepts another.
 */
#include "physics/step/step_log.h"

#include <algorithm>

#include "physics/colevent.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/hooks.h"

namespace kinetra {

namespace {

struct Logged {
    ContactLog log;
    std::vector<int32_t> pointOf;  // per slot: its number, or -1
    std::vector<int32_t> slotOf;   // per number: the slot
    std::vector<TZone*> zones;     // the zones met, by code ZONES - k
    TPhysics* world = nullptr;
    bool discard = false;

    static constexpr int32_t ZONES = ContactLog::BOUNDS - 1;

    // True if the slot is new. Numbers follow call order: slots 7 then 3 get 0 and 1, so slotOf[1]
    // is 3.
    bool Number(int32_t slot) {
        int32_t& point = pointOf[static_cast<size_t>(slot)];
        if (point >= 0) return false;
        point = static_cast<int32_t>(slotOf.size());
        slotOf.push_back(slot);
        return true;
    }
    int32_t PointOf(int32_t slot) const {
        return slot >= 0 && static_cast<size_t>(slot) < pointOf.size() ? pointOf[static_cast<size_t>(slot)] : -1;
    }
    // A zone not met before is appended, and find's end position is already its index. Codes run
    // downwards: the third zone has k = 2 and code ZONES - 2, which Publish turns back into index
    // 2.
    int32_t ZoneCode(TZone& zone) {
        const auto k = static_cast<int32_t>(std::find(zones.begin(), zones.end(), &zone) - zones.begin());
        if (static_cast<size_t>(k) == zones.size()) zones.push_back(&zone);
        return ZONES - k;
    }
    // Resets just the entries that were numbered, so the cost follows the masses logged and not
    // the size of the store.
    void Forget() {
        for (int32_t slot : slotOf) pointOf[static_cast<size_t>(slot)] = -1;
        slotOf.clear();
        zones.clear();
    }
};
Logged logged;

}  // namespace

bool StepLog::Begin(TPhysics& world, const std::vector<int32_t>& snapshot) {
    if (active || platform::HasHooks(TColEvent::colHookId) || TColEvent::pairIndex.Count() != 0) return false;
    // Fills only added entries with -1; the older ones are -1 already because every log ends in
    // Forget.
    logged.pointOf.resize(static_cast<size_t>(MassStore::Used()), -1);
    for (int32_t slot : snapshot) {
        if (!logged.Number(slot)) {  // listed twice: not for a log
            logged.Forget();
            return false;
        }
    }
    if (world.gridon) {
        // Masses filed but not listed are rare: look for them only when there are some.
        const int size = std::clamp(world.gridsize, 1, TPhysics::MAX_GRID);
        size_t filed = 0;
        for (int gx = 0; gx < size; ++gx)
            for (int gy = 0; gy < size; ++gy) filed += world.shiftgrid[gx][gy].Count();
        if (filed > snapshot.size()) {
            // Listed masses keep the numbers they have, as Number leaves them alone; the others
            // are numbered after them.
            for (int gx = 0; gx < size; ++gx)
                for (int gy = 0; gy < size; ++gy)
                    world.shiftgrid[gx][gy].ForEachSlot([](int32_t slot) { logged.Number(slot); });
        }
    }
    // The zones numbered up front: a split step's threads log their contacts at once.
    if (const TZoneList* zones = TPhysics::zoneList.get())
        for (TZone* z = zones->First(); z; z = TZoneList::Next(*z)) logged.ZoneCode(*z);
    logged.world = &world;
    logged.discard = TColEvent::postMode == TColEvent::MODE_DISCARD;
    logged.log.Reset(Points(), TColEvent::postMode == TColEvent::MODE_REPLACE);
    active = true;
    return true;
}

// Masses, zones and world keep their numbering; only the records go.
void StepLog::Restart() {
    logged.log.Reset(Points(), TColEvent::postMode == TColEvent::MODE_REPLACE);
}

ContactLog& StepLog::Log() { return logged.log; }

int32_t StepLog::Points() { return static_cast<int32_t>(logged.slotOf.size()); }

void StepLog::Publish() {
    if (!active) return;
    // Cleared before queueing, so a Publish reached from the loop would return at once.
    active = false;
    if (!logged.discard) {
        for (const ContactLog::Record& r : logged.log.Records()) {
            TMass& mass = *MassStore::Cold(logged.slotOf[static_cast<size_t>(r.a)]).owner;
            if (r.b >= 0) {
                TMass& other = *MassStore::Cold(logged.slotOf[static_cast<size_t>(r.b)]).owner;
                TColEvent::QueueFirstContact(mass, TColEvent::MASS_MASS, other, r.x, r.y, r.force);
            } else if (r.b == ContactLog::BOUNDS) {
                TColEvent::QueueFirstContact(mass, TColEvent::MASS_BOUNDS, *logged.world, r.x, r.y, r.force);
            } else {
                TZone& zone = *logged.zones[static_cast<size_t>(Logged::ZONES - r.b)];
                TColEvent::QueueFirstContact(mass, TColEvent::MASS_ZONE, zone, r.x, r.y, r.force);
            }
        }
    }
    // Must follow the loop, which reads slotOf and zones to resolve the records.
    logged.Forget();
}

bool StepLog::Take(int32_t slot, int id, TObject& other, int32_t otherSlot, float x, float y, float force) {
    // Reports the contact as taken though nothing is stored, so the caller does not queue it.
    if (logged.discard) return true;
    const int32_t a = logged.PointOf(slot);
    if (a >= 0 && id == TColEvent::MASS_BOUNDS) {
        logged.log.Bounds(a, x, y, force, side);
        return true;
    }
    const int32_t b = id == TColEvent::MASS_MASS   ? logged.PointOf(otherSlot)
                      : id == TColEvent::MASS_ZONE ? logged.ZoneCode(static_cast<TZone&>(other))
                                                   : -1;
    if (a < 0 || b == -1) {
        // A mass the log did not number: the queue takes over from here.
        Publish();
        return false;
    }
    logged.log.Pair(a, b, x, y, force, side);
    return true;
}

}  // namespace kinetra
