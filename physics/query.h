#pragma once
/// @file
/// TRayHit: what a ray cast of the world (TPhysics::RayCast) reports about
/// one thing the segment meets.

#include "platform/object.h"

/// One hit of a ray cast.
struct TRayHit {
    ObjectPtr object;              ///< the mass or zone met
    ///@{
    /// The point met, world units.
    float x = 0, y = 0;
    ///@}
    ///@{
    /// The unit normal there, facing the segment: from the circle's centre,
    /// or across the edge; the segment's direction reversed for a segment
    /// that starts inside what it meets or runs along an edge; (0, 0) for a
    /// segment of no length that starts inside.
    float normalX = 0, normalY = 0;
    ///@}
    float fraction = 0;            ///< where along the segment, 0 at its start and 1 at its end
};
