#pragma once
// A sample scene: a world built by one small function, what the program
// keeps of it, and the registry that names every scene. The program, its
// display-free mode and the tests all start scenes through the registry.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAdvBody;
class TBody;
class TMass;
class TZone;

namespace samples {

// Overlays a scene asks for when it starts (the user may switch them later).
struct OverlaySet {
    bool gridCells = false;
    bool quadtrees = false;
    bool constraints = true;
    bool contacts = false;
    bool massIndices = false;
};

// Choices that shape a scene when it is built.
struct SceneOptions {
    int pileCrates = 600;  // the crate pile's N, 1 .. MAX_PILE_CRATES
};
constexpr int MAX_PILE_CRATES = 4000;

// What a built scene holds beside the current world. The world (made by
// the builder with TPhysics::Create) lists every active object; the scene
// keeps the references that the library does not hold.
struct Scene {
    std::string caption;  // what the picture shows, in one line for a newcomer
    // The world rectangle the view starts on: centre and size, world units;
    // the zoom fits it to the screen.
    float viewX = 0, viewY = 0, viewWidth = 1000, viewHeight = 700;
    OverlaySet overlays;
    std::vector<std::shared_ptr<TBody>> bodies;
    std::vector<std::shared_ptr<TAdvBody>> advBodies;  // drawn through their rigs
    std::vector<std::shared_ptr<TZone>> zones;
    std::vector<std::shared_ptr<TMass>> masses;  // activated alone, without constraints
    std::function<void()> beforeStep;            // per frame, before the steps (controls)
    std::function<bool(float&, float&)> follow;  // a world point the view follows, if any
    std::function<void()> drawExtra;             // drawn after the world, before overlays
    std::function<void()> end;                   // before the world is freed
};

using SceneBuilder = void (*)(Scene& scene, const SceneOptions& options);

struct SceneEntry {
    const char* name;   // for --scene and the tests
    const char* title;  // for the scene list
    SceneBuilder build;
};

// Every scene, in the order of the scene list (keys 1 .. 9, then 0, pick them).
const std::vector<SceneEntry>& SceneRegistry();
// The index of the scene called `name` in the registry, or -1.
int SceneIndexOf(const std::string& name);

// Ends whatever scene is running (and its world), then builds `entry`'s
// world and objects into `scene`.
void StartScene(const SceneEntry& entry, const SceneOptions& options, Scene& scene);
// Screen pixels at the bottom kept for the caption when a scene starts.
constexpr float CAPTION_ROOM = 80;
// The zoom that fits the scene's starting rectangle to the screen above
// the caption, and the view that shows it there.
float FitZoom(const Scene& scene);
void ShowStartView(const Scene& scene);
// Lets go of the scene's objects and frees the world.
void EndScene(Scene& scene);

// The scene builders.
void BuildCratePileScene(Scene& scene, const SceneOptions& options);
void BuildRopeBridgeScene(Scene& scene, const SceneOptions& options);
void BuildSoftBlobScene(Scene& scene, const SceneOptions& options);
void BuildTowerScene(Scene& scene, const SceneOptions& options);
void BuildZoneStylesScene(Scene& scene, const SceneOptions& options);
void BuildClothScene(Scene& scene, const SceneOptions& options);
void BuildBuggyScene(Scene& scene, const SceneOptions& options);
void BuildAdvancedBodiesScene(Scene& scene, const SceneOptions& options);
void BuildContactEventsScene(Scene& scene, const SceneOptions& options);
void BuildRayCastScene(Scene& scene, const SceneOptions& options);

}  // namespace samples
