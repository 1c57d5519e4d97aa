#pragma once
// Where a segment first meets a zone, and whether a point lies in a zone's
// solid. The zone's quadtree answers first, as it does for zone collision:
// a zone is looked at closely only where its tree marks something.

#include "physics/query/shapes.h"
#include "physics/zone.h"

namespace kinetra::query {

struct ZoneHit {
    double t = 0;         // fraction along the segment
    double nx = 0, ny = 0;  // unit normal facing the segment
};

// The first point at which `s` meets the zone's outline, or its start when
// that lies in the solid of a FILL or HOLE zone. False for a zone of
// another style.
bool MeetZone(const TZone& zone, const Segment& s, ZoneHit& hit);

// Whether (x, y) lies in the zone's solid: inside a FILL zone, outside a
// HOLE zone; never for the other styles.
bool ZoneHolds(const TZone& zone, float x, float y);

// The unit normal that faces a segment head on (its direction reversed), or
// (0, 0) for a segment of no length.
void FacingBack(const Segment& s, double& nx, double& ny);

}  // namespace kinetra::query
