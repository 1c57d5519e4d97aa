// The benchmarks' crate pile: N rigid crates dropped in rows onto a ground.

#include "bench/scenes.h"
#include "samples/scenes/builders.h"

namespace samples {

void BuildCratePileScene(Scene& scene, const SceneOptions& options) {
    // A count outside the range is pulled to its nearest end: 0 builds one crate, 5000 builds
    // 4000.
    const int n = std::clamp(options.pileCrates, 1, MAX_PILE_CRATES);
    // This call makes the world in place of MakeWorld, so it must precede the ground zone, and the
    // view has to be set by hand below.
    scenes::CratePile pile = scenes::MakeCratePileWorld(n, true);
    // The scene takes over the crate bodies, which keeps them after the local pile is gone.
    scene.bodies = std::move(pile.crates);
    auto ground = scenes::AddGroundZone();
    ground->SetColor(90, 110, 130);
    scene.zones.push_back(ground);
    scene.viewX = scenes::WORLD_WIDTH * 0.5f;
    scene.viewY = scenes::WORLD_HEIGHT * 0.5f;
    scene.viewWidth = scenes::WORLD_WIDTH * 1.02f;
    scene.viewHeight = scenes::WORLD_HEIGHT * 1.02f;
    scene.caption = std::to_string(n) +
                    " crates (4 masses, 6 stiff constraints each) fall onto the ground; the grid finds the "
                    "pairs near each other. Change N in the panel.";
}

}  // namespace samples
