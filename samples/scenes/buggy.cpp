// The game's buggy on the game's level, driven with the arrow keys.

#include <algorithm>

#include "game/buggy.h"
#include "game/config.h"
#include "game/game.h"
#include "game/thrust.h"
#include "physics/advbody.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/draw.h"
#include "samples/scenes/builders.h"

namespace samples {

// The callbacks capture nothing and look the buggy up through Game() on each call, so they test it
// for null and keep working after it has been reset.
void BuildBuggyScene(Scene& scene, const SceneOptions&) {
    using namespace dustrunner;
    MakeWorld(scene, BOUNDS_MIN_X, BOUNDS_MIN_Y, BOUNDS_MAX_X, BOUNDS_MAX_Y, WORLD_GRAVITY_Y, WORLD_ITERATIONS);
    scene.viewX = VIEW_START_X;
    scene.viewY = VIEW_Y;
    scene.viewWidth = WORLD_WIDTH;
    scene.viewHeight = WORLD_HEIGHT;
    // Thrusts and crates sit in lists outside the scene, so both are emptied here; entries from an
    // earlier run would otherwise mix with the new level's.
    TThrust::thrustList().clear();
    GameState& game = Game();
    game.crateList.clear();
    // A failed load leaves a bare world with the problem as its caption. No callback is set yet,
    // so nothing later touches a level or buggy that was never made.
    if (std::string problem = LoadMedia(game.media); !problem.empty()) {
        scene.caption = problem + " (start the samples from the repository root)";
        return;
    }
    // The scene gets a copy because EndScene calls Free on its zones, and the loaded media has to
    // serve the next start.
    game.levelZone = game.media.level->Copy();
    scene.zones.push_back(game.levelZone);
    SetupLevel();
    for (const auto& crate : game.crateList) scene.advBodies.push_back(crate);
    game.buggy = TBuggy::Create(BUGGY_START.x, BUGGY_START.y);

    scene.beforeStep = [] {
        if (Game().buggy) Game().buggy->Update();
        TThrust::Update();
    };
    scene.follow = [](float& x, float& y) {
        if (!Game().buggy) return false;
        // Like the game's camera: along the level, at a fixed height.
        x = std::clamp(Game().buggy->x, CAMERA_MIN_X, CAMERA_MAX_X);
        y = VIEW_Y;
        return true;
    };
    scene.drawExtra = [] {
        platform::SetColor(255, 255, 0);
        TPhysics::DrawRect(EXIT_RECT.x, EXIT_RECT.y, EXIT_RECT.w, EXIT_RECT.h);
        TPhysics::DrawRect(ENTRY_RECT.x, ENTRY_RECT.y, ENTRY_RECT.w, ENTRY_RECT.h);
        platform::SetColor(255, 255, 255);
        TThrust::Draw();
        if (Game().buggy) Game().buggy->Draw();
    };
    // EndScene calls this first, while the world and the scene's own lists still exist. The scene
    // keeps its references to the crates and the level zone, so dropping the game's here does not
    // destroy them before EndScene deactivates and frees them.
    scene.end = [] {
        GameState& g = Game();
        if (g.buggy) g.buggy->Kill();
        ClearCrates();
        TThrust::thrustList().clear();
        g.buggy.reset();
        g.levelZone.reset();
    };
    scene.caption = "Dustrunner's buggy (two wheels and a chassis from body files) on the game's level. Arrow keys: "
                    "left/right drive, up thrusts. The view follows it.";
}

}  // namespace samples
