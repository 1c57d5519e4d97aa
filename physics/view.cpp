// The world's view: a camera centre, zoom and rotation kept as a 2 x 2 matrix
// and an offset from world coordinates to screen pixels, and the drawing
// operations that go through it.

#include "physics/world.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/mathx.h"

namespace {

float ToScreenX(const TPhysics& w, float x, float y) {
    return w.drawOffsetX + x * w.drawIX + y * w.drawIY;
}

float ToScreenY(const TPhysics& w, float x, float y) {
    return w.drawOffsetY + x * w.drawJX + y * w.drawJY;
}

// The matrix is a rotation times the zoom, so its inverse is its transpose
// over the zoom squared.
float ToSimX(const TPhysics& w, float sx, float sy) {
    const float s = w.drawScale;
    return ((sx - w.drawOffsetX) * w.drawIX + (sy - w.drawOffsetY) * (-w.drawIY)) / (s * s);
}

float ToSimY(const TPhysics& w, float sx, float sy) {
    const float s = w.drawScale;
    return ((sx - w.drawOffsetX) * (-w.drawJX) + (sy - w.drawOffsetY) * w.drawJY) / (s * s);
}

}  // namespace

int TPhysics::SetDrawCoords(float x, float y) {
    if (TPhysics* w = currentWorld.get()) {
        w->centerX = x;
        w->centerY = y;
        UpdateTransform();
    }
    return 0;
}

int TPhysics::SetDrawZoom(float z) {
    if (TPhysics* w = currentWorld.get()) {
        w->drawScale = z;
        UpdateTransform();
    }
    return 0;
}

int TPhysics::SetDrawRotation(float deg) {
    if (TPhysics* w = currentWorld.get()) {
        w->drawRot = deg;
        UpdateTransform();
    }
    return 0;
}

int TPhysics::UpdateTransform() {
    TPhysics* w = currentWorld.get();
    if (!w) return 0;
    const double s = w->drawScale;
    const double r = w->drawRot;
    w->drawIX = static_cast<float>(platform::Cos(r) * s);
    w->drawIY = static_cast<float>(-platform::Sin(r) * s);
    w->drawJX = static_cast<float>(platform::Sin(r) * s);
    w->drawJY = static_cast<float>(platform::Cos(r) * s);
    // The graphics mode is read on every call: a new mode shows here.
    const float halfW = static_cast<float>(platform::GraphicsWidth()) * 0.5f;
    const float halfH = static_cast<float>(platform::GraphicsHeight()) * 0.5f;
    w->drawOffsetX = -w->centerX * w->drawIX - w->centerY * w->drawIY + halfW;
    w->drawOffsetY = -w->centerX * w->drawJX - w->centerY * w->drawJY + halfH;
    return 0;
}

float TPhysics::MouseX() {
    const TPhysics* w = currentWorld.get();
    if (!w) return 0.0f;
    return ToSimX(*w, static_cast<float>(platform::MouseX()), static_cast<float>(platform::MouseY()));
}

float TPhysics::MouseY() {
    const TPhysics* w = currentWorld.get();
    if (!w) return 0.0f;
    return ToSimY(*w, static_cast<float>(platform::MouseX()), static_cast<float>(platform::MouseY()));
}

float TPhysics::SimX(float sx, float sy) {
    const TPhysics* w = currentWorld.get();
    return w ? ToSimX(*w, sx, sy) : 0.0f;
}

float TPhysics::SimY(float sx, float sy) {
    const TPhysics* w = currentWorld.get();
    return w ? ToSimY(*w, sx, sy) : 0.0f;
}

float TPhysics::ScreenX(float x, float y) {
    const TPhysics* w = currentWorld.get();
    return w ? ToScreenX(*w, x, y) : 0.0f;
}

float TPhysics::ScreenY(float x, float y) {
    const TPhysics* w = currentWorld.get();
    return w ? ToScreenY(*w, x, y) : 0.0f;
}

int TPhysics::DrawImage(const std::shared_ptr<TImage>& image, float x, float y, int frame) {
    const TPhysics* w = currentWorld.get();
    if (!w || !image) return 0;
    float sx0, sy0;
    platform::GetScale(sx0, sy0);
    const float r0 = platform::GetRotation();
    // The caller's scale multiplies the zoom: images keep their own scale.
    platform::SetScale(w->drawScale * sx0, w->drawScale * sy0);
    platform::SetRotation(r0 + w->drawRot);
    platform::DrawImage(*image, ToScreenX(*w, x, y), ToScreenY(*w, x, y), frame);
    platform::SetScale(sx0, sy0);
    platform::SetRotation(r0);
    return 0;
}

int TPhysics::DrawPoly(const std::vector<float>& xy, float x, float y) {
    const TPhysics* w = currentWorld.get();
    if (!w) return 0;
    // The zoom replaces the caller's scale here: vertices are world units.
    float sx0, sy0;
    platform::GetScale(sx0, sy0);
    platform::SetScale(w->drawScale, w->drawScale);
    float ox0, oy0;
    platform::GetOrigin(ox0, oy0);
    platform::SetOrigin(ToScreenX(*w, x, y) + ox0, ToScreenY(*w, x, y) + oy0);
    const float r0 = platform::GetRotation();
    platform::SetRotation(w->drawRot + r0);
    platform::DrawPoly(xy);
    platform::SetOrigin(ox0, oy0);
    platform::SetRotation(r0);
    platform::SetScale(sx0, sy0);
    return 0;
}

int TPhysics::DrawLine(float x1, float y1, float x2, float y2) {
    const TPhysics* w = currentWorld.get();
    if (!w) return 0;
    platform::DrawLine(ToScreenX(*w, x1, y1), ToScreenY(*w, x1, y1), ToScreenX(*w, x2, y2),
                       ToScreenY(*w, x2, y2), true);
    return 0;
}

namespace {
// Ovals and rectangles: the corner goes through the view, the size is zoomed
// and the shape turns with the view; the caller's scale is left alone.
int DrawBox(void (*draw)(float, float, float, float), float x, float y, float w, float h) {
    const TPhysics* world = TPhysics::currentWorld.get();
    if (!world) return 0;
    const float r0 = platform::GetRotation();
    platform::SetRotation(world->drawRot + r0);
    draw(ToScreenX(*world, x, y), ToScreenY(*world, x, y), w * world->drawScale, h * world->drawScale);
    platform::SetRotation(r0);
    return 0;
}
}  // namespace

int TPhysics::DrawOval(float x, float y, float w, float h) { return DrawBox(platform::DrawOval, x, y, w, h); }

int TPhysics::DrawRect(float x, float y, float w, float h) { return DrawBox(platform::DrawRect, x, y, w, h); }
