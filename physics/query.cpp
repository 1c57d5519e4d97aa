// The world's queries: ray casts, box and point queries. They read the
// masses' records, the grid's cells and the zones' trees and indexes, and
// change nothing the step reads.

#include <algorithm>
#include <cmath>

#include "physics/query/mass_finder.h"
#include "physics/query/shapes.h"
#include "physics/query/zone_query.h"
#include "physics/world.h"

namespace {

using kinetra::MassHot;
using kinetra::MassStore;
using kinetra::query::MassFinder;
using kinetra::query::Segment;
using kinetra::query::ZoneHit;

// One hit, ordered by fraction, then masses before zones, then list order.
struct Hit {
    // Kept in double, like the normal, so that hits are ranked before ToRayHit narrows them to
    // float.
    double t = 0;
    int kind = 0;  // 0 a mass, 1 a zone
    // Counts within the object's own list, so it compares only hits of the same kind; a mass and a
    // zone may share a number.
    uint32_t order = 0;
    TObject* object = nullptr;
    double nx = 0, ny = 0;

    // No two objects share both kind and order, so tied fractions still sort the same way every
    // time.
    bool Before(const Hit& o) const {
        if (t != o.t) return t < o.t;
        if (kind != o.kind) return kind < o.kind;
        return order < o.order;
    }
};

// The finder's walk along a segment needs finite coordinates; the box queries refuse only NaN.
bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Group 0 skips nothing, not even objects of group 0; group 3 skips just those whose group is 3.
bool Skipped(int group, int objectGroup) { return group != 0 && objectGroup == group; }

// Where `s` meets the circle of the mass in `slot`, if it does.
bool MeetMass(const Segment& s, int32_t slot, int group, const MassFinder& finder, Hit& hit) {
    const MassHot& m = MassStore::Hot(slot);
    if (Skipped(group, TMass::GroupOf(m.colGroup))) return false;
    double t;
    if (!kinetra::query::MeetCircle(s, m.posX, m.posY, m.radius, t)) return false;
    hit.t = t;
    hit.kind = 0;
    hit.order = finder.Order(slot);
    hit.object = MassStore::Cold(slot).owner;
    const double px = s.x + s.dx * t - m.posX, py = s.y + s.dy * t - m.posY;
    const double len = std::hypot(px, py);
    if (t == 0 || !(len > 0)) {
        // From inside or from the boundary itself, or through a circle of no size.
        kinetra::query::FacingBack(s, hit.nx, hit.ny);
    } else {
        // The offset from the centre points outward. For a circle of radius 2 at (10, 0) and a
        // segment from (0, 0) to (20, 0), t is 0.4, the point is (8, 0) and the normal (-1, 0).
        hit.nx = px / len;
        hit.ny = py / len;
    }
    return true;
}

// Calls take(hit) for the nearest hit of every zone that `s` meets.
template <class Take>
void MeetZones(const Segment& s, int group, Take&& take) {
    const TZoneList* zones = TPhysics::zoneList.get();
    if (!zones) return;
    uint32_t order = 0;
    // The count advances in the loop header, so zones passed over by `continue` still take a
    // number and order stays the zone's place in the list.
    for (TZone* z = zones->First(); z; z = TZoneList::Next(*z), ++order) {
        ZoneHit zh;
        if (Skipped(group, z->colGroup) || !kinetra::query::MeetZone(*z, s, zh)) continue;
        take(Hit{zh.t, 1, order, z, zh.nx, zh.ny});
    }
}

// The object's shared handle: the one its list holds.
ObjectPtr Shared(TObject* object, int kind) {
    // The kind picks the cast, so it must match the object's real type. The handle is null if no
    // shared_ptr owns the object.
    if (kind == 0) return static_cast<TMass*>(object)->weak_from_this().lock();
    return static_cast<TZone*>(object)->weak_from_this().lock();
}

TRayHit ToRayHit(const Segment& s, const Hit& h) {
    TRayHit out;
    out.object = Shared(h.object, h.kind);
    out.x = static_cast<float>(s.x + s.dx * h.t);
    out.y = static_cast<float>(s.y + s.dy * h.t);
    out.normalX = static_cast<float>(h.nx);
    out.normalY = static_cast<float>(h.ny);
    out.fraction = static_cast<float>(h.t);
    return out;
}

// The masses whose circles meet the box, in list order.
std::vector<int32_t> MassesInBox(double x0, double y0, double x1, double y1) {
    const MassFinder& finder = MassFinder::Current();
    std::vector<int32_t> found;
    finder.InBox(x0, y0, x1, y1, [&](int32_t slot, double) {
        const MassHot& m = MassStore::Hot(slot);
        if (kinetra::query::CircleMeetsBox(m.posX, m.posY, m.radius, x0, y0, x1, y1)) found.push_back(slot);
        return true;
    });
    // The finder visits strays first and then goes cell by cell, so list order has to be restored
    // here.
    std::sort(found.begin(), found.end(), [&](int32_t a, int32_t b) { return finder.Order(a) < finder.Order(b); });
    return found;
}

}  // namespace

// Returns 1 and fills `hit`, or returns 0 and leaves it untouched.
int TPhysics::RayCast(float x1, float y1, float x2, float y2, int group, TRayHit& hit) {
    if (!currentWorld || !Finite(x1, y1, x2, y2)) return 0;
    const Segment s(x1, y1, x2, y2);
    Hit best;
    bool found = false;
    auto take = [&](const Hit& h) {
        // The first hit is taken unconditionally: the default `best` has fraction 0 and would beat
        // nearly everything.
        if (!found || h.Before(best)) best = h;
        found = true;
    };
    // Zones go first, so that their nearest hit can already cut the walk over the masses short.
    MeetZones(s, group, take);
    const MassFinder& finder = MassFinder::Current();
    finder.Along(s, [&](int32_t slot, double from) {
        // Strictly greater, because a mass met at exactly best.t still wins over a zone. With
        // best.t 0.3, a column starting at 0.3 is searched and one at 0.35 ends the walk. Strays
        // come with 0 and never end it.
        if (found && from > best.t) return false;  // nothing further on comes sooner
        Hit h;
        if (MeetMass(s, slot, group, finder, h)) take(h);
        return true;
    });
    if (!found) return 0;
    hit = ToRayHit(s, best);
    return 1;
}

// Gives one hit per object, its first along the segment, nearest first.
std::vector<TRayHit> TPhysics::RayCastAll(float x1, float y1, float x2, float y2, int group) {
    std::vector<TRayHit> out;
    if (!currentWorld || !Finite(x1, y1, x2, y2)) return out;
    const Segment s(x1, y1, x2, y2);
    std::vector<Hit> hits;
    const MassFinder& finder = MassFinder::Current();
    finder.Along(s, [&](int32_t slot, double) {
        Hit h;
        if (MeetMass(s, slot, group, finder, h)) hits.push_back(h);
        return true;
    });
    MeetZones(s, group, [&](const Hit& h) { hits.push_back(h); });
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.Before(b); });
    out.reserve(hits.size());
    for (const Hit& h : hits) out.push_back(ToRayHit(s, h));
    return out;
}

std::vector<std::shared_ptr<TMass>> TPhysics::QueryBox(float x1, float y1, float x2, float y2) {
    std::vector<std::shared_ptr<TMass>> out;
    if (!currentWorld || std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return out;
    // The corners may come in any order: (5, 5) and (1, 1) give the box 1..5 on both axes.
    for (int32_t slot : MassesInBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)))
        if (auto m = MassStore::Cold(slot).owner->weak_from_this().lock()) out.push_back(std::move(m));
    return out;
}

std::vector<ObjectPtr> TPhysics::QueryPoint(float x, float y) {
    std::vector<ObjectPtr> out;
    if (!currentWorld || std::isnan(x) || std::isnan(y)) return out;
    // A box of no size turns the circle test into distance from the point against radius, boundary
    // included. Masses therefore precede zones in the result, each in list order.
    for (int32_t slot : MassesInBox(x, y, x, y))
        if (auto m = MassStore::Cold(slot).owner->weak_from_this().lock()) out.push_back(std::move(m));
    if (const TZoneList* zones = zoneList.get())
        for (TZone* z = zones->First(); z; z = TZoneList::Next(*z))
            if (kinetra::query::ZoneHolds(*z, x, y))
                if (auto held = z->weak_from_this().lock()) out.push_back(std::move(held));
    return out;
}
