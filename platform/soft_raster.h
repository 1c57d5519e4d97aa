#pragma once
// Internal to the platform layer: fills triangles straight into a memory
// screen. SDL's software renderer blends all geometry as alpha blending
// whatever mode is set, so the display-free backend fills flat shapes itself.

#include <SDL.h>

#include <vector>

namespace platform {

// Fills the indexed triangles with one colour (alpha 0..255) and one SDL
// blend mode, covering each pixel whose centre is inside (top-left rule, so
// triangles sharing an edge never cover a pixel twice).
void FillTriangles(SDL_Surface* screen, const std::vector<SDL_FPoint>& points, const std::vector<int>& indices,
                   SDL_Color color, SDL_BlendMode blend);

}  // namespace platform
