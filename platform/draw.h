#pragma once
/// @file
/// The 2D drawing layer: one current drawing state and the primitives that
/// use it; text is in platform/text.h (kinetra_sdl). Every primitive is
/// turned and scaled about its drawing position, then shifted by the origin.
/// Coordinates are pixels of the logical screen.

#include <string>
#include <vector>

class TImage;

namespace platform {

/// How a primitive combines with the screen (DrawState::blend).
enum BlendMode {
    BLEND_MASK = 1,   ///< drawn only where source alpha >= 0.5, no blending
    BLEND_SOLID = 2,  ///< opaque
    BLEND_ALPHA = 3,  ///< source * alpha + destination * (1 - alpha)
    BLEND_LIGHT = 4,  ///< source * alpha + destination
    BLEND_SHADE = 5,  ///< source * destination
};

/// The drawing state every primitive reads. There is one, CurrentDrawState();
/// the Set functions below change it.
struct DrawState {
    ///@{
    /// The drawing colour, clamped to 0..255 when used.
    int red = 255, green = 255, blue = 255;
    ///@}
    float alpha = 1.0f;                     ///< clamped to 0..1 when set
    int blend = BLEND_MASK;                 ///< a BlendMode
    float rotation = 0.0f;                  ///< degrees, clockwise on the screen
    ///@{
    /// Scale factors along the primitive's own x and y; a negative one mirrors.
    float scaleX = 1.0f, scaleY = 1.0f;
    ///@}
    ///@{
    /// Added to every drawing position, in pixels.
    float originX = 0.0f, originY = 0.0f;
    ///@}
    ///@{
    /// The colour Cls clears to, clamped to 0..255 when used.
    int clsRed = 0, clsGreen = 0, clsBlue = 0;
    ///@}
};

/// Puts every item back to the defaults of a newly opened display.
void ResetDrawState();
/// The current drawing state, for reading.
const DrawState& CurrentDrawState();

///@{
/// Set and get the items of the current drawing state (DrawState): colour,
/// alpha, blend mode (a BlendMode), rotation in degrees, scale, origin and
/// clear colour. Values are stored as given, except that SetAlpha clamps to
/// 0..1 and makes a NaN 1.
void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
void SetAlpha(float alpha);
float GetAlpha();
void SetBlend(int mode);
int GetBlend();
void SetRotation(float degrees);
float GetRotation();
void SetScale(float x, float y);
void GetScale(float& x, float& y);
void SetOrigin(float x, float y);
void GetOrigin(float& x, float& y);
void SetClsColor(int r, int g, int b);
void GetClsColor(int& r, int& g, int& b);
///@}

/// Clears the screen to the clear colour.
void Cls();
/// Filled rectangle with its top-left corner at (x, y).
void DrawRect(float x, float y, float w, float h);
/// Line between two points; without lastPixel the end point is left out.
void DrawLine(float x1, float y1, float x2, float y2, bool lastPixel = true);
/// Filled oval inside the box (x, y, w, h).
void DrawOval(float x, float y, float w, float h);
/// Filled polygon from x, y pairs (concave ones too), placed at the origin.
void DrawPoly(const std::vector<float>& xy);
/// An image frame with its handle at (x, y); images have frame 0 only, and
/// other frames draw nothing.
void DrawImage(const TImage& image, float x, float y, int frame = 0);

}  // namespace platform
