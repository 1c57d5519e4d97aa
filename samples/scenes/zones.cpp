// One zone of each style, with their quadtrees drawn, and balls raining
// onto them.

#include <cmath>

#include "physics/world.h"
#include "physics/zone.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "samples/scenes/builders.h"

namespace samples {

namespace {

// A closed polygon of n corners round (cx, cy), every other one pulled in
// by `inner` (1 gives a regular polygon, less a star).
std::vector<float> Polygon(float cx, float cy, float radius, int n, float inner = 1.0f) {
    std::vector<float> xy;
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / n - 1.5707963f;
        const float r = (k % 2) ? radius * inner : radius;
        xy.insert(xy.end(), {cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return xy;
}

void Label(const char* text, float x, float y) {
    platform::DrawText(text, TPhysics::ScreenX(x, y), TPhysics::ScreenY(x, y));
}

}  // namespace

void BuildZoneStylesScene(Scene& scene, const SceneOptions&) {
    MakeWorld(scene, 0, 0, 1600, 1000);
    // HOLE: everything outside the octagon is solid, so it is the arena.
    AddZone(scene, {300, 40, 1300, 40, 1570, 300, 1570, 900, 1300, 975, 300, 975, 30, 900, 30, 300}, TZone::HOLE,
            200, 200, 90);
    // LINE: an open zigzag, solid from both sides.
    AddZone(scene, {90, 430, 230, 520, 370, 440, 540, 560}, TZone::LINE, 240, 140, 90);
    // LOOP: a closed outline; balls inside stay in, balls outside stay out.
    AddZone(scene, Polygon(800, 650, 170, 12), TZone::LOOP, 110, 220, 120);
    // FILL: a solid star.
    AddZone(scene, Polygon(1250, 620, 170, 10, 0.5f), TZone::FILL, 120, 150, 240);

    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 22; ++col)
            AddBall(scene, 140.0f + col * 60.0f + (row % 2) * 20.0f, 120.0f + row * 45.0f, 11.0f);
    for (int k = 0; k < 8; ++k) AddBall(scene, 720.0f + (k % 4) * 50.0f, 630.0f + (k / 4) * 50.0f, 13.0f);

    scene.overlays.quadtrees = true;
    scene.drawExtra = [] {
        platform::SetColor(255, 255, 255);
        Label("LINE: an open polyline", 80, 580);
        Label("LOOP: a closed outline", 700, 850);
        Label("FILL: a solid polygon", 1160, 820);
        Label("HOLE: the arena, solid outside", 620, 60);
    };
    scene.caption = "The four zone styles (LINE, LOOP, FILL, HOLE) with their quadtree leaves, the boxes where a "
                    "zone has something solid.";
}

}  // namespace samples
