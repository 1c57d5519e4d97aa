/*
 * Paints the current world from back to front, reading the lists that TPhysics and TColEvent hold.
 * DrawScene fixes the order: zones and their quadtrees lie lowest, then grid cells, constraints,
 * masses, bodies and the scene's own drawing, with contacts and index labels on top. Colour, alpha
 * and blend mode are shared drawing state, so the helpers that change alpha or blend put them
 * back, and white is set again before pictures are drawn.
 */
#include "samples/world_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "physics/advbody.h"
#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/draw.h"
#include "platform/text.h"

namespace samples {

namespace {

// Labels beyond this many would cost more than the frame.
constexpr int MAX_INDEX_LABELS = 1500;

void DrawGridCells() {
    TPhysics& world = *TPhysics::currentWorld;
    // The ratios are divided by below, so zero or negative ones end the overlay here.
    if (!world.gridon || world.ratiox <= 0 || world.ratioy <= 0) return;
    const int n = std::clamp(world.gridsize, 1, TPhysics::MAX_GRID);
    // The ratios are cells per world unit, so their inverse is the cell size: a ratio of 0.02
    // gives cells 50 units wide, drawn 48 wide to leave a gap between neighbours.
    const float w = 1.0f / world.ratiox, h = 1.0f / world.ratioy;
    platform::SetBlend(platform::BLEND_ALPHA);
    platform::SetAlpha(0.25f);
    platform::SetColor(80, 160, 255);
    for (int gx = 0; gx < n; ++gx)
        for (int gy = 0; gy < n; ++gy)
            if (!world.shiftgrid[gx][gy].IsEmpty()) TPhysics::DrawRect(gx * w + 1, gy * h + 1, w - 2, h - 2);
    platform::SetAlpha(1.0f);
    platform::SetBlend(platform::BLEND_MASK);
}

void DrawConstraints() {
    for (TConstraint* c = TPhysics::constraintList->First(); c; c = TConstraintList::Next(*c)) {
        // Green at rest, turning red as it stretches or squeezes by 10%.
        const float strain = std::min(1.0f, std::fabs(c->GetStress() - 1.0f) * 10.0f);
        // A stress of 1.05 gives strain 0.5 and the colour (187, 130, 90); from 10% either way the
        // strain stays at 1, which keeps the colour in range.
        platform::SetColor(static_cast<int>(120 + 135 * strain), static_cast<int>(200 - 140 * strain), 90);
        c->Draw();
    }
}

void DrawMasses(const TMass* dragged) {
    for (TMass* m = TPhysics::massList->First(); m; m = TMassList::Next(*m)) {
        // Tested before frozen, so a frozen mass turns white while it is dragged.
        if (m == dragged) platform::SetColor(255, 255, 255);
        else if (m->frozen) platform::SetColor(230, 70, 70);
        else platform::SetColor(190, 200, 220);
        m->Draw();
    }
}

void DrawContacts() {
    // The floor keeps the division by scale below away from zero.
    const float scale = std::max(TPhysics::currentWorld->drawScale, 0.01f);
    platform::SetBlend(platform::BLEND_ALPHA);
    platform::SetAlpha(0.8f);
    for (const auto& event : TColEvent::eventQueue) {
        switch (event->id) {
            case TColEvent::MASS_MASS: platform::SetColor(255, 230, 60); break;
            case TColEvent::MASS_ZONE: platform::SetColor(60, 230, 255); break;
            case TColEvent::MASS_BOUNDS: platform::SetColor(255, 80, 230); break;
            default: platform::SetColor(255, 255, 255); break;
        }
        // Screen pixels: 3 for a graze, growing with the root of the force.
        const float force = std::isfinite(event->force) ? std::fabs(event->force) : 0.0f;
        // Dividing by the scale turns pixels into world units, so marks keep their screen size at
        // any zoom. A force of 4 gives 3 + 4 * 2 = 11 pixels, or 5.5 units at scale 2; a force
        // that is not finite counts as 0.
        const float r = std::min(3.0f + 4.0f * std::sqrt(force), 40.0f) / scale;
        TPhysics::DrawOval(event->x - r, event->y - r, 2 * r, 2 * r);
    }
    platform::SetAlpha(1.0f);
    platform::SetBlend(platform::BLEND_MASK);
}

void DrawMassIndices() {
    platform::SetColor(255, 255, 160);
    int k = 0;
    for (TMass* m = TPhysics::massList->First(); m && k < MAX_INDEX_LABELS; m = TMassList::Next(*m), ++k) {
        // A mass with a negative index is labelled with its place in the list instead.
        const int label = m->index >= 0 ? m->index : k;
        // The offset is added after the conversion to screen coordinates, so it does not grow with
        // the zoom.
        platform::DrawText(std::to_string(label), TPhysics::ScreenX(m->posX, m->posY) + 3,
                           TPhysics::ScreenY(m->posX, m->posY) - 14);
    }
}

}  // namespace

void DrawSelection(float x1, float y1, float x2, float y2) {
    if (!TPhysics::currentWorld) return;
    platform::SetColor(255, 200, 60);
    for (const auto& m : TPhysics::QueryBox(x1, y1, x2, y2)) m->Draw();
    TPhysics::DrawLine(x1, y1, x2, y1);
    TPhysics::DrawLine(x2, y1, x2, y2);
    TPhysics::DrawLine(x2, y2, x1, y2);
    TPhysics::DrawLine(x1, y2, x1, y1);
    platform::SetColor(255, 255, 255);
}

void DrawScene(const Scene& scene, const OverlaySet& overlays, const TMass* dragged) {
    // The grid and contact helpers use currentWorld without a test of their own and rely on this
    // return.
    if (!TPhysics::currentWorld) return;
    platform::SetColor(255, 255, 255);
    for (TZone* z = TPhysics::zoneList->First(); z; z = TZoneList::Next(*z)) z->Draw();
    if (overlays.quadtrees) {
        platform::SetColor(255, 170, 60);
        for (TZone* z = TPhysics::zoneList->First(); z; z = TZoneList::Next(*z)) z->DrawQuadTree(0);
    }
    if (overlays.gridCells) DrawGridCells();
    if (overlays.constraints) DrawConstraints();
    DrawMasses(dragged);
    // Without this the colour of the last mass would carry over into the bodies and the scene's
    // own drawing.
    platform::SetColor(255, 255, 255);
    for (const auto& body : scene.advBodies) body->Draw();
    if (scene.drawExtra) scene.drawExtra();
    if (overlays.contacts) DrawContacts();
    if (overlays.massIndices) DrawMassIndices();
    platform::SetColor(255, 255, 255);
}

}  // namespace samples
