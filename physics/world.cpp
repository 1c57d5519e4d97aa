#include "physics/world.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "physics/colevent.h"
#include "physics/pass_mask.h"
#include "physics/step/relaxation.h"
#include "physics/step/split.h"
#include "platform/display.h"
#include "platform/hooks.h"

using kinetra::ReleaseDeferral;

namespace {

using kinetra::MassCold;
using kinetra::MassHot;
using kinetra::MassStore;

// The lists in list order, rebuilt only when a list has changed: the step
// walks them several times, and the slots are what it works on.
struct MassOrder {
    const void* list = nullptr;
    uint64_t stamp = 0;
    std::vector<int32_t> slots;
};
struct ConstraintOrder {
    const void* list = nullptr;
    uint64_t stamp = 0;
    std::vector<TConstraint*> items;
};
MassOrder massOrder;
ConstraintOrder constraintOrder;

kinetra::Relaxation relaxation;

const std::vector<int32_t>& SlotsOf(const TMassList& list) {
    if (massOrder.list != &list || massOrder.stamp != list.Stamp()) {
        massOrder.slots.clear();
        for (TMass* m = list.First(); m; m = TMassList::Next(*m)) massOrder.slots.push_back(m->Slot());
        massOrder.list = &list;
        massOrder.stamp = list.Stamp();
    }
    return massOrder.slots;
}

const std::vector<TConstraint*>& ItemsOf(const TConstraintList& list) {
    if (constraintOrder.list != &list || constraintOrder.stamp != list.Stamp()) {
        constraintOrder.items.clear();
        for (TConstraint* c = list.First(); c; c = TConstraintList::Next(*c))
            constraintOrder.items.push_back(c);
        constraintOrder.list = &list;
        constraintOrder.stamp = list.Stamp();
    }
    return constraintOrder.items;
}

// The snapshot array of the last step, kept for its storage.
std::vector<int32_t> snapshotStore;

// TMass::AddToGrid for a slot: the quick re-filing when the mass is filed
// already, the full one (which takes the cell's reference) otherwise.
inline void Refile(TPhysics& world, int32_t slot) {
    MassCold& cold = MassStore::Cold(slot);
    if (cold.cell)
        kinetra::FileInGrid(world, slot);
    else
        cold.owner->AddToGrid();
}

void BoundsEvent(int32_t slot, float x, float y, float depth) {
    if (kinetra::SplitLog::active) {
        kinetra::SplitLog::Bounds(slot, x, y, depth);
    } else if (TPhysics* world = TPhysics::currentWorld.get()) {
        TColEvent::EmitContact(slot, TColEvent::MASS_BOUNDS, *world, -1, x, y, depth);
    } else {
        TMass& m = *MassStore::Cold(slot).owner;
        // A hook dropped the world mid-step: the event names no world.
        TColEvent::Emit(TColEvent::Create(m.weak_from_this().lock(), nullptr, x, y, depth));
    }
}

void BoundsContacts(TPhysics& w, int32_t slot) {
    MassHot& m = MassStore::Hot(slot);
    MassCold& c = MassStore::Cold(slot);
    kinetra::PushInsideBounds(w, m.posX, m.posY, c.oldPosX, c.oldPosY, m.radius, c.friction,
                              [slot](float x, float y, float depth) { BoundsEvent(slot, x, y, depth); });
}

// The zones listed when the mass's zone pass begins, each if it is still
// listed when its turn comes: a response may free or add zones.
void ZoneContacts(int32_t slot) {
    TZoneList* zones = TPhysics::zoneList.get();
    if (!zones || zones->IsEmpty()) return;
    TMass& m = *MassStore::Cold(slot).owner;
    constexpr size_t INLINE_ZONES = 16;
    TZone* inlineZones[INLINE_ZONES];
    std::vector<TZone*> manyZones;
    TZone** listed = inlineZones;
    if (zones->Count() > INLINE_ZONES) {
        manyZones.resize(zones->Count());
        listed = manyZones.data();
    }
    size_t count = 0;
    for (TZone* z = zones->First(); z; z = TZoneList::Next(*z)) listed[count++] = z;
    std::shared_ptr<TMass> ref;
    for (size_t k = 0; k < count; ++k) {
        TZone* z = listed[k];
        if (z->link.owner != TPhysics::zoneList.get()) continue;  // freed meanwhile
        if (m.colGroup != 0.0f && z->colGroup != 0 && m.colGroup != static_cast<float>(z->colGroup)) {
            if (!ref) ref = m.weak_from_this().lock();
            z->Collide(ref);
        }
    }
}

// The mass-mass pass of the mass in `slot` against the candidates
// record(from) .. record(count() - 1), in order, the lanes in `done` of the
// first four passed already: every candidate that passes the group rule and
// may overlap goes to CollideSlots. Candidates are tested four at a time; a
// contact may move both masses, and run outside code that changes anything
// (the candidates' groups and positions, the mass's own group, a cell's
// entries, which keep their places but may move in memory), so after each
// one the rest is tested afresh. False when the mass's group became 0, which
// passes nobody.
template <class Record, class Count>
bool ScanLive(int32_t slot, size_t from, unsigned done, Record&& record, Count&& count) {
    const MassHot& m = MassStore::Hot(slot);
    if (m.colGroup == 0.0f) return false;
    // Nothing changes but through a contact: the circle, the candidates'
    // count and where they lie are read again only after one.
    kinetra::PassProbe probe(m.posX, m.posY, m.radius, m.colGroup);
    size_t n = count();
    for (size_t base = from; base < n; base += kinetra::PASS_LANES, done = 0) {
        for (;;) {
            unsigned mask;
            if (base + kinetra::PASS_LANES <= n) {
                mask = kinetra::PassMask(record(base), record(base + 1), record(base + 2), record(base + 3), probe);
            } else {
                const MassHot* hole = TGridCell::Hole();
                auto at = [&](size_t k) { return k < n ? record(k) : hole; };
                mask = kinetra::PassMask(at(base), at(base + 1), at(base + 2), at(base + 3), probe);
            }
            mask &= ~done;
            if (mask == 0) break;
            const int lane = __builtin_ctz(mask);
            done = ~0u >> (31 - lane);
            kinetra::CollideSlots(slot, record(base + static_cast<size_t>(lane))->slot);
            if (m.colGroup == 0.0f) return false;
            probe = kinetra::PassProbe(m.posX, m.posY, m.radius, m.colGroup);
            n = count();
        }
    }
    return true;
}

// The same against the masses filed in `cell`, from the cell's copies while
// they are current: the scan then reads one short array and passes by a cell
// out of reach. Once outside code has run in this iteration, copies made
// afresh would soon be out of date again: the masses are read themselves.
bool ScanCell(int32_t slot, TGridCell& cell) {
    const auto entry = [&](size_t k) { return cell.Entries()[k]; };
    const auto count = [&] { return cell.EntryCount(); };
    const size_t head = cell.Head() - cell.Head() % kinetra::PASS_LANES;
    if (!cell.CopiesFresh()) {
        if (TGridCell::OutsideCodeRanThisIteration()) return ScanLive(slot, head, 0, entry, count);
        cell.RefreshCopies();
    }
    const MassHot& m = MassStore::Hot(slot);
    if (!cell.Reach().MayReach(m.posX, m.posY, m.radius)) return true;
    const uint64_t runs = kinetra::OutsideCode::runs;
    const size_t n = cell.EntryCount();  // the same until outside code runs
    for (size_t base = head; base < n; base += kinetra::PASS_LANES) {
        unsigned done = 0;
        for (;;) {
            const kinetra::ScanLanes& block = cell.Lanes()[base / kinetra::PASS_LANES];
            const kinetra::PassProbe probe(m.posX, m.posY, m.radius, m.colGroup);
            const unsigned mask = kinetra::PassMask(block.x, block.y, block.r, block.g, probe) & ~done;
            if (mask == 0) break;
            const int lane = __builtin_ctz(mask);
            done = ~0u >> (31 - lane);
            kinetra::CollideSlots(slot, entry(base + static_cast<size_t>(lane))->slot);
            if (kinetra::OutsideCode::runs != runs) return ScanLive(slot, base, done, entry, count);
        }
    }
    return true;
}

void GridPass(TPhysics& w, int32_t slot) {
    Refile(w, slot);
    const MassCold& mc = MassStore::Cold(slot);
    if (MassStore::Hot(slot).colGroup == 0.0f) return;
    const int cx = mc.gridx;
    const int cy = mc.gridy;
    const int size = std::min(w.gridsize, TPhysics::MAX_GRID);
    for (int gx = cx - 1; gx <= cx + 1; ++gx) {
        if (gx < 0 || gx >= size) continue;
        for (int gy = cy - 1; gy <= cy + 1; ++gy) {
            if (gy < 0 || gy >= size) continue;
            if (!ScanCell(slot, w.shiftgrid[gx][gy])) return;
        }
    }
}

// A turn of a split step (see RunSplitIterations), where no zone exists.
bool SplitTurn(TPhysics& w, int32_t slot, kinetra::CellRange room) {
    BoundsContacts(w, slot);
    const MassHot& m = MassStore::Hot(slot);
    const int last = std::clamp(w.gridsize, 1, TPhysics::MAX_GRID) - 1;
    const int cx = kinetra::CellIndex(m.posX, w.ratiox, last);
    const int cy = kinetra::CellIndex(m.posY, w.ratioy, last);
    if (cx < room.first || cx > room.last || cy < room.top || cy > room.bottom) return false;
    GridPass(w, slot);
    return true;
}

void PairPass(const std::vector<int32_t>& snapshot, size_t j) {
    ScanLive(snapshot[j], j + 1, 0, [&](size_t k) { return &MassStore::Hot(snapshot[k]); }, [&] { return snapshot.size(); });
}

}  // namespace

TPhysics::TPhysics() {
    centerX = static_cast<float>(platform::GraphicsWidth()) * 0.5f;
    centerY = static_cast<float>(platform::GraphicsHeight()) * 0.5f;
}

TPhysics::~TPhysics() = default;

std::shared_ptr<TPhysics> TPhysics::Create(float boundsMaxX, float boundsMaxY, float gravityY,
                                           float gravityX, int iterations) {
    auto world = std::make_shared<TPhysics>();
    // What the old lists and world still hold leaves the simulation; a step
    // that is running (Create from a callback) keeps them until it ends.
    ReleaseDeferral::Release(std::exchange(constraintList, std::make_shared<TConstraintList>()));
    ReleaseDeferral::Release(std::exchange(massList, std::make_shared<TMassList>()));
    ReleaseDeferral::Release(std::exchange(zoneList, std::make_shared<TZoneList>()));
    ReleaseDeferral::Release(std::exchange(currentWorld, world));

    world->boundsMinX = 0.0f;
    world->boundsMinY = 0.0f;
    world->boundsMaxX = boundsMaxX;
    world->boundsMaxY = boundsMaxY;
    world->gravityX = gravityX;
    world->gravityY = gravityY;
    world->i = iterations;
    world->friction = 1.0f;
    world->gridsize = 8;
    world->ratiox = 8.0f / boundsMaxX;
    world->ratioy = 8.0f / boundsMaxY;
    return world;
}

int TPhysics::SetGravity(float x, float y) {
    if (TPhysics* w = currentWorld.get()) {
        w->gravityX = x;
        w->gravityY = y;
    }
    return 0;
}

int TPhysics::SetIterations(int n) {
    if (TPhysics* w = currentWorld.get()) w->i = n;
    return 0;
}

int TPhysics::SetBounds(float x1, float y1, float x2, float y2) {
    if (TPhysics* w = currentWorld.get()) {
        w->boundsMinX = std::min(x1, x2);
        w->boundsMinY = std::min(y1, y2);
        w->boundsMaxX = std::max(x1, x2);
        w->boundsMaxY = std::max(y1, y2);
    }
    return 0;
}

int TPhysics::GetBounds(float& minX, float& minY, float& maxX, float& maxY) {
    if (TPhysics* w = currentWorld.get()) {
        minX = w->boundsMinX;
        minY = w->boundsMinY;
        maxX = w->boundsMaxX;
        maxY = w->boundsMaxY;
    }
    return 0;
}

int TPhysics::SetFriction(float f) {
    if (TPhysics* w = currentWorld.get()) w->friction = f;
    return 0;
}

int TPhysics::UseShiftedGrid(int on) {
    if (TPhysics* w = currentWorld.get()) w->gridon = on;
    return 0;
}

int TPhysics::SetGridSize(int n) {
    if (TPhysics* w = currentWorld.get()) {
        w->gridsize = std::clamp(n, 8, MAX_GRID);
        w->ratiox = static_cast<float>(w->gridsize) / (w->boundsMaxX - w->boundsMinX);
        w->ratioy = static_cast<float>(w->gridsize) / (w->boundsMaxY - w->boundsMinY);
    }
    return 0;
}

int TPhysics::Update() {
    if (!currentWorld) return 0;
    // Objects, lists and worlds let go of while the step runs stay alive
    // until it ends: the step walks raw pointers and slots.
    ReleaseDeferral deferral;

    // A. Move: integrate every free mass and file every mass in its cell.
    if (TMassList* masses = massList.get()) {
        TPhysics& w = *currentWorld;
        const float gx = w.gravityX;
        const float gy = w.gravityY;
        for (int32_t slot : SlotsOf(*masses)) {
            MassHot& m = MassStore::Hot(slot);
            if (!m.frozen) {
                MassCold& c = MassStore::Cold(slot);
                const float x = m.posX;
                const float y = m.posY;
                m.posX = x + (x - c.oldPosX) + gx;
                m.posY = y + (y - c.oldPosY) + gy;
                c.oldPosX = x;
                c.oldPosY = y;
            }
            Refile(w, slot);
        }
    }

    // B. The previous step's events go here.
    TColEvent::FlushForStep();

    // C. Solver iterations. With no hook, no zone and no event posted yet,
    // no outside code can run until they end: a big world's may run split
    // between two threads.
    const int iterations = currentWorld ? currentWorld->i : 0;
    bool relaxationRead = false;
    if (iterations > 0 && currentWorld->gridon && massList && !platform::HasHooks(TColEvent::colHookId) &&
        (!zoneList || zoneList->IsEmpty()) && TColEvent::pairIndex.Count() == 0) {
        if (TConstraintList* constraints = constraintList.get())
            relaxation.Read(ItemsOf(*constraints));
        else
            relaxation.Read({});
        relaxationRead = true;
        if (kinetra::RunSplitIterations(*currentWorld, SlotsOf(*massList), relaxation, iterations, SplitTurn)) {
            TColEvent::ReleaseRetired();
            return 0;
        }
    }

    std::vector<int32_t> snapshot;
    snapshot.swap(snapshotStore);  // a nested step (from a callback) gets its own
    for (int n = 0; n < iterations; ++n) {
        // Each turn leaves a hole where its mass was filed: close them
        // before the cells are scanned again. Then, as outside code run by
        // the pass may file and unfile masses, the cells keep their places.
        if (TPhysics* w = currentWorld.get(); w && w->gridon) {
            const int size = std::min(w->gridsize, MAX_GRID);
            for (int gx = 0; gx < size; ++gx)
                for (int gy = 0; gy < size; ++gy) w->shiftgrid[gx][gy].Compact();
        }
        const TGridCell::ScanGuard scanning;
        if (TConstraintList* constraints = constraintList.get()) {
            if ((n == 0 && !relaxationRead) || !relaxation.Current()) relaxation.Read(ItemsOf(*constraints));
            relaxation.Relax();
        }
        TGridCell::NewIteration();  // the constraints moved masses
        TColEvent::HoldMerges(true);  // until outside code runs

        // Masses activated during this pass wait for the next one.
        if (TMassList* masses = massList.get())
            snapshot = SlotsOf(*masses);
        else
            snapshot.clear();

        for (size_t j = 0; j < snapshot.size(); ++j) {
            TPhysics* w = currentWorld.get();
            if (!w) break;  // freed by a callback: nothing left to push against
            const int32_t slot = snapshot[j];
            BoundsContacts(*w, slot);
            if (!MassStore::Hot(slot).frozen) ZoneContacts(slot);
            w = currentWorld.get();
            if (!w) break;
            if (w->gridon)
                GridPass(*w, slot);
            else
                PairPass(snapshot, j);
        }
    }
    snapshot.clear();
    if (snapshot.capacity() > snapshotStore.capacity()) snapshot.swap(snapshotStore);
    TColEvent::HoldMerges(false);
    TColEvent::ReleaseRetired();
    return 0;
}

int TPhysics::Free() {
    if (TPhysics* w = currentWorld.get()) {
        w->boundsMinX = w->boundsMinY = w->boundsMaxX = w->boundsMaxY = 0.0f;
        w->gravityX = w->gravityY = 0.0f;
        w->friction = 0.0f;
        w->i = 0;
    }
    ReleaseDeferral::Release(std::move(constraintList));
    ReleaseDeferral::Release(std::move(massList));
    ReleaseDeferral::Release(std::move(zoneList));
    ReleaseDeferral::Release(std::move(currentWorld));
    return 0;
}
