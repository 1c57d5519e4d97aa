// A rope swinging from a pinned end, and a chain bridge between two pinned
// masses with boxes dropped onto it.

#include "physics/mass.h"
#include "samples/scenes/builders.h"

namespace samples {

namespace {

constexpr int ROPE_LINKS = 24;
constexpr float ROPE_LINK = 14.0f;
constexpr int BRIDGE_LINKS = 56;
constexpr float BRIDGE_LEFT = 560, BRIDGE_RIGHT = 1440, BRIDGE_Y = 420, BRIDGE_SAG = 50;

}  // namespace

void BuildRopeBridgeScene(Scene& scene, const SceneOptions&) {
    MakeWorld(scene, 0, 0, 1600, 900);
    AddSolidBox(scene, -20, 860, 1620, 920);

    // The rope starts level, pinned at its left end, and swings down.
    std::vector<float> ropeXY;
    for (int k = 0; k <= ROPE_LINKS; ++k) ropeXY.insert(ropeXY.end(), {120.0f + k * ROPE_LINK, 120.0f});
    auto rope = AddChain(scene, ropeXY, 5.0f);
    rope.front()->Freeze();
    rope.back()->SetMass(4.0f);
    rope.back()->SetRadius(14.0f);

    // The bridge hangs in a shallow curve between its two pinned ends.
    std::vector<float> bridgeXY;
    for (int k = 0; k <= BRIDGE_LINKS; ++k) {
        const float t = static_cast<float>(k) / BRIDGE_LINKS;
        const float sag = BRIDGE_SAG * 4.0f * t * (1.0f - t);
        bridgeXY.insert(bridgeXY.end(), {BRIDGE_LEFT + t * (BRIDGE_RIGHT - BRIDGE_LEFT), BRIDGE_Y + sag});
    }
    auto bridge = AddChain(scene, bridgeXY, 9.0f);  // links overlap: no gap to fall through
    bridge.front()->Freeze();
    bridge.back()->Freeze();
    for (int k = 0; k < 5; ++k) AddBox(scene, 700.0f + k * 150.0f, 150.0f - k * 40.0f, 44.0f, 10.0f);

    scene.caption = "Left: a rope of 24 links pinned at one end (red: frozen). Right: a chain bridge between "
                    "two frozen masses catches falling boxes.";
}

}  // namespace samples
