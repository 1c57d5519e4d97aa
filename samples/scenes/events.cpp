// Balls bouncing among pegs, with every contact of the step drawn.

#include "physics/mass.h"
#include "physics/zone.h"
#include "samples/scenes/builders.h"

namespace samples {

void BuildContactEventsScene(Scene& scene, const SceneOptions&) {
    MakeWorld(scene, 0, 0, 1600, 900);
    AddSolidBox(scene, -20, 860, 1620, 920);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 8; ++col) {
            // The middle row shifts by 90, half the peg spacing, so its pegs stand under the gaps
            // of the row above.
            const float x = 180.0f + col * 180.0f + (row % 2) * 90.0f, y = 380.0f + row * 150.0f;
            AddZone(scene, {x - 22, y, x, y - 22, x + 22, y, x, y + 22}, TZone::FILL, 90, 110, 130);
        }
    for (int k = 0; k < 60; ++k) {
        // The remainder cycles through 0, 2, 4, 1, 3, giving radii 8, 16, 24, 12, 20: mixed sizes
        // that are the same on every run. Mass grows with radius, from 1 to 3.
        const float radius = 8.0f + static_cast<float>((k * 7) % 5) * 4.0f;
        auto ball = AddBall(scene, 120.0f + (k % 20) * 70.0f, 60.0f + (k / 20) * 60.0f, radius, radius / 8.0f, 0.2f);
        // Sideways speeds are whole numbers from -3 to 3, so neighbouring balls drift apart
        // differently.
        ball->SetVelocity(static_cast<float>((k * 13) % 7 - 3), 0.0f);
    }
    scene.overlays.contacts = true;
    scene.overlays.constraints = false;
    scene.caption = "Contact events of the last step: one circle per touching pair, larger for a larger force. "
                    "Yellow: mass-mass, cyan: mass-zone, magenta: bounds.";
}

}  // namespace samples
