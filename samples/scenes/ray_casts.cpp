// The world's queries at work: a ray from a fixed eye to the pointer with
// every hit and its normal, among zones of each style and resting balls.
// Dragging a box with the left button from empty space highlights the
// masses under it (the program's box query, in every scene).

#include <algorithm>
#include <vector>

#include "physics/world.h"
#include "physics/zone.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "samples/scenes/builders.h"

namespace samples {

namespace {

constexpr float EYE_X = 120, EYE_Y = 140;
constexpr float NORMAL_PIXELS = 36;  // drawn length of a hit's normal

// Where the ray goes: the pointer, or a point among the zones until the
// pointer has been on the screen (a display-free run has none).
void RayTarget(float& x, float& y) {
    if (platform::MouseX() == 0 && platform::MouseY() == 0) {
        x = 760;
        y = 980;
        return;
    }
    x = TPhysics::MouseX();
    y = TPhysics::MouseY();
}

void DrawRayToPointer() {
    float px, py;
    RayTarget(px, py);
    const std::vector<TRayHit> hits = TPhysics::RayCastAll(EYE_X, EYE_Y, px, py, 0);
    const float toWorld = 1.0f / std::max(TPhysics::currentWorld->drawScale, 0.01f);
    // Bright up to the first hit, dim beyond it.
    const float stopX = hits.empty() ? px : hits[0].x, stopY = hits.empty() ? py : hits[0].y;
    platform::SetColor(255, 240, 120);
    TPhysics::DrawLine(EYE_X, EYE_Y, stopX, stopY);
    platform::SetColor(110, 105, 70);
    TPhysics::DrawLine(stopX, stopY, px, py);
    const float r = 4 * toWorld;
    for (size_t k = 0; k < hits.size(); ++k) {
        const TRayHit& h = hits[k];
        if (k == 0) platform::SetColor(255, 90, 60);
        else platform::SetColor(200, 140, 90);
        TPhysics::DrawOval(h.x - r, h.y - r, 2 * r, 2 * r);
        platform::SetColor(90, 230, 255);
        const float reach = NORMAL_PIXELS * toWorld;
        TPhysics::DrawLine(h.x, h.y, h.x + h.normalX * reach, h.y + h.normalY * reach);
    }
    platform::SetColor(255, 255, 255);
    TPhysics::DrawOval(EYE_X - 2 * r, EYE_Y - 2 * r, 4 * r, 4 * r);
}

}  // namespace

void BuildRayCastScene(Scene& scene, const SceneOptions&) {
    MakeWorld(scene, 0, 0, 1600, 1000);
    TPhysics::UseShiftedGrid(1);
    TPhysics::SetGridSize(32);
    AddSolidBox(scene, -20, 940, 1620, 1020);
    AddZone(scene, {380, 520, 520, 600, 660, 520, 820, 640}, TZone::LINE, 240, 140, 90);
    AddZone(scene, {900, 300, 1100, 260, 1180, 420, 1000, 520, 880, 440}, TZone::LOOP, 110, 220, 120);
    AddZone(scene, {1250, 940, 1400, 700, 1550, 940}, TZone::FILL, 120, 150, 240);
    AddZone(scene, {400, 200, 560, 200, 560, 260, 400, 260}, TZone::FILL, 120, 150, 240);
    for (int k = 0; k < 48; ++k) {
        const float radius = 10.0f + static_cast<float>((k * 7) % 4) * 5.0f;
        AddBall(scene, 250.0f + (k % 16) * 70.0f, 650.0f + (k / 16) * 60.0f, radius);
    }
    for (int k = 0; k < 6; ++k) AddBox(scene, 300.0f + k * 150.0f, 850.0f, 40.0f, 6.0f);
    scene.drawExtra = DrawRayToPointer;
    scene.caption = "A ray from the white eye to the pointer, every hit with its normal, the first in red. "
                    "Drag a box from empty space to light up the masses under it.";
}

}  // namespace samples
