#include "physics/step/step_log.h"

#include <algorithm>
#include <span>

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
    int threads = 1;  // the contacts are queued on
    bool discard = false;

    static constexpr int32_t ZONES = ContactLog::BOUNDS - 1;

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
    void NumberZone(TZone& zone) { zones.push_back(&zone); }
    // The code of a zone numbered by Begin, or -1: the queue names only
    // listed zones (see TQueuedContact::HeldByLists).
    int32_t ZoneCode(const TZone& zone) const {
        const auto k = static_cast<int32_t>(std::find(zones.begin(), zones.end(), &zone) - zones.begin());
        return static_cast<size_t>(k) == zones.size() ? -1 : ZONES - k;
    }
    void Forget() {
        for (int32_t slot : slotOf) pointOf[static_cast<size_t>(slot)] = -1;
        slotOf.clear();
        zones.clear();
    }
};
Logged logged;

// Record k of the records at `context`, as the queue takes it.
TColEvent::HandedContact Contact(const void* context, size_t k) {
    const ContactLog::Record& r = static_cast<const ContactLog::Record*>(context)[k];
    const int32_t slot = logged.slotOf[static_cast<size_t>(r.a)];
    TMass* mass = MassStore::Cold(slot).owner;
    if (r.b >= 0) {
        const int32_t otherSlot = logged.slotOf[static_cast<size_t>(r.b)];
        return {{mass, MassStore::Cold(otherSlot).owner, TColEvent::MASS_MASS, r.x, r.y, r.force}, slot, otherSlot};
    }
    if (r.b == ContactLog::BOUNDS)
        return {{mass, logged.world, TColEvent::MASS_BOUNDS, r.x, r.y, r.force}, slot, -1};
    TZone* zone = logged.zones[static_cast<size_t>(Logged::ZONES - r.b)];
    return {{mass, zone, TColEvent::MASS_ZONE, r.x, r.y, r.force}, slot, -1};
}

}  // namespace

bool StepLog::Begin(TPhysics& world, const std::vector<int32_t>& snapshot, int threads) {
    if (active || platform::HasHooks(TColEvent::colHookId) || TColEvent::pairIndex.Count() != 0) return false;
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
        if (FiledMasses(world) > snapshot.size()) {
            for (int gx = 0; gx < size; ++gx)
                for (int gy = 0; gy < size; ++gy)
                    world.shiftgrid[gx][gy].ForEachSlot([](int32_t slot) { logged.Number(slot); });
        }
    }
    // The zones numbered up front: a split step's threads log their contacts at once.
    if (const TZoneList* zones = TPhysics::zoneList.get())
        for (TZone* z = zones->First(); z; z = TZoneList::Next(*z)) logged.NumberZone(*z);
    logged.world = &world;
    logged.threads = threads;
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
    active = false;
    if (!logged.discard) {
        const std::span<const ContactLog::Record> records = logged.log.Records();
        TColEvent::QueueFirstContacts(records.size(), logged.threads, Contact, records.data());
    }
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
        // A mass or zone the log did not number: the queue takes over from here.
        Publish();
        return false;
    }
    logged.log.Pair(a, b, x, y, force, side);
    return true;
}

}  // namespace kinetra
