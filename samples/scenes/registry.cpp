/*
 * Maps scene names to builder functions and carries out the change from one scene to the next.
 * StartScene tears the old scene down, lets the chosen builder fill the emptied Scene, then aims
 * the camera using the rectangle the builder left there. That order matters because builders set
 * only the fields they need and rely on defaults for the rest.
 */
#include "samples/scenes/scene.h"

#include <algorithm>

#include "physics/advbody.h"
#include "physics/body.h"
#include "physics/colevent.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/display.h"

namespace samples {

const std::vector<SceneEntry>& SceneRegistry() {
    static const std::vector<SceneEntry> scenes = {
        {"pile", "Crate pile", BuildCratePileScene},
        {"rope", "Rope and chain bridge", BuildRopeBridgeScene},
        {"blob", "Soft blobs", BuildSoftBlobScene},
        {"tower", "Tower of boxes", BuildTowerScene},
        {"zones", "Zone styles", BuildZoneStylesScene},
        {"cloth", "Cloth", BuildClothScene},
        {"buggy", "Buggy on the game's level", BuildBuggyScene},
        {"bodies", "Advanced bodies and rigs", BuildAdvancedBodiesScene},
        {"events", "Contact events", BuildContactEventsScene},
        {"rays", "Ray casts", BuildRayCastScene},
    };
    return scenes;
}

int SceneIndexOf(const std::string& name) {
    const auto& registry = SceneRegistry();
    // The match is exact, including case.
    for (size_t k = 0; k < registry.size(); ++k)
        if (name == registry[k].name) return static_cast<int>(k);
    return -1;
}

// The smaller ratio wins so that both sides fit. On a 1280 by 720 screen a 1680 by 945 view has
// 640 rows left: 0.76 across, 0.68 down, so 0.68. A screen or view without area gives 1, which
// also keeps callers from dividing by zero.
float FitZoom(const Scene& scene) {
    const float w = static_cast<float>(platform::GraphicsWidth());
    const float h = static_cast<float>(platform::GraphicsHeight()) - CAPTION_ROOM;
    if (w <= 0 || h <= 0 || scene.viewWidth <= 0 || scene.viewHeight <= 0) return 1.0f;
    return std::min(w / scene.viewWidth, h / scene.viewHeight);
}

void EndScene(Scene& scene) {
    // Runs before anything is released, as the hook may still need the world and the scene's
    // objects.
    if (scene.end) scene.end();
    for (auto& body : scene.advBodies) body->DeActivate();
    for (auto& zone : scene.zones) zone->Free();
    for (auto& mass : scene.masses)
        if (mass->IsActive()) mass->SubRef();
    // Drops the references and callbacks before the world goes, and resets overlays and view so
    // nothing leaks into the next scene.
    scene = Scene{};
    TPhysics::Free();
    TColEvent::Flush();
}

void StartScene(const SceneEntry& entry, const SceneOptions& options, Scene& scene) {
    EndScene(scene);
    entry.build(scene, options);
    ShowStartView(scene);
}

// The zoom comes first because the caption offset is in pixels and must be divided by it. At zoom
// 0.5, half of the 80 pixels is 80 world units: the view centre moves down by that much and the
// scene appears 40 pixels higher.
void ShowStartView(const Scene& scene) {
    const float zoom = FitZoom(scene);
    TPhysics::SetDrawZoom(zoom);
    // The caption takes the bottom of the screen: the scene sits above it.
    TPhysics::SetDrawCoords(scene.viewX, scene.viewY + CAPTION_ROOM * 0.5f / zoom);
}

}  // namespace samples
