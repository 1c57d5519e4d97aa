// A tower of stacked boxes and a wrecking ball on a pinned chain.

#include "physics/mass.h"
#include "samples/scenes/builders.h"

namespace samples {

namespace {
constexpr float FLOOR_Y = 860, BOX_SIDE = 48, BOX_RADIUS = 7;
constexpr int TOWER_FLOORS = 6;
}  // namespace

void BuildTowerScene(Scene& scene, const SceneOptions&) {
    // More iterations than the usual 4: the lowest boxes carry the whole tower.
    MakeWorld(scene, 0, 0, 1600, 900, 0.1f, 16);
    AddSolidBox(scene, -20, FLOOR_Y, 1620, 920);

    // Two columns of boxes, each box resting on the one below.
    const float pitch = BOX_SIDE + 2 * BOX_RADIUS + 1;
    for (int floor = 0; floor < TOWER_FLOORS; ++floor)
        for (int col = 0; col < 2; ++col)
            AddBox(scene, 900.0f + col * pitch, FLOOR_Y - BOX_RADIUS - BOX_SIDE * 0.5f - 1 - floor * pitch,
                   BOX_SIDE, BOX_RADIUS);

    // The ball starts level with its pin and swings down into the tower.
    std::vector<float> chainXY;
    for (int k = 0; k <= 10; ++k) chainXY.insert(chainXY.end(), {820.0f - k * 50.0f, 120.0f});
    auto chain = AddChain(scene, chainXY, 4.0f);
    chain.front()->Freeze();  // the pin
    chain.back()->SetMass(30.0f);
    chain.back()->SetRadius(40.0f);
    scene.caption = "A tower of 12 boxes (4 masses each) and a heavy wrecking ball on a chain pinned at the top. "
                    "Press R to build it again.";
}

}  // namespace samples
