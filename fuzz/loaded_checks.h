#pragma once
// What must hold after every use of a loaded zone or body, for the fuzzers
// and for the tests that replay their inputs: every number of every listed
// mass and of the zone is finite, and the zone's tree and images stay
// within their budgets (so that a small file costs little). Each check
// gives what it found wrong, or "" when nothing.

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "physics/advbody.h"
#include "physics/file_fields.h"
#include "physics/mass.h"
#include "physics/quadtree.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/image.h"

inline bool AllFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

inline bool AllFinite(const std::vector<float>& values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

inline std::string ImageProblem(const ImagePtr& image) {
    if (!image) return "";
    if (static_cast<int64_t>(image->width) * image->height > platform::MAX_IMAGE_PIXELS)
        return "an image beyond the pixel limit";
    if (!AllFinite({image->handle_x, image->handle_y})) return "an image handle that is not finite";
    return "";
}

inline std::string ZoneProblem(const TZone& z) {
    if (!AllFinite(z.origArea) || !AllFinite(z.area)) return "zone vertices that are not finite";
    if (!AllFinite({z.friction, z.offsetX, z.offsetY, z.angle, z.scaleX, z.scaleY, z.red, z.green, z.blue,
                    z.alpha, z.imgScaleX, z.imgScaleY}))
        return "zone fields that are not finite";
    if (z.quadTree && z.quadTree->NodeCount() > TQuadTree::MAX_NODES) return "a tree beyond the node budget";
    return ImageProblem(z.image);
}

// Every mass in the world's list.
inline std::string MassesProblem() {
    if (!TPhysics::massList) return "";
    for (const std::shared_ptr<TMass>& m : TPhysics::massList->ToArray())
        if (!AllFinite({m->posX, m->posY, m->oldPosX, m->oldPosY}))
            return "a mass whose position is not finite";
    return "";
}

// Whether a loader takes back what Save writes: every float within
// +-MAX_FILE_NUMBER, and for a body every stiffness within 0..MAX_STIFFNESS
// (file_fields.h). A loaded object can leave that range only by what is done
// with it (a scale, a second's worth of steps).
inline bool Loadable(std::initializer_list<float> values) {
    for (float v : values)
        if (!kinetra::detail::InFileRange(v)) return false;
    return true;
}

inline bool ZoneLoadable(const TZone& z) {
    for (float v : z.origArea)
        if (!kinetra::detail::InFileRange(v)) return false;
    return Loadable({z.friction, z.offsetX, z.offsetY, z.angle, z.scaleX, z.scaleY, z.red, z.green, z.blue, z.alpha,
                     z.imgScaleX, z.imgScaleY}) &&
           (!z.image || Loadable({z.image->handle_x, z.image->handle_y}));
}

inline bool BodyLoadable(const TAdvBody& b) {
    for (int i = 0; i <= b.MassMaxIndex(); ++i)
        if (b.MassExists(i) && !Loadable({b.MassGetX(i), b.MassGetY(i), b.MassGetMass(i), b.MassGetRadius(i),
                                          b.MassGetFriction(i), b.MassGetVX(i), b.MassGetVY(i)}))
            return false;
    for (int i = 0; i <= b.ConMaxIndex(); ++i) {
        if (!b.ConExists(i)) continue;
        const float k = b.ConGetStiffness(i);
        if (!Loadable({b.ConGetRestLength(i)}) || !(k >= 0.0f && k <= kinetra::detail::MAX_STIFFNESS)) return false;
    }
    for (int i = 0; i <= b.ImageMaxIndex(); ++i)
        if (const ImagePtr image = b.ImageGet(i); image && !Loadable({image->handle_x, image->handle_y})) return false;
    for (int i = 0; i <= b.RigMaxIndex(); ++i) {
        if (!b.RigExists(i)) continue;
        float sx, sy;
        b.RigGetScale(i, sx, sy);
        if (!Loadable({b.RigGetAngle(i), sx, sy, b.RigGetAlpha(i)})) return false;
    }
    return true;
}
