#pragma once
/// @file
/// TMass: a point mass that collides as a circle. Its motion is stored
/// position-based: the velocity is position - old position, per step.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include "physics/list.h"
#include "physics/step/cache_lines.h"
#include "physics/step/mass_store.h"
#include "physics/step/outside_code.h"
#include "physics/step/pass_mask.h"
#include "physics/step/reach_box.h"
#include "platform/object.h"

class TGridCell;

/// A point mass that collides as a circle of its radius. Made inactive by
/// Create; active (stepped and collided by the world) while its activation
/// counter refCounter is above 0, which constraints assigned to a body raise.
/// Operations without a result return 0.
class TMass : public TObject, public std::enable_shared_from_this<TMass> {
    /// First, so that it is set before the fields below bind to its records.
    int32_t slot_;

public:
    /// An inactive mass at the origin, in the mass store; Create is the way to make one.
    TMass();
    ~TMass() override;
    TMass(const TMass&) = delete;
    TMass& operator=(const TMass&) = delete;

    std::string name;             ///< free text; "Mass" after Create
    float& posX;                  ///< world units
    float& posY;                  ///< world units, y down
    float& oldPosX;               ///< position one step earlier
    float& oldPosY;               ///< position one step earlier
    float& mass;                  ///< weight in collisions and constraints; ratios only
    float& radius;                ///< collision radius, world units
    float& colGroup;              ///< a whole number; 0 collides with nothing
    float& friction;              ///< 0..1
    int& frozen;                  ///< non-zero: pinned
    TListEntry<TMass> link;       ///< entry in the world's massList while active
    TGridCell*& gridlink;         ///< the grid cell the mass is filed in, or none
    int& gridx;                   ///< that cell
    int& gridy;                   ///< that cell
    int& refCounter;              ///< activation counter; active while > 0
    int index = -1;               ///< slot in the indexed body that holds it; -1 none

    /// Next fresh group handed out for a request of group -1 (masses and zones).
    static inline int nextColGroup = -2;

    /// New inactive mass at rest at (x, y); friction clamped to 0..1; group -1
    /// takes a fresh group.
    static std::shared_ptr<TMass> Create(float x, float y, float mass, float radius,
                                         float friction, int colGroup);
    /// Inactive copy, in no list and no cell, with the same group and motion.
    std::shared_ptr<TMass> Copy() const;

    ///@{
    /// The free-text name.
    int SetName(const std::string& s);
    std::string GetName() const;
    ///@}
    /// Shifts the position only, so the velocity grows by (dx, dy); not when frozen.
    int Move(float dx, float dy);
    /// Shifts position and old position: the velocity stays; also when frozen.
    int Translate(float dx, float dy);
    /// Places the mass at rest at (x, y); also when frozen.
    int Position(float x, float y);
    ///@{
    /// The position, world units (GetX is GetPositionX, GetY is GetPositionY).
    float GetPositionX() const { return posX; }
    float GetPositionY() const { return posY; }
    float GetX() const { return posX; }
    float GetY() const { return posY; }
    int GetPosition(float& x, float& y) const;
    ///@}
    ///@{
    /// The weight, which only counts relative to other masses'.
    int SetMass(float m);
    float GetMass() const { return mass; }
    ///@}
    ///@{
    /// The collision radius, world units.
    int SetRadius(float r);
    float GetRadius() const { return radius; }
    ///@}
    /// Clamped to 0..1.
    int SetFriction(float f);
    /// The friction, 0..1.
    float GetFriction() const { return friction; }
    /// Zeroes the velocity and pins the mass.
    int Freeze();
    /// Unpins; position and velocity stay as they are.
    int Thaw();
    /// 1 when frozen, else 0.
    int IsFrozen() const { return frozen; }
    /// World units per step; ignored when frozen.
    int SetVelocity(float vx, float vy);
    /// Adds to the velocity, world units per step; ignored when frozen.
    int AddVelocity(float vx, float vy);
    ///@{
    /// The velocity, world units per step: position minus old position (GetVX is GetVelocityX).
    float GetVelocityX() const { return posX - oldPosX; }
    float GetVelocityY() const { return posY - oldPosY; }
    float GetVX() const { return posX - oldPosX; }
    float GetVY() const { return posY - oldPosY; }
    ///@}
    /// Speed, world units per step.
    float GetVelocity() const;
    /// The group truncated towards zero; beyond the int range the nearest end
    /// of it, and 0 for NaN.
    int GetColGroup() const { return GroupOf(colGroup); }
    /// A stored group as GetColGroup gives it.
    static int GroupOf(float g);
    /// -1 takes a fresh group; any other value is stored.
    int SetColGroup(int g);
    /// 1 while the mass is in the world (refCounter > 0), else 0.
    int IsActive() const { return refCounter > 0 ? 1 : 0; }
    /// The mass's slot in the compound body that holds it; -1 for none.
    int GetIndex() const { return index; }
    /// An oval through the world's view, in the caller's colour.
    int Draw();
    /// Activation: the first reference lists the mass in the world and files it.
    int AddRef();
    /// Files the mass in the grid cell of its position, at the end of the cell.
    int AddToGrid();
    /// Deactivation: the last reference takes the mass out of its list and cell.
    int SubRef();
    /// Resolves an overlap with another mass: push apart by mass, friction,
    /// one MASS_MASS event. Groups are not looked at.
    int Collide(const std::shared_ptr<TMass>& other);
    /// The same on a mass held by reference.
    int Collide(TMass& other);

    /// The mass's records in the mass store.
    int32_t Slot() const { return slot_; }
    /// Whether a list or a grid cell holds the mass.
    bool HeldByLists() const { return link.hold || cellHold_; }

private:
    friend class TGridCell;
    static float TakeGroup(int g);

    std::shared_ptr<TMass> cellHold_;  ///< the cell's reference, while filed
};

/// The list type of the world's active masses (TPhysics::massList).
using TMassList = TObjectList<TMass, &TMass::link>;

namespace kinetra {
/// TMass::Collide on the masses' slots, as the world step calls it.
void CollideSlots(int32_t slotA, int32_t slotB);

/// Four entries of a grid cell as the pair filter reads them, column by
/// column: position, radius and group (0 for a hole or a lane past the end).
struct alignas(16) ScanLanes {
    float x[4] = {}, y[4] = {}, r[4] = {}, g[4] = {};
};
/// Copies what the pair filter reads of `hot` to entry k of the blocks.
inline void CopyLane(ScanLanes* blocks, size_t k, const MassHot& hot) {
    ScanLanes& block = blocks[k / PASS_LANES];
    const size_t lane = k % PASS_LANES;
    block.x[lane] = hot.posX;
    block.y[lane] = hot.posY;
    block.r[lane] = hot.radius;
    block.g[lane] = hot.colGroup;
}
}  // namespace kinetra

/// One cell of the world's grid: the masses filed in it, in order of filing.
/// Entries live in an array that the scan of a cell reads in sequence; a mass
/// keeps the index of its entry, so leaving a cell is constant time and
/// leaves a hole, and the holes are squeezed out (keeping the order) once
/// they make up half of the array. A cell holds its masses.
class TGridCell {
public:
    TGridCell() = default;
    TGridCell(const TGridCell&) = delete;
    TGridCell& operator=(const TGridCell&) = delete;
    ~TGridCell() { Clear(); }

    size_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    bool Contains(const TMass& m) const { return m.gridlink == this; }
    TMass* First() const { return After(-1); }
    TMass* Last() const;
    static TMass* Next(const TMass& m);

    /// Appends m, taking it out of the cell it was in.
    void Refile(TMass& m);
    /// Takes m out of its cell and lets it go; nothing when it is in none.
    static void Remove(TMass& m);
    /// Takes every mass out.
    void Clear();

    class iterator {
    public:
        iterator(const TGridCell* cell, int64_t at) : cell_(cell), at_(at) {}
        TMass& operator*() const { return *Owner(cell_->entries_[static_cast<size_t>(at_)]); }
        TMass* operator->() const { return Owner(cell_->entries_[static_cast<size_t>(at_)]); }
        iterator& operator++() {
            at_ = cell_->NextIndex(at_);
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }
        bool operator!=(const iterator& o) const { return at_ != o.at_; }

    private:
        const TGridCell* cell_;
        int64_t at_;
    };
    iterator begin() const { return iterator(this, NextIndex(-1)); }
    iterator end() const { return iterator(this, -1); }

    /// A hole in a cell: a record in group 0, which no group test lets through,
    /// so that the scan needs no test of its own for holes.
    static kinetra::MassHot* Hole() {
        static kinetra::MassHot hole;
        return &hole;
    }

    /// Calls visit(slot) with the mass store slot of each mass, in order.
    template <class Visit>
    void ForEachSlot(Visit&& visit) const {
        for (const kinetra::MassHot* e : entries_)
            if (e != Hole()) visit(e->slot);
    }
    /// For the step's scan: the entries in order, holes included.
    const kinetra::MassHot* const* Entries() const { return entries_.data(); }
    size_t EntryCount() const { return entries_.size(); }
    /// While a guard lives, no cell closes its holes or starts its array
    /// afresh: a scan of a cell that runs outside code (a collision hook, a
    /// zone response) keeps its place whatever that code files or unfiles.
    class ScanGuard {
    public:
        ScanGuard() { ++scans_; }
        ~ScanGuard() { --scans_; }
        ScanGuard(const ScanGuard&) = delete;
        ScanGuard& operator=(const ScanGuard&) = delete;
    };
    /// Closes the holes, keeping the order; nothing while a step scans.
    void Compact() {
        if (scans_ == 0) CloseHoles();
    }
    /// The same whether a step scans or not: for a step that knows no scan
    /// of this cell is under way, as no outside code runs in it.
    void CloseHoles() {
        if (count_ < entries_.size()) Squeeze();
    }
    /// Every entry before this one is a hole: masses leave their cells
    /// mostly from the front, as they take their turns in filing order.
    size_t Head() const { return head_; }

    /// Beside its entries a cell keeps a copy of what the pair filter reads
    /// of each, four entries to a block, and the box their circles lie in, so
    /// that the step's scan reads one short array and passes cells out of
    /// reach by. Copies made in a solver iteration stand until it ends or
    /// outside code runs (see OutsideCode), as either may have moved any
    /// mass; meanwhile, whatever of the library moves a filed mass brings
    /// its copy up to date (Sync).
    static void NewIteration() {
        ++iteration_;
        iterationRuns_ = kinetra::OutsideCode::runs;
    }
    static bool OutsideCodeRanThisIteration() { return kinetra::OutsideCode::runs != iterationRuns_; }
    /// Counts the iterations of every step, for copies that stand within one.
    static uint64_t Iteration() { return iteration_; }
    bool CopiesFresh() const { return copiesIteration_ == iteration_ && copiesRuns_ == kinetra::OutsideCode::runs; }
    /// Copies every entry afresh from its mass.
    void RefreshCopies() {
        lanes_.assign((entries_.size() + kinetra::PASS_LANES - 1) / kinetra::PASS_LANES, kinetra::ScanLanes{});
        reach_.Clear();
        for (size_t k = head_; k < entries_.size(); ++k)
            if (entries_[k] != Hole()) CopyEntry(k, *entries_[k]);
        copiesIteration_ = iteration_;
        copiesRuns_ = kinetra::OutsideCode::runs;
    }
    const kinetra::ScanLanes* Lanes() const { return lanes_.data(); }
    const kinetra::ReachBox& Reach() const { return reach_; }
    /// After the library moved a mass: its copy, if it is filed.
    static void Sync(const kinetra::MassHot& hot, const kinetra::MassCold& cold) {
        if (cold.cell) cold.cell->CopyEntry(cold.cellIndex, hot);
    }

    /// Moves the mass in slot s to the end of this cell without touching its
    /// reference: the step re-files every mass on every pass.
    void RefileSlot(int32_t s) {
        kinetra::MassCold& cold = kinetra::MassStore::Cold(s);
        if (cold.cell) cold.cell->Unlink(cold);
        Link(kinetra::MassStore::Hot(s), cold);
    }
    /// Makes the cell hold the masses in these slots, in this order, without
    /// touching their references: for a split step that starts again from
    /// the cells as it found them.
    void Refill(std::span<const int32_t> slots);

private:
    static TMass* Owner(const kinetra::MassHot* at) {
        return at ? kinetra::MassStore::Cold(at->slot).owner : nullptr;
    }
    int64_t NextIndex(int64_t i) const {
        for (size_t k = static_cast<size_t>(i + 1); k < entries_.size(); ++k)
            if (entries_[k] != Hole()) return static_cast<int64_t>(k);
        return -1;
    }
    TMass* After(int64_t i) const {
        const int64_t k = NextIndex(i);
        return k < 0 ? nullptr : Owner(entries_[static_cast<size_t>(k)]);
    }
    void Link(kinetra::MassHot& hot, kinetra::MassCold& cold) {
        // Squeezing once half are holes keeps filing constant time on
        // average and the array within twice the masses, also after a step
        // (which squeezes nothing while it scans) has filed every mass in
        // it several times. Room for a crowd from the start keeps it from
        // growing.
        const size_t holes = entries_.size() - count_;
        if (scans_ == 0 && entries_.size() >= INITIAL_ROOM && 2 * holes >= entries_.size()) Squeeze();
        if (entries_.size() == entries_.capacity()) {
            entries_.reserve(std::max<size_t>(INITIAL_ROOM, 2 * entries_.size()));
            lanes_.reserve(entries_.capacity() / kinetra::PASS_LANES);
        }
        cold.cell = this;
        cold.cellIndex = static_cast<uint32_t>(entries_.size());
        if (entries_.size() % kinetra::PASS_LANES == 0) lanes_.emplace_back();
        entries_.push_back(&hot);
        ++count_;
        CopyEntry(cold.cellIndex, hot);
    }
    void CopyEntry(size_t k, const kinetra::MassHot& hot) {
        kinetra::CopyLane(lanes_.data(), k, hot);
        reach_.Add(hot.posX, hot.posY, hot.radius);
    }
    void Empty() {
        entries_.clear();
        lanes_.clear();
        reach_.Clear();
        head_ = 0;
    }
    void Unlink(kinetra::MassCold& cold) {
        const size_t k = cold.cellIndex;
        entries_[k] = Hole();
        lanes_[k / kinetra::PASS_LANES].g[k % kinetra::PASS_LANES] = 0.0f;
        cold.cell = nullptr;
        --count_;
        if (count_ == 0 && scans_ == 0) {
            Empty();
        } else if (k == head_) {
            while (head_ < entries_.size() && entries_[head_] == Hole()) ++head_;
        }
    }
    /// Closes the holes, keeping the order; entries move to lower indices.
    /// Squeezes happen only between the step's scans, before the copies are
    /// made afresh: they are let go.
    void Squeeze() {
        size_t to = 0;
        for (size_t k = head_; k < entries_.size(); ++k) {
            kinetra::MassHot* e = entries_[k];
            if (e == Hole()) continue;
            kinetra::MassStore::Cold(e->slot).cellIndex = static_cast<uint32_t>(to);
            entries_[to++] = e;
        }
        entries_.resize(to);
        head_ = 0;
        LetCopiesGo();
    }
    /// The copies no longer stand (see RefreshCopies); the blocks stay as many
    /// as the entries need.
    void LetCopiesGo() {
        lanes_.resize((entries_.size() + kinetra::PASS_LANES - 1) / kinetra::PASS_LANES);
        copiesIteration_ = 0;
    }

    static constexpr size_t INITIAL_ROOM = 32;

    static inline int scans_ = 0;  ///< guards alive
    static inline uint64_t iteration_ = 1;
    static inline uint64_t iterationRuns_ = 0;  ///< outside code's runs when the iteration began
    std::vector<kinetra::MassHot*, kinetra::CacheLineAllocator<kinetra::MassHot*>> entries_;
    std::vector<kinetra::ScanLanes, kinetra::CacheLineAllocator<kinetra::ScanLanes>> lanes_;  ///< entry k's copy in block k / 4, lane k % 4
    kinetra::ReachBox reach_;
    uint64_t copiesIteration_ = 0;  ///< the iteration the copies were made in, and
    uint64_t copiesRuns_ = 0;       ///< outside code's runs by then
    size_t count_ = 0;
    size_t head_ = 0;
};
