#pragma once
// Internal to the platform layer: drawing straight into pixels held in
// memory, for the memory display and for SDL's software screen (whose
// renderer blends all geometry as alpha blending whatever mode is set).

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace platform {

// Rows of 0xAARRGGBB pixels, `pitch` pixels apart.
struct PixelView {
    uint32_t* pixels;
    int width, height, pitch;
};

// Fills the indexed triangles, covering each pixel whose centre is inside
// (top-left rule, so triangles sharing an edge never cover a pixel twice).
void FillTriangles(PixelView screen, const std::vector<ScreenPoint>& points, const std::vector<int>& indices,
                   ScreenColor color, PixelBlend blend);

// Draws a placed picture: every pixel whose centre falls in the turned
// rectangle takes the picture's pixel there, tinted and blended. Pictures
// are not filtered when scaled (the nearest pixel is taken), as with SDL's
// software renderer: it costs a fraction, and pictures stay exact.
void DrawPicture(PixelView screen, const TImage& picture, int maskThreshold, const PicturePlace& place,
                 ScreenColor tint, PixelBlend blend);

}  // namespace platform
