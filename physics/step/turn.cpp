#include "physics/step/turn.h"

#include <algorithm>
#include <typeinfo>

#include "physics/colevent.h"
#include "physics/step/pass_mask.h"
#include "physics/zone.h"

namespace kinetra {

namespace {

void BoundsEvent(int32_t slot, float x, float y, float depth) {
    if (TPhysics* world = TPhysics::currentWorld.get()) {
        TColEvent::EmitContact(slot, TColEvent::MASS_BOUNDS, *world, -1, x, y, depth);
    } else {
        TMass& m = *MassStore::Cold(slot).owner;
        // A hook dropped the world mid-step: the event names no world.
        TColEvent::Emit(TColEvent::Create(m.weak_from_this().lock(), nullptr, x, y, depth));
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
    PassProbe probe(m.posX, m.posY, m.radius, m.colGroup);
    size_t n = count();
    for (size_t base = from; base < n; base += PASS_LANES, done = 0) {
        for (;;) {
            unsigned mask;
            if (base + PASS_LANES <= n) {
                mask = PassMask(record(base), record(base + 1), record(base + 2), record(base + 3), probe);
            } else {
                const MassHot* hole = TGridCell::Hole();
                auto at = [&](size_t k) { return k < n ? record(k) : hole; };
                mask = PassMask(at(base), at(base + 1), at(base + 2), at(base + 3), probe);
            }
            mask &= ~done;
            if (mask == 0) break;
            const int lane = __builtin_ctz(mask);
            done = ~0u >> (31 - lane);
            CollideSlots(slot, record(base + static_cast<size_t>(lane))->slot);
            if (m.colGroup == 0.0f) return false;
            probe = PassProbe(m.posX, m.posY, m.radius, m.colGroup);
            n = count();
        }
    }
    return true;
}

// The same from copies of the candidates, four to a block (block(base)
// gives the block of candidate base): every copy must be current until
// outside code runs, so after each contact synced(k) brings candidate k's
// copy up to date. Once outside code has run, the rest is read live.
template <class Block, class Record, class Count, class Synced>
bool ScanCopies(int32_t slot, size_t from, unsigned done, Block&& block, Record&& record, Count&& count,
                Synced&& synced) {
    const MassHot& m = MassStore::Hot(slot);
    const uint64_t runs = OutsideCode::runs;
    const size_t n = count();  // the same until outside code runs
    for (size_t base = from; base < n; base += PASS_LANES, done = 0) {
        for (;;) {
            const ScanLanes& lanes = block(base);
            const PassProbe probe(m.posX, m.posY, m.radius, m.colGroup);
            const unsigned mask = PassMask(lanes.x, lanes.y, lanes.r, lanes.g, probe) & ~done;
            if (mask == 0) break;
            const int lane = __builtin_ctz(mask);
            done = ~0u >> (31 - lane);
            const size_t k = base + static_cast<size_t>(lane);
            CollideSlots(slot, record(k)->slot);
            if (OutsideCode::runs != runs) return ScanLive(slot, base, done, record, count);
            synced(k);
        }
    }
    return true;
}

// The pass against the masses filed in `cell`, from the cell's copies while
// they are current: the scan then reads one short array and passes by a cell
// out of reach. A contact brings both masses' copies up to date itself
// (CollideSlots). Once outside code has run in this iteration, copies made
// afresh would soon be out of date again: the masses are read themselves.
bool ScanCell(int32_t slot, TGridCell& cell) {
    const auto entry = [&](size_t k) { return cell.Entries()[k]; };
    const auto count = [&] { return cell.EntryCount(); };
    const size_t head = cell.Head() - cell.Head() % PASS_LANES;
    if (!cell.CopiesFresh()) {
        if (TGridCell::OutsideCodeRanThisIteration()) return ScanLive(slot, head, 0, entry, count);
        cell.RefreshCopies();
    }
    const MassHot& m = MassStore::Hot(slot);
    if (!cell.Reach().MayReach(m.posX, m.posY, m.radius)) return true;
    const auto block = [&](size_t base) -> const ScanLanes& { return cell.Lanes()[base / PASS_LANES]; };
    return ScanCopies(slot, head, 0, block, entry, count, [](size_t) {});
}

// With the grid off, the snapshot's masses as the pair filter reads them,
// four to a block like a cell's copies, so that a turn's scan of the masses
// after it reads one array in sequence. Made when the first turn of an
// iteration scans, they stand until the iteration ends or outside code runs;
// meanwhile the scan brings a candidate's copy up to date after each contact,
// the only thing of the library that moves a mass after its own turn.
class PairRow {
public:
    bool Fresh(const std::vector<int32_t>& snapshot) const {
        return snapshot_ == snapshot.data() && count_ == snapshot.size() &&
               iteration_ == TGridCell::Iteration() && runs_ == OutsideCode::runs;
    }
    void Refresh(const std::vector<int32_t>& snapshot) {
        lanes_.assign((snapshot.size() + PASS_LANES - 1) / PASS_LANES, ScanLanes{});
        for (size_t k = 0; k < snapshot.size(); ++k) Copy(k, MassStore::Hot(snapshot[k]));
        snapshot_ = snapshot.data();
        count_ = snapshot.size();
        iteration_ = TGridCell::Iteration();
        runs_ = OutsideCode::runs;
    }
    void Copy(size_t k, const MassHot& hot) { CopyLane(lanes_.data(), k, hot); }
    const ScanLanes& Block(size_t base) const { return lanes_[base / PASS_LANES]; }

private:
    std::vector<ScanLanes> lanes_;
    const int32_t* snapshot_ = nullptr;
    size_t count_ = 0;
    uint64_t iteration_ = 0;
    uint64_t runs_ = 0;
};
PairRow pairRow;

}  // namespace

void BoundsContacts(TPhysics& w, int32_t slot) {
    MassHot& m = MassStore::Hot(slot);
    MassCold& c = MassStore::Cold(slot);
    PushInsideBounds(w, m.posX, m.posY, c.oldPosX, c.oldPosY, m.radius, c.friction,
                     [slot](float x, float y, float depth) { BoundsEvent(slot, x, y, depth); });
}

void ZoneContacts(int32_t slot) {
    TZoneList* zones = TPhysics::zoneList.get();
    if (!zones || zones->IsEmpty()) return;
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
    // The mass object is reached only for a contact: the tests read the
    // mass's numbers from its records, which its fields refer to.
    const MassHot& hot = MassStore::Hot(slot);
    TMass& m = *MassStore::Cold(slot).owner;
    std::shared_ptr<TMass> ref;
    for (size_t k = 0; k < count; ++k) {
        TZone* z = listed[k];
        if (z->link.owner != TPhysics::zoneList.get()) continue;  // freed meanwhile
        const float group = hot.colGroup;
        if (group == 0.0f || z->colGroup == 0 || group == static_cast<float>(z->colGroup)) continue;
        if (typeid(*z) != typeid(TZone)) {
            // A zone of a derived class may run code of its own in Collide.
            if (!ref) ref = m.weak_from_this().lock();
            TColEvent::BeforeOutsideCode();
            z->Collide(ref);
            continue;
        }
        TZone::ZoneContact contact;
        if (!z->Touches(hot.posX, hot.posY, hot.radius, contact)) continue;
        // As Collide(ref) would: a mass that no reference holds meets no zone,
        // and one that a response lets go of lives until its contacts end.
        if (!ref) ref = m.weak_from_this().lock();
        if (ref) z->Respond(m, contact);
    }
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

bool SplitTurn(TPhysics& w, int32_t slot, CellRange room) {
    BoundsContacts(w, slot);
    const MassHot& m = MassStore::Hot(slot);
    if (!m.frozen) ZoneContacts(slot);
    const int last = std::clamp(w.gridsize, 1, TPhysics::MAX_GRID) - 1;
    const int cx = CellIndex(m.posX, w.ratiox, last);
    const int cy = CellIndex(m.posY, w.ratioy, last);
    if (cx < room.first || cx > room.last || cy < room.top || cy > room.bottom) return false;
    GridPass(w, slot);
    return true;
}

void PairPass(const std::vector<int32_t>& snapshot, size_t j) {
    const int32_t slot = snapshot[j];
    const auto record = [&](size_t k) { return &MassStore::Hot(snapshot[k]); };
    const auto count = [&] { return snapshot.size(); };
    const size_t from = j + 1;
    const size_t first = from - from % PASS_LANES;
    const unsigned before = (1u << (from % PASS_LANES)) - 1u;  // lanes of turns up to j
    if (!pairRow.Fresh(snapshot)) {
        if (TGridCell::OutsideCodeRanThisIteration()) {
            ScanLive(slot, first, before, record, count);
            return;
        }
        pairRow.Refresh(snapshot);
    }
    if (MassStore::Hot(slot).colGroup == 0.0f) return;  // passes nobody
    const auto block = [](size_t base) -> const ScanLanes& { return pairRow.Block(base); };
    const auto synced = [&](size_t k) { pairRow.Copy(k, MassStore::Hot(snapshot[k])); };
    ScanCopies(slot, first, before, block, record, count, synced);
}

}  // namespace kinetra
