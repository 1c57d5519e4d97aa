#include "physics/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <utility>

#include "physics/colevent.h"
#include "physics/step/parallel_for.h"
#include "physics/step/relaxation.h"
#include "physics/step/split.h"
#include "physics/step/step_log.h"
#include "physics/step/turn.h"
#include "physics/zone.h"
#include "platform/display.h"
#include "platform/hooks.h"

using kinetra::ReleaseDeferral;
using kinetra::StepLog;

namespace {

using kinetra::BoundsContacts;
using kinetra::GridPass;
using kinetra::MassCold;
using kinetra::MassHot;
using kinetra::MassStore;
using kinetra::PairPass;
using kinetra::Refile;
using kinetra::ZoneContacts;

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

// Items of a piece of work shared out between threads (see ParallelFor).
constexpr size_t PIECE = 1024;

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

// The constraint list of the moment, as the iterations relax it, read on
// up to `threads` threads.
void ReadRelaxation(int threads = 1) {
    static const std::vector<TConstraint*> none;
    const TConstraintList* constraints = TPhysics::constraintList.get();
    relaxation.Read(constraints ? ItemsOf(*constraints) : none, threads);
    relaxation.NoteSource(constraints, constraints ? constraints->Stamp() : 0);
}

// Integrates every free mass among `slots`: each on its own, so in pieces
// on up to `threads` threads.
void Integrate(const std::vector<int32_t>& slots, float gx, float gy, int threads) {
    kinetra::ParallelFor(threads, slots.size(), PIECE, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            MassHot& m = MassStore::Hot(slots[k]);
            if (m.frozen) continue;
            MassCold& c = MassStore::Cold(slots[k]);
            const float x = m.posX;
            const float y = m.posY;
            m.posX = x + (x - c.oldPosX) + gx;
            m.posY = y + (y - c.oldPosY) + gy;
            c.oldPosX = x;
            c.oldPosY = y;
        }
    });
}

// Whether no zone runs code of the caller's when a mass touches it.
bool ZonesRunNoOutsideCode() {
    if (const TZoneList* zones = TPhysics::zoneList.get())
        for (TZone* z = zones->First(); z; z = TZoneList::Next(*z))
            if (!z->RunsNoOutsideCode()) return false;
    return true;
}

// Whether the zones let the iterations split: none runs code of the
// caller's. Their indexes are built here, as the split's threads read them
// at once.
bool ZonesLetSplit() {
    if (!ZonesRunNoOutsideCode()) return false;
    if (const TZoneList* zones = TPhysics::zoneList.get())
        for (TZone* z = zones->First(); z; z = TZoneList::Next(*z)) z->PrepareTouches();
    return true;
}

// The threads for the parts of this step that split into pieces. Only a
// step whose iterations may split shares them: when the iterations stay on
// this thread, whatever a helper wrote (every mass moved and filed, the
// events filled) would have to come back to this core, which costs more
// than the helper saved (the pile with a collision hook took 1.2 to 1.35
// times as long on two threads).
int PieceThreadsOfStep(const TPhysics& world, size_t masses) {
    if (!world.gridon || platform::HasHooks(TColEvent::colHookId) || !ZonesRunNoOutsideCode()) return 1;
    return kinetra::PieceThreads(masses);
}

// Files every listed mass afresh after the move, as refiling each in list
// order does: then every cell holds the listed masses of its place, in list
// order. When the cells hold exactly the listed masses, that is made at once,
// cell by cell on several threads, from the masses sorted by cell.
class Filing {
public:
    // False, having changed nothing, when some mass is unfiled or some filed
    // mass is not listed: when a listed mass lies in no cell of this world's
    // grid as it is now (another world's, or one the grid no longer has),
    // or when the grid holds more masses than the list.
    bool FileAll(TPhysics& w, const std::vector<int32_t>& slots, int threads) {
        if (kinetra::FiledMasses(w) != slots.size()) return false;
        const int size = std::clamp(w.gridsize, 1, TPhysics::MAX_GRID);
        const auto cells = static_cast<size_t>(size * size);
        cellOf_.resize(slots.size());
        std::atomic<bool> unfiled{false};
        const int last = size - 1;
        kinetra::ParallelFor(threads, slots.size(), PIECE, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                const MassHot& hot = MassStore::Hot(slots[k]);
                if (!InGrid(w, size, MassStore::Cold(slots[k]).cell)) unfiled.store(true, std::memory_order_relaxed);
                const int gx = kinetra::CellIndex(hot.posX, w.ratiox, last);
                const int gy = kinetra::CellIndex(hot.posY, w.ratioy, last);
                cellOf_[k] = static_cast<uint32_t>(gx * size + gy);
            }
        });
        if (unfiled.load(std::memory_order_relaxed)) return false;
        // The masses by cell, each cell's in list order.
        starts_.assign(cells + 1, 0);
        for (uint32_t cell : cellOf_) ++starts_[cell + 1];
        for (size_t c = 0; c < cells; ++c) starts_[c + 1] += starts_[c];
        bySlot_.resize(slots.size());
        next_.assign(starts_.begin(), starts_.end() - 1);
        for (size_t k = 0; k < slots.size(); ++k) bySlot_[next_[cellOf_[k]]++] = slots[k];
        kinetra::ParallelFor(threads, cells, CELL_PIECE, [&](size_t begin, size_t end) {
            for (size_t c = begin; c < end; ++c) {
                const std::span<const int32_t> filing(bySlot_.data() + starts_[c], starts_[c + 1] - starts_[c]);
                const auto gx = static_cast<int32_t>(c) / size, gy = static_cast<int32_t>(c) % size;
                for (int32_t slot : filing) {
                    MassCold& cold = MassStore::Cold(slot);
                    cold.gridx = gx;
                    cold.gridy = gy;
                }
                w.shiftgrid[gx][gy].Refill(filing);
            }
        });
        return true;
    }

private:
    static bool InGrid(const TPhysics& w, int size, const TGridCell* cell) {
        const int32_t number = kinetra::CellNumber(w, cell);
        return number >= 0 && number / TPhysics::MAX_GRID < size && number % TPhysics::MAX_GRID < size;
    }

    static constexpr size_t CELL_PIECE = 64;  // cells a thread files at a time
    std::vector<uint32_t> cellOf_;  // per listed mass, in list order: column * size + row
    std::vector<size_t> starts_;    // per cell, where its masses begin in bySlot_
    std::vector<size_t> next_;
    std::vector<int32_t> bySlot_;
};
Filing filing;

// The snapshot array of the last step, kept for its storage.
std::vector<int32_t> snapshotStore;

}  // namespace

const kinetra::Relaxation* kinetra::LastRelaxation() {
    const TConstraintList* constraints = TPhysics::constraintList.get();
    return constraints && relaxation.ReadFrom(constraints, constraints->Stamp()) ? &relaxation : nullptr;
}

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

int TPhysics::SetThreads(int n) {
    kinetra::SplitSettings settings = kinetra::GetSplitSettings();
    settings.threads = std::max(n, 0);
    kinetra::SetSplitSettings(settings);
    return 0;
}

int TPhysics::GetThreads() { return kinetra::SplitThreads(); }

int TPhysics::Update() {
    if (!currentWorld) return 0;
    // Objects, lists and worlds let go of while the step runs stay alive
    // until it ends: the step walks raw pointers and slots.
    ReleaseDeferral deferral;
    // A step run by outside code (a hook, a zone response) hands control back
    // to it, which may then change any mass before the step it interrupted
    // goes on: that step must not trust what it or this one copied.
    struct HandBack {
        ~HandBack() { kinetra::OutsideCode::Runs(); }
    } handBack;

    int threads = 1;  // for the parts of the step that split into pieces
    // A. Move: integrate every free mass, then file every mass in its cell
    // in list order, which the cells' order follows.
    if (TMassList* masses = massList.get()) {
        TPhysics& w = *currentWorld;
        const std::vector<int32_t>& slots = SlotsOf(*masses);
        threads = PieceThreadsOfStep(w, slots.size());
        Integrate(slots, w.gravityX, w.gravityY, threads);
        if (threads < 2 || !filing.FileAll(w, slots, threads))
            for (int32_t slot : slots) Refile(w, slot);
    }

    // B. The previous step's events go here.
    TColEvent::Flush();

    // C. Solver iterations. While nothing outside the library can see the
    // queue, the contacts go to the step's log. With no zone that runs code
    // of the caller's either, no outside code can run until the iterations
    // end: a big world's may run split between threads.
    const int iterations = currentWorld ? currentWorld->i : 0;
    const bool logging = iterations > 0 && massList && StepLog::Begin(*currentWorld, SlotsOf(*massList), threads);
    if (iterations > 0) ReadRelaxation(threads);
    if (logging && currentWorld->gridon && ZonesLetSplit()) {
        const auto& slots = SlotsOf(*massList);
        if (kinetra::RunSplitIterations(*currentWorld, slots, relaxation, iterations, kinetra::SplitTurn)) {
            StepLog::Publish();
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
        if (!relaxation.Current()) ReadRelaxation();
        relaxation.Relax();
        TGridCell::NewIteration();  // the constraints moved masses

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
    if (logging) StepLog::Publish();  // unless outside code took the records already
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
