// The drawing primitives. Flat shapes become triangles placed by the current
// rotation, scale and origin; images (and text) are placed as rotated,
// scaled rectangles. Both use the current colour, alpha and blend mode, and
// go to the open screen (platform/screen.h).

#include "platform/draw.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/mathx.h"
#include "platform/screen.h"
#include "platform/triangulate.h"

namespace platform {

namespace {

// Shape-local point to screen: turned and scaled about the drawing position,
// then shifted by the origin.
struct Placement {
    float ix, iy, jx, jy, x, y;

    Placement(float px, float py) {
        const DrawState& s = CurrentDrawState();
        float c = static_cast<float>(Cos(s.rotation)), sn = static_cast<float>(Sin(s.rotation));
        ix = c * s.scaleX;
        iy = -sn * s.scaleY;
        jx = sn * s.scaleX;
        jy = c * s.scaleY;
        x = px + s.originX;
        y = py + s.originY;
    }
    ScreenPoint Apply(float lx, float ly) const { return {x + lx * ix + ly * iy, y + lx * jx + ly * jy}; }
};

// Mask blending keeps a pixel when its source alpha (texture alpha times the
// drawing alpha) reaches one half; for flat shapes that is all or nothing.
bool MaskedOut() {
    const DrawState& s = CurrentDrawState();
    return s.blend == BLEND_MASK && s.alpha < 0.5f;
}

std::vector<ScreenPoint> points;  // reused between calls
std::vector<int> indices;

// Draws the triangles of points / indices in the current colour and blend.
void FillShape() {
    Screen* screen = CurrentScreen();
    if (!screen || indices.empty()) return;
    screen->FillTriangles(points, indices, DrawingColor(false), PixelBlendOf(CurrentDrawState().blend));
}

}  // namespace

ScreenColor DrawingColor(bool opaque) {
    const DrawState& s = CurrentDrawState();
    auto channel = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    uint8_t a = opaque ? 255 : static_cast<uint8_t>(std::lround(s.alpha * 255.0f));
    return {channel(s.red), channel(s.green), channel(s.blue), a};
}

PixelBlend PixelBlendOf(int mode) {
    switch (mode) {
        case BLEND_ALPHA: return PixelBlend::ALPHA;
        case BLEND_LIGHT: return PixelBlend::ADD;
        case BLEND_SHADE: return PixelBlend::MULTIPLY;
        default: return PixelBlend::COPY;  // mask and solid write the source
    }
}

void PlacePicture(const TImage& picture, float x, float y, float hx, float hy, int maskThreshold, PixelBlend blend,
                  ScreenColor tint, bool linear) {
    Screen* screen = CurrentScreen();
    if (!screen) return;
    const DrawState& s = CurrentDrawState();
    const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    float sx = s.scaleX, sy = s.scaleY;
    if (sx == 0 || sy == 0) return;
    // With a negative scale the mirrored picture starts at the far edge.
    float left = sx > 0 ? -hx * sx : (w - hx) * sx;
    float top = sy > 0 ? -hy * sy : (h - hy) * sy;
    float px = x + s.originX, py = y + s.originY;
    PicturePlace place{px + left, py + top, w * std::fabs(sx), h * std::fabs(sy), s.rotation, -left, -top,
                       sx < 0, sy < 0};
    // A picture turned by no number (a NaN or an infinity, as a rig on
    // masses gone wrong gives), larger than any screen or placed beyond any,
    // is not drawn: renderers work in ints and turn through a surface of the
    // destination's size.
    constexpr float MOST = 32768.0f;
    if (!std::isfinite(s.rotation)) return;
    if (!(std::fabs(place.x) <= 16 * MOST && std::fabs(place.y) <= 16 * MOST && place.w <= MOST && place.h <= MOST))
        return;
    screen->DrawPicture(picture, maskThreshold, place, tint, blend, linear);
}

void Cls() {
    Screen* screen = CurrentScreen();
    if (!screen) return;
    const DrawState& s = CurrentDrawState();
    auto channel = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    screen->Clear({channel(s.clsRed), channel(s.clsGreen), channel(s.clsBlue), 255});
}

void DrawRect(float x, float y, float w, float h) {
    if (!CurrentScreen() || MaskedOut()) return;
    Placement at(x, y);
    points.assign({at.Apply(0, 0), at.Apply(w, 0), at.Apply(w, h), at.Apply(0, h)});
    indices.assign({0, 1, 2, 0, 2, 3});
    FillShape();
}

void DrawLine(float x1, float y1, float x2, float y2, bool lastPixel) {
    if (!CurrentScreen() || MaskedOut()) return;
    // A one-pixel-wide band through the pixel centres of both ends; the end
    // pixel is covered only when asked for.
    Placement at(x1, y1);
    ScreenPoint a = at.Apply(0, 0), b = at.Apply(x2 - x1, y2 - y1);
    a.x += 0.5f; a.y += 0.5f; b.x += 0.5f; b.y += 0.5f;
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    float ux = 1, uy = 0;
    if (len > 0) {
        ux = dx / len;
        uy = dy / len;
    }
    float nx = -uy * 0.5f, ny = ux * 0.5f;
    float ahead = lastPixel ? 0.5f : -0.5f;
    ScreenPoint s{a.x - ux * 0.5f, a.y - uy * 0.5f};
    ScreenPoint e{b.x + ux * ahead, b.y + uy * ahead};
    points.assign({{s.x + nx, s.y + ny}, {e.x + nx, e.y + ny}, {e.x - nx, e.y - ny}, {s.x - nx, s.y - ny}});
    indices.assign({0, 1, 2, 0, 2, 3});
    FillShape();
}

void DrawOval(float x, float y, float w, float h) {
    if (!CurrentScreen() || MaskedOut()) return;
    const DrawState& st = CurrentDrawState();
    Placement at(x, y);
    float rx = w * 0.5f, ry = h * 0.5f;
    float screenRadius = std::max(std::fabs(rx * st.scaleX), std::fabs(ry * st.scaleY));
    // An infinite or NaN size (a mass or a view gone wild) takes the most
    // segments rather than a cast out of the int range.
    const float wanted = screenRadius * 1.5f;
    int segments = !(wanted < 120.0f) ? 128 : std::max(static_cast<int>(wanted) + 8, 12);
    points.clear();
    indices.clear();
    points.push_back(at.Apply(rx, ry));
    for (int i = 0; i < segments; ++i) {
        double a = 360.0 * i / segments;
        points.push_back(at.Apply(rx + rx * static_cast<float>(Cos(a)), ry + ry * static_cast<float>(Sin(a))));
        indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % segments});
    }
    FillShape();
}

void DrawPoly(const std::vector<float>& xy) {
    if (!CurrentScreen() || MaskedOut() || xy.size() < 6) return;
    Placement at(0, 0);
    points.clear();
    for (size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back(at.Apply(xy[i], xy[i + 1]));
    std::vector<uint32_t> tris = Triangulate(xy);
    indices.assign(tris.begin(), tris.end());
    FillShape();
}

void DrawImage(const TImage& image, float x, float y, int frame) {
    if (!CurrentScreen() || frame != 0) return;
    const DrawState& s = CurrentDrawState();
    if (s.blend == BLEND_MASK) {
        if (s.alpha < 0.5f) return;
        // Keep pixels whose alpha times the drawing alpha reaches one half:
        // their alpha is cut to 0 or 1 at that threshold, and they stay
        // sharp, as filtering would bring back partial alpha.
        int threshold = static_cast<int>(std::ceil(127.5f / s.alpha));
        PlacePicture(image, x, y, image.handle_x, image.handle_y, threshold, PixelBlend::ALPHA, DrawingColor(true),
                     false);
        return;
    }
    PlacePicture(image, x, y, image.handle_x, image.handle_y, -1, PixelBlendOf(s.blend), DrawingColor(false),
                 (image.flags & IMAGE_FILTERED) != 0);
}

}  // namespace platform
