#include "physics/packed_pass.h"

#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/contact_log.h"
#include "physics/mass.h"
#include "physics/pass_mask.h"
#include "physics/scan_grid.h"
#include "physics/solver_math.h"
#include "physics/world.h"

namespace kinetra {

namespace {

// The numbers of one mass that the pass reads and moves, side by side: a
// contact reads all of them for both of its masses.
struct PointData {
    float x, y, oldX, oldY;
    float radius, mass, friction;
    int32_t frozen;
};

// The copies the pass works on, indexed by point: the snapshot's masses
// first, in snapshot order, then the other masses the pass may move (masses
// of constraints and masses filed in the grid that are not in the mass list).
struct Points {
    std::vector<int32_t> slot;  // the mass store slot of each point
    std::vector<PointData> data;
    std::vector<float> group;

    int32_t Count() const { return static_cast<int32_t>(slot.size()); }
    SolverPoint At(int32_t p) {
        PointData& d = data[static_cast<size_t>(p)];
        return SolverPoint{d.x, d.y, d.oldX, d.oldY, d.radius, d.mass, d.friction, d.frozen};
    }
    // Copies every field of every point from its mass.
    void Gather() {
        data.resize(slot.size());
        group.resize(slot.size());
        for (size_t k = 0; k < slot.size(); ++k) {
            const MassHot& hot = MassStore::Hot(slot[k]);
            const MassCold& cold = MassStore::Cold(slot[k]);
            data[k] = PointData{hot.posX,   hot.posY,  cold.oldPosX,  cold.oldPosY,
                                hot.radius, cold.mass, cold.friction, hot.frozen};
            group[k] = hot.colGroup;
        }
    }
    // Puts the positions back: nothing else of a mass changes in the pass.
    void Scatter() const {
        for (size_t k = 0; k < slot.size(); ++k) {
            MassHot& hot = MassStore::Hot(slot[k]);
            MassCold& cold = MassStore::Cold(slot[k]);
            hot.posX = data[k].x;
            hot.posY = data[k].y;
            cold.oldPosX = data[k].oldX;
            cold.oldPosY = data[k].oldY;
        }
    }
};

struct Constraints {
    std::vector<int32_t> a, b;  // points
    std::vector<float> restLength, stiffness;

    void Clear() {
        a.clear();
        b.clear();
        restLength.clear();
        stiffness.clear();
    }
};

constexpr size_t PREFETCH_AHEAD = 8;

class PackedPass {
public:
    bool Run(TPhysics& world, const std::vector<int32_t>& snapshot,
             const std::vector<TConstraint*>& constraints, int iterations);

private:
    int32_t PointOf(int32_t slot);
    bool Pack(TPhysics& world, const std::vector<int32_t>& snapshot,
              const std::vector<TConstraint*>& constraints);
    void FileInCells(TPhysics& world);
    void FileInOneRow();
    void Forget();

    void Relax();
    void Bounds(const TPhysics& world, int32_t j);
    void Refile(int32_t j, int& gx, int& gy);
    void GridPass(int32_t j);
    void PairPass(int32_t j);
    void Contact(int32_t a, int32_t b);

    void PutGridBack(TPhysics& world);

    // Cells are numbered column by column, as the scan visits them.
    int CellAt(int gx, int gy) const { return gx * size_ + gy; }
    void Publish(TPhysics& world);

    std::vector<int32_t> pointOf_;  // per mass store slot: its point, or -1
    Points points_;
    Constraints constraints_;
    int32_t turns_ = 0;  // the points that take a turn: the snapshot's
    // With the grid on, the world's cells; with it off, one row of the
    // snapshot's points in snapshot order, which the pass only scans.
    ScanGrid grid_;
    ContactLog log_;
    bool gridOn_ = false;
    bool logging_ = false;
    int size_ = 0;  // cells per axis
    float ratioX_ = 0, ratioY_ = 0;
    std::vector<int32_t> cellSlots_;  // scratch for putting a cell back
};

int32_t PackedPass::PointOf(int32_t slot) {
    int32_t& point = pointOf_[static_cast<size_t>(slot)];
    if (point < 0) {
        point = points_.Count();
        points_.slot.push_back(slot);
    }
    return point;
}

void PackedPass::Forget() {
    for (int32_t slot : points_.slot) pointOf_[static_cast<size_t>(slot)] = -1;
    points_.slot.clear();
}

bool PackedPass::Pack(TPhysics& world, const std::vector<int32_t>& snapshot,
                      const std::vector<TConstraint*>& constraints) {
    pointOf_.resize(static_cast<size_t>(MassStore::Used()), -1);
    points_.slot.clear();
    for (int32_t slot : snapshot) PointOf(slot);
    turns_ = points_.Count();
    if (turns_ != static_cast<int32_t>(snapshot.size())) return false;  // a slot twice

    constraints_.Clear();
    for (size_t k = 0; k < constraints.size(); ++k) {
        // The constraints lie about the heap: ask for the next ones early.
        // A constraint spans several lines (its masses and slots lie past
        // the first): ask for all of them.
        if (k + PREFETCH_AHEAD < constraints.size()) {
            const char* ahead = reinterpret_cast<const char*>(constraints[k + PREFETCH_AHEAD]);
            for (size_t at = 0; at < sizeof(TConstraint); at += 64) __builtin_prefetch(ahead + at);
        }
        TConstraint* c = constraints[k];
        constraints_.a.push_back(PointOf(c->MassSlot(0)));
        constraints_.b.push_back(PointOf(c->MassSlot(1)));
        constraints_.restLength.push_back(c->restLength);
        constraints_.stiffness.push_back(c->stiffness);
    }

    if (!gridOn_) {
        points_.Gather();
        FileInOneRow();
        return true;
    }
    FileInCells(world);
    points_.Gather();
    for (int32_t j = 0; j < turns_; ++j)
        if (grid_.CellOf(j) < 0) return false;
    return true;
}

void PackedPass::FileInCells(TPhysics& world) {
    // Every point is a mass of the store: as many points as slots at most.
    grid_.Reset(size_ * size_, MassStore::Used());
    for (int gx = 0; gx < size_; ++gx) {
        for (int gy = 0; gy < size_; ++gy) {
            const TGridCell& cell = world.shiftgrid[gx][gy];
            const int c = CellAt(gx, gy);
            // Room for every mass to be re-filed here once before a squeeze.
            grid_.Reserve(c, 2 * static_cast<uint32_t>(cell.Count()) + PASS_LANES);
            cell.ForEachSlot([&](int32_t slot) {
                // Masses filed in the grid take part in contacts whether
                // listed or not. The numbers are those Gather copies.
                const MassHot& hot = MassStore::Hot(slot);
                grid_.Append(c, PointOf(slot), hot.posX, hot.posY, hot.radius, hot.colGroup);
            });
        }
    }
}

void PackedPass::FileInOneRow() {
    grid_.Reset(1, points_.Count());
    grid_.Reserve(0, static_cast<uint32_t>(turns_));
    for (int32_t p = 0; p < turns_; ++p) {
        const PointData& d = points_.data[static_cast<size_t>(p)];
        grid_.Append(0, p, d.x, d.y, d.radius, points_.group[static_cast<size_t>(p)]);
    }
}

void PackedPass::Relax() {
    const Constraints& c = constraints_;
    for (size_t k = 0; k < c.a.size(); ++k)
        RelaxDistance(points_.At(c.a[k]), points_.At(c.b[k]), c.restLength[k], c.stiffness[k]);
}

void PackedPass::Bounds(const TPhysics& world, int32_t j) {
    PointData& d = points_.data[static_cast<size_t>(j)];
    PushInsideBounds(world, d.x, d.y, d.oldX, d.oldY, d.radius, d.friction, [&](float x, float y, float depth) {
        if (logging_) log_.Bounds(j, x, y, depth);
    });
}

void PackedPass::Refile(int32_t j, int& gx, int& gy) {
    const PointData& d = points_.data[static_cast<size_t>(j)];
    gx = CellIndex(d.x, ratioX_, size_ - 1);
    gy = CellIndex(d.y, ratioY_, size_ - 1);
    grid_.Remove(j);
    grid_.Append(CellAt(gx, gy), j, d.x, d.y, d.radius, points_.group[static_cast<size_t>(j)]);
}

void PackedPass::Contact(int32_t a, int32_t b) {
    float x, y, force;
    if (!ResolveContact(points_.At(a), points_.At(b), x, y, force)) return;
    if (logging_) log_.Pair(a, b, x, y, force);
    // a is the point taking its turn: its entry is brought up to date when
    // the turn ends (see GridPass).
    const PointData& db = points_.data[static_cast<size_t>(b)];
    grid_.Sync(b, db.x, db.y);
}

void PackedPass::GridPass(int32_t j) {
    int cx, cy;
    Refile(j, cx, cy);
    const float group = points_.group[static_cast<size_t>(j)];
    if (group == 0.0f) return;  // passes nobody
    const PointData& d = points_.data[static_cast<size_t>(j)];
    // The turn's own entry only matters to the turn itself when it passes
    // its own group rule, which only a NaN group does; otherwise it is
    // brought up to date once, at the end of the turn.
    const bool meetsItself = group != group;
    for (int gx = cx - 1; gx <= cx + 1; ++gx) {
        if (gx < 0 || gx >= size_) continue;
        for (int gy = cy - 1; gy <= cy + 1; ++gy) {
            if (gy < 0 || gy >= size_) continue;
            grid_.Scan(CellAt(gx, gy), d.x, d.y, d.radius, group, [&](int32_t o) {
                Contact(j, o);
                if (meetsItself) grid_.Sync(j, d.x, d.y);
            });
        }
    }
    grid_.Sync(j, d.x, d.y);
}

void PackedPass::PairPass(int32_t j) {
    const float group = points_.group[static_cast<size_t>(j)];
    if (group == 0.0f) return;  // passes nobody
    const PointData& d = points_.data[static_cast<size_t>(j)];
    // The row holds point k at entry k: the points after j. Later turns scan
    // only the entries after their own, so j's entry is read again only
    // once Compact has copied it afresh.
    grid_.ScanFrom(0, static_cast<uint32_t>(j) + 1, d.x, d.y, d.radius, group, [&](int32_t o) { Contact(j, o); });
}

void PackedPass::PutGridBack(TPhysics& world) {
    for (int gx = 0; gx < size_; ++gx) {
        for (int gy = 0; gy < size_; ++gy) {
            cellSlots_.clear();
            grid_.ForEach(CellAt(gx, gy), [&](int32_t p) {
                const int32_t slot = points_.slot[static_cast<size_t>(p)];
                cellSlots_.push_back(slot);
                if (p < turns_) {  // re-filed by its turns
                    MassCold& cold = MassStore::Cold(slot);
                    cold.gridx = gx;
                    cold.gridy = gy;
                }
            });
            world.shiftgrid[gx][gy].Refill(cellSlots_);
        }
    }
}

// Asks for the lines an event of `mass` touches: the mass's shared counts,
// just before it, and its weak reference to itself.
void PrefetchOwner(const TMass* mass) {
    PrefetchSharedCounts(mass);
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(mass) + 8), 1);
}

void PackedPass::Publish(TPhysics& world) {
    const std::vector<ContactLog::Record>& records = log_.Records();
    for (size_t k = 0; k < records.size(); ++k) {
        // The masses lie about the heap: ask for the ones of a later record early.
        if (k + PREFETCH_AHEAD < records.size()) {
            const ContactLog::Record& ahead = records[k + PREFETCH_AHEAD];
            PrefetchOwner(MassStore::Cold(points_.slot[static_cast<size_t>(ahead.a)]).owner);
            if (ahead.b != ContactLog::BOUNDS)
                PrefetchOwner(MassStore::Cold(points_.slot[static_cast<size_t>(ahead.b)]).owner);
        }
        const ContactLog::Record& r = records[k];
        TMass& mass = *MassStore::Cold(points_.slot[static_cast<size_t>(r.a)]).owner;
        if (r.b == ContactLog::BOUNDS) {
            TColEvent::QueueFirstContact(mass, TColEvent::MASS_BOUNDS, world, r.x, r.y, r.force);
        } else {
            TMass& other = *MassStore::Cold(points_.slot[static_cast<size_t>(r.b)]).owner;
            TColEvent::QueueFirstContact(mass, TColEvent::MASS_MASS, other, r.x, r.y, r.force);
        }
    }
}

bool PackedPass::Run(TPhysics& world, const std::vector<int32_t>& snapshot,
                     const std::vector<TConstraint*>& constraints, int iterations) {
    gridOn_ = world.gridon != 0;
    if (gridOn_ && (world.gridsize < 1 || world.gridsize > TPhysics::MAX_GRID)) return false;
    size_ = world.gridsize;
    ratioX_ = world.ratiox;
    ratioY_ = world.ratioy;
    logging_ = TColEvent::postMode != TColEvent::MODE_DISCARD;

    const bool packed = Pack(world, snapshot, constraints);
    if (!packed) {
        Forget();
        return false;
    }
    log_.Reset(points_.Count(), TColEvent::postMode == TColEvent::MODE_REPLACE);

    for (int n = 0; n < iterations; ++n) {
        Relax();
        grid_.Compact([this](int32_t p, float& x, float& y) {
            x = points_.data[static_cast<size_t>(p)].x;
            y = points_.data[static_cast<size_t>(p)].y;
        });
        for (int32_t j = 0; j < turns_; ++j) {
            Bounds(world, j);
            if (gridOn_)
                GridPass(j);
            else
                PairPass(j);
        }
    }

    points_.Scatter();
    if (gridOn_) PutGridBack(world);
    Publish(world);
    Forget();
    return true;
}

PackedPass packedPass;

}  // namespace

bool RunPackedIterations(TPhysics& world, const std::vector<int32_t>& snapshot,
                         const std::vector<TConstraint*>& constraints, int iterations) {
    return packedPass.Run(world, snapshot, constraints, iterations);
}

}  // namespace kinetra
