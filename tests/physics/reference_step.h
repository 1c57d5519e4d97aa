#pragma once
// The world step written out as plainly as it is defined, for the tests to
// hold the library's step against, bit for bit. It walks the world's lists
// and cells through their public operations and calls the per-object
// operations in the defined order; it keeps nothing between calls.
//
// What it does where outside code (a hook callback, a zone response) changes
// the world in the middle of a step:
// - the masses of an iteration are the mass list when the iteration's mass
//   pass begins; one deactivated meanwhile still takes its turn;
// - a mass's zone pass visits the zones listed when it begins, each only if
//   it is still listed when its turn comes;
// - a cell is scanned in its order as it stands at each step of the scan: a
//   mass that left it is not met, a mass filed in it meanwhile is met at the
//   end (no cell closes its holes while a step scans, see TGridCell::ScanGuard);
// - the world, its lists and the iteration count are looked up afresh where
//   they are used, so that a freed or replaced world takes effect at once.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

namespace reference {

// The group rule: both groups non-zero and different.
inline bool GroupsMeet(float a, float b) { return a != 0.0f && b != 0.0f && a != b; }

inline void BoundsEvent(const std::shared_ptr<TMass>& m, float x, float y, float depth) {
    TColEvent::Emit(TColEvent::Create(m, TPhysics::currentWorld, x, y, depth));
}

inline void BoundsFriction(float t, float& oldT, float depth, float massFriction, float worldFriction) {
    const float F = depth * (massFriction + worldFriction) * 0.5f;
    const float v = t - oldT;
    if (F <= std::fabs(v))
        oldT = oldT + F * (v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f);
    else
        oldT = t;
}

// One axis of the bounds: p is m's coordinate along it, q the other one
// (with its old value, which the friction moves), lo and hi the bounds; the
// event lies on the crossed bound at m's other coordinate. The world's
// friction is read after the event, whose hooks may change it.
inline void BoundsAxis(const std::shared_ptr<TMass>& m, float& p, float& q, float& oldQ, float lo, float hi,
                       float r, const float& worldFriction, bool alongX) {
    float depth, bound;
    if (!(p >= lo + r)) {
        depth = (lo + r) - p;
        p = lo + r;
        bound = lo;
    } else if (!(p <= hi - r)) {
        depth = p - (hi - r);
        p = hi - r;
        bound = hi;
    } else {
        return;
    }
    if (alongX)
        BoundsEvent(m, bound, q, depth);
    else
        BoundsEvent(m, q, bound, depth);
    BoundsFriction(q, oldQ, depth, m->friction, worldFriction);
}

// x first, then y with the x after its correction. The radius is m's when
// its bounds contacts begin; the world's fields are read where they are used.
inline void Bounds(const TPhysics& w, const std::shared_ptr<TMass>& mp) {
    TMass& m = *mp;
    const float r = m.radius;
    BoundsAxis(mp, m.posX, m.posY, m.oldPosY, w.boundsMinX, w.boundsMaxX, r, w.friction, true);
    BoundsAxis(mp, m.posY, m.posX, m.oldPosX, w.boundsMinY, w.boundsMaxY, r, w.friction, false);
}

inline void Zones(const std::shared_ptr<TMass>& m) {
    if (!TPhysics::zoneList) return;
    for (const std::shared_ptr<TZone>& z : TPhysics::zoneList->ToArray()) {
        if (!TPhysics::zoneList || !TPhysics::zoneList->Contains(*z)) continue;
        if (GroupsMeet(m->colGroup, static_cast<float>(z->colGroup))) z->Collide(m);
    }
}

inline void GridPass(const std::shared_ptr<TMass>& m) {
    m->AddToGrid();
    const std::shared_ptr<TPhysics> w = TPhysics::currentWorld;  // a hook may free it
    if (!w) return;
    const int cx = m->gridx, cy = m->gridy;
    const int size = std::min(w->gridsize, TPhysics::MAX_GRID);
    for (int gx = cx - 1; gx <= cx + 1; ++gx) {
        for (int gy = cy - 1; gy <= cy + 1; ++gy) {
            if (gx < 0 || gx >= size || gy < 0 || gy >= size) continue;
            for (TMass& o : w->shiftgrid[gx][gy]) {
                const std::shared_ptr<TMass> other = o.weak_from_this().lock();
                if (GroupsMeet(m->colGroup, o.colGroup)) m->Collide(other);
            }
        }
    }
}

inline int Update() {
    const std::shared_ptr<TPhysics> world = TPhysics::currentWorld;
    if (!world) return 0;

    // A. Move and file.
    for (const std::shared_ptr<TMass>& m : TPhysics::massList->ToArray()) {
        if (!m->frozen) {
            const float x = m->posX, y = m->posY;
            m->posX = x + (x - m->oldPosX) + world->gravityX;
            m->posY = y + (y - m->oldPosY) + world->gravityY;
            m->oldPosX = x;
            m->oldPosY = y;
        }
        m->AddToGrid();
    }

    // B. The previous step's events go.
    TColEvent::Flush();

    // C. The iterations.
    const int iterations = world->i;
    for (int n = 0; n < iterations; ++n) {
        if (TPhysics::constraintList)
            for (const std::shared_ptr<TConstraint>& c : TPhysics::constraintList->ToArray()) c->Satisfy();
        if (!TPhysics::massList) continue;
        const TGridCell::ScanGuard scanning;
        const std::vector<std::shared_ptr<TMass>> snapshot = TPhysics::massList->ToArray();
        for (size_t j = 0; j < snapshot.size(); ++j) {
            const std::shared_ptr<TMass>& m = snapshot[j];
            const std::shared_ptr<TPhysics> w = TPhysics::currentWorld;
            if (!w) break;
            Bounds(*w, m);
            if (!m->frozen) Zones(m);
            if (!TPhysics::currentWorld) break;
            if (TPhysics::currentWorld->gridon) {
                GridPass(m);
            } else {
                for (size_t k = j + 1; k < snapshot.size(); ++k)
                    if (GroupsMeet(m->colGroup, snapshot[k]->colGroup)) m->Collide(snapshot[k]);
            }
        }
    }
    return 0;
}

}  // namespace reference
