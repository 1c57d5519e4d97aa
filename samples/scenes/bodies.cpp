// The game's body files as advanced bodies: their masses, constraints and
// the images their rigs pin to them.

#include "game/config.h"
#include "physics/advbody.h"
#include "physics/zone.h"
#include "samples/scenes/builders.h"

namespace samples {

// The game's bodies keep their masses in group 1, so the ground takes the
// group of the game's level: a zone of the same group lets them through.
constexpr int GROUND_GROUP = 2;

void BuildAdvancedBodiesScene(Scene& scene, const SceneOptions&) {
    MakeWorld(scene, 0, 0, 1600, 900);
    AddZone(scene, {-20, 860, 1620, 860, 1620, 920, -20, 920}, TZone::FILL, 90, 110, 130, 0.5f, GROUND_GROUP);
    AddZone(scene, {200, 860, 700, 860, 200, 640}, TZone::FILL, 90, 110, 130, 0.5f, GROUND_GROUP);
    const char* files[] = {dustrunner::CHASSIS_FILE, dustrunner::WHEEL1_FILE, dustrunner::WHEEL2_FILE,
                           dustrunner::CRATE_FILE};
    std::string missing;
    for (int k = 0; k < 4; ++k) {
        auto body = TAdvBody::Load(files[k], 0);
        if (!body) {
            missing += std::string(missing.empty() ? "" : ", ") + files[k];
            continue;
        }
        for (int copy = 0; copy < 2; ++copy) {
            auto placed = copy == 0 ? body : body->Copy();
            placed->Position(250.0f + k * 330.0f + copy * 120.0f, 200.0f + copy * 200.0f);
            placed->Rotate(copy * 40.0f);
            placed->Activate();
            scene.advBodies.push_back(placed);
        }
    }
    scene.caption = missing.empty()
                        ? "The game's body files (chassis, two wheels, crate), two of each: rigs pin each image to "
                          "a mass and turn it with a constraint."
                        : "Cannot load " + missing + " (start the samples from the repository root)";
}

}  // namespace samples
