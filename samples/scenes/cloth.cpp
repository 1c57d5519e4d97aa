// A cloth: a grid of masses joined to their neighbours, hung from pins,
// draped over a ball.

#include <cmath>

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/zone.h"
#include "samples/scenes/builders.h"

namespace samples {

namespace {
constexpr int CLOTH_COLUMNS = 36, CLOTH_ROWS = 24;
constexpr float CLOTH_PITCH = 20, CLOTH_LEFT = 450, CLOTH_TOP = 120;
}  // namespace

void BuildClothScene(Scene& scene, const SceneOptions&) {
    MakeWorld(scene, 0, 0, 1600, 900);
    AddSolidBox(scene, -20, 860, 1620, 920);
    std::vector<float> ball;
    // Corners every 15 degrees on a circle of radius 110 about (800, 560), so the top of the ball
    // is at y = 450.
    for (int k = 0; k < 24; ++k) {
        const float a = 6.2831853f * k / 24;
        ball.insert(ball.end(), {800 + 110 * std::cos(a), 560 + 110 * std::sin(a)});
    }
    AddZone(scene, ball, TZone::FILL, 120, 150, 240);

    auto cloth = std::make_shared<TBody>();
    std::vector<std::shared_ptr<TMass>> grid;
    for (int row = 0; row < CLOTH_ROWS; ++row)
        for (int col = 0; col < CLOTH_COLUMNS; ++col) {
            // The first mass takes a fresh group and the rest share it, so the cloth does not
            // collide with itself.
            const int group = grid.empty() ? -1 : grid[0]->GetColGroup();
            // Rows start only 8 units apart (20 * 0.4), which puts the last one at 120 + 23 * 8 =
            // 304, clear of the ball.
            grid.push_back(TMass::Create(CLOTH_LEFT + col * CLOTH_PITCH, CLOTH_TOP + row * CLOTH_PITCH * 0.4f, 1.0f,
                                         5.0f, 0.5f, group));
        }
    auto at = [&](int row, int col) { return grid[static_cast<size_t>(row * CLOTH_COLUMNS + col)]; };
    for (int row = 0; row < CLOTH_ROWS; ++row)
        for (int col = 0; col < CLOTH_COLUMNS; ++col) {
            if (col + 1 < CLOTH_COLUMNS) Join(*cloth, at(row, col), at(row, col + 1), 0.9f);
            if (row + 1 < CLOTH_ROWS) {
                // Join would take the bunched 8 units as the length. Giving the full pitch of 20
                // lets the rows fall open to their proper spacing.
                auto below = TConstraint::Create(at(row, col), at(row + 1, col), CLOTH_PITCH, 0.9f);
                below->Assign(*cloth);
            }
        }
    // Pins columns 0, 7, 14, 21, 28 and 35.
    for (int col = 0; col < CLOTH_COLUMNS; col += 7) at(0, col)->Freeze();
    // Keeps the right corner pinned for widths where steps of 7 miss the last column; with 36
    // columns the loop already ends on it.
    at(0, CLOTH_COLUMNS - 1)->Freeze();
    scene.bodies.push_back(cloth);
    scene.caption = "A cloth of 36 x 24 masses joined to their neighbours, pinned along its top edge (red) and "
                    "falling over a solid ball. Drag it with the mouse.";
}

}  // namespace samples
