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

// The copies the pass works on, one column per field, indexed by point:
// the snapshot's masses first, in snapshot order, then the other masses the
// pass may move (masses of constraints and masses filed in the grid that are
// not in the mass list). Each column has PASS_LANES entries to spare in group
// 0, so that a scan may read whole blocks of lanes.
struct Points {
    std::vector<int32_t> slot;  // the mass store slot of each point
    std::vector<float> x, y, oldX, oldY, radius, mass, friction, group;
    std::vector<int32_t> frozen;

    int32_t Count() const { return static_cast<int32_t>(slot.size()); }
    SolverPoint At(int32_t p) {
        const size_t k = static_cast<size_t>(p);
        return SolverPoint{x[k], y[k], oldX[k], oldY[k], radius[k], mass[k], friction[k], frozen[k]};
    }
    // Copies every field of every point from its mass.
    void Gather() {
        const size_t n = slot.size();
        for (auto* column : {&x, &y, &oldX, &oldY, &radius, &mass, &friction, &group})
            column->assign(n + PASS_LANES, 0.0f);
        frozen.assign(n + PASS_LANES, 0);
        for (size_t k = 0; k < n; ++k) {
            const MassHot& hot = MassStore::Hot(slot[k]);
            const MassCold& cold = MassStore::Cold(slot[k]);
            x[k] = hot.posX;
            y[k] = hot.posY;
            oldX[k] = cold.oldPosX;
            oldY[k] = cold.oldPosY;
            radius[k] = hot.radius;
            mass[k] = cold.mass;
            friction[k] = cold.friction;
            group[k] = hot.colGroup;
            frozen[k] = hot.frozen;
        }
    }
    // Puts the positions back: nothing else of a mass changes in the pass.
    void Scatter() const {
        for (size_t k = 0; k < slot.size(); ++k) {
            MassHot& hot = MassStore::Hot(slot[k]);
            MassCold& cold = MassStore::Cold(slot[k]);
            hot.posX = x[k];
            hot.posY = y[k];
            cold.oldPosX = oldX[k];
            cold.oldPosY = oldY[k];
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

// Bits of the lanes base .. base + PASS_LANES - 1 that lie in [from, to).
unsigned LanesWithin(int32_t base, int32_t from, int32_t to) {
    unsigned bits = 0;
    for (int k = 0; k < PASS_LANES; ++k)
        if (base + k >= from && base + k < to) bits |= 1u << k;
    return bits;
}

class PackedPass {
public:
    bool Run(TPhysics& world, const std::vector<int32_t>& snapshot,
             const std::vector<TConstraint*>& constraints, int iterations);

private:
    int32_t PointOf(int32_t slot);
    bool Pack(TPhysics& world, const std::vector<int32_t>& snapshot,
              const std::vector<TConstraint*>& constraints);
    void FileAll(TPhysics& world);
    void Forget();

    void Relax();
    void Bounds(const TPhysics& world, int32_t j);
    void Refile(int32_t j, int& gx, int& gy);
    void GridPass(int32_t j);
    void PairPass(int32_t j);
    void Contact(int32_t a, int32_t b);

    void PutGridBack(TPhysics& world);
    void Publish(TPhysics& world);

    std::vector<int32_t> pointOf_;  // per mass store slot: its point, or -1
    Points points_;
    Constraints constraints_;
    int32_t turns_ = 0;  // the points that take a turn: the snapshot's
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
        if (k + PREFETCH_AHEAD < constraints.size()) __builtin_prefetch(constraints[k + PREFETCH_AHEAD]);
        TConstraint* c = constraints[k];
        constraints_.a.push_back(PointOf(c->MassSlot(0)));
        constraints_.b.push_back(PointOf(c->MassSlot(1)));
        constraints_.restLength.push_back(c->restLength);
        constraints_.stiffness.push_back(c->stiffness);
    }

    if (gridOn_) {
        // Masses filed in the grid take part in contacts whether listed or not.
        for (int gx = 0; gx < size_; ++gx)
            for (int gy = 0; gy < size_; ++gy)
                world.shiftgrid[gx][gy].ForEachSlot([this](int32_t slot) { PointOf(slot); });
    }
    points_.Gather();
    if (gridOn_) {
        FileAll(world);
        for (int32_t j = 0; j < turns_; ++j)
            if (grid_.CellOf(j) < 0) return false;
    }
    return true;
}

void PackedPass::FileAll(TPhysics& world) {
    grid_.Reset(size_ * size_, points_.Count());
    for (int gx = 0; gx < size_; ++gx) {
        for (int gy = 0; gy < size_; ++gy) {
            const TGridCell& cell = world.shiftgrid[gx][gy];
            const int c = gx * size_ + gy;
            // Room for every mass to be re-filed here once before a squeeze.
            grid_.Reserve(c, 2 * static_cast<uint32_t>(cell.Count()) + PASS_LANES);
            cell.ForEachSlot([&](int32_t slot) {
                const size_t p = static_cast<size_t>(pointOf_[static_cast<size_t>(slot)]);
                grid_.Append(c, static_cast<int32_t>(p), points_.x[p], points_.y[p], points_.radius[p],
                             points_.group[p]);
            });
        }
    }
}

void PackedPass::Relax() {
    const Constraints& c = constraints_;
    for (size_t k = 0; k < c.a.size(); ++k)
        RelaxDistance(points_.At(c.a[k]), points_.At(c.b[k]), c.restLength[k], c.stiffness[k]);
}

void PackedPass::Bounds(const TPhysics& world, int32_t j) {
    const size_t k = static_cast<size_t>(j);
    PushInsideBounds(world, points_.x[k], points_.y[k], points_.oldX[k], points_.oldY[k], points_.radius[k],
                     points_.friction[k], [&](float x, float y, float depth) {
                         if (logging_) log_.Bounds(j, x, y, depth);
                     });
}

void PackedPass::Refile(int32_t j, int& gx, int& gy) {
    const size_t k = static_cast<size_t>(j);
    gx = CellIndex(points_.x[k], ratioX_, size_ - 1);
    gy = CellIndex(points_.y[k], ratioY_, size_ - 1);
    grid_.Remove(j);
    grid_.Append(gx * size_ + gy, j, points_.x[k], points_.y[k], points_.radius[k], points_.group[k]);
}

void PackedPass::Contact(int32_t a, int32_t b) {
    float x, y, force;
    if (!ResolveContact(points_.At(a), points_.At(b), x, y, force)) return;
    if (logging_) log_.Pair(a, b, x, y, force);
    if (gridOn_) {
        grid_.Sync(a, points_.x[static_cast<size_t>(a)], points_.y[static_cast<size_t>(a)]);
        grid_.Sync(b, points_.x[static_cast<size_t>(b)], points_.y[static_cast<size_t>(b)]);
    }
}

void PackedPass::GridPass(int32_t j) {
    int cx, cy;
    Refile(j, cx, cy);
    const size_t k = static_cast<size_t>(j);
    const float group = points_.group[k];
    if (group == 0.0f) return;  // passes nobody
    const float& x = points_.x[k];
    const float& y = points_.y[k];
    const float r = points_.radius[k];
    for (int gx = cx - 1; gx <= cx + 1; ++gx) {
        if (gx < 0 || gx >= size_) continue;
        for (int gy = cy - 1; gy <= cy + 1; ++gy) {
            if (gy < 0 || gy >= size_) continue;
            grid_.Scan(gx * size_ + gy, x, y, r, group, [&](int32_t o) { Contact(j, o); });
        }
    }
}

void PackedPass::PairPass(int32_t j) {
    const size_t k = static_cast<size_t>(j);
    const float group = points_.group[k];
    if (group == 0.0f) return;  // passes nobody
    const float r = points_.radius[k];
    const int32_t from = j + 1;
    for (int32_t base = from / PASS_LANES * PASS_LANES; base < turns_; base += PASS_LANES) {
        const size_t at = static_cast<size_t>(base);
        const unsigned lanes = LanesWithin(base, from, turns_);
        auto pass = [&] {
            return PassMask(&points_.x[at], &points_.y[at], &points_.radius[at], &points_.group[at],
                            points_.x[k], points_.y[k], r, group) &
                   lanes;
        };
        for (unsigned mask = pass(); mask != 0;) {
            const int lane = __builtin_ctz(mask);
            Contact(j, base + lane);
            mask = pass() & (~0u << (lane + 1));
        }
    }
}

void PackedPass::PutGridBack(TPhysics& world) {
    for (int gx = 0; gx < size_; ++gx) {
        for (int gy = 0; gy < size_; ++gy) {
            cellSlots_.clear();
            grid_.ForEach(gx * size_ + gy, [&](int32_t p) {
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

void PackedPass::Publish(TPhysics& world) {
    for (const ContactLog::Record& r : log_.Records()) {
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
        if (gridOn_) grid_.Compact(points_.x.data(), points_.y.data());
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
