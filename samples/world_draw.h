#pragma once
// Draws a scene through the world's view, with the overlays switched on.

#include "samples/scenes/scene.h"

namespace samples {

// Zones, constraints, masses (frozen ones red, the dragged one white),
// rigs, the scene's own drawing, then the overlays.
void DrawScene(const Scene& scene, const OverlaySet& overlays, const TMass* dragged);
// The box with corners (x1, y1) and (x2, y2), world units, and the masses
// whose circles meet it, lit up.
void DrawSelection(float x1, float y1, float x2, float y2);

}  // namespace samples
