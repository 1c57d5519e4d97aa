#pragma once
// Draws a scene through the world's view, with the overlays switched on.

#include "samples/scenes/scene.h"

namespace samples {

// Zones, constraints, masses (frozen ones red, the dragged one white),
// rigs, the scene's own drawing, then the overlays.
void DrawScene(const Scene& scene, const OverlaySet& overlays, const TMass* dragged);

}  // namespace samples
