// Soft blobs: rings of masses held in shape by springs to a centre mass.

#include <cmath>

#include "physics/body.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/draw.h"
#include "samples/scenes/builders.h"

namespace samples {

namespace {

constexpr int RING_MASSES = 28;

struct Blob {
    std::vector<std::shared_ptr<TMass>> ring;
    int red, green, blue;
};

// A ring of masses joined round the rim (stiff) and to the centre (soft),
// all in one group so the ring does not collide with itself.
Blob AddBlob(Scene& scene, float cx, float cy, float radius, float spokeStiffness, int red, int green, int blue) {
    auto body = std::make_shared<TBody>();
    Blob blob{{}, red, green, blue};
    auto centre = TMass::Create(cx, cy, 1.0f, 6.0f, 0.6f, -1);
    const int group = centre->GetColGroup();
    for (int k = 0; k < RING_MASSES; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / RING_MASSES;
        blob.ring.push_back(TMass::Create(cx + radius * std::cos(a), cy + radius * std::sin(a), 1.0f, 7.0f, 0.6f, group));
    }
    for (int k = 0; k < RING_MASSES; ++k) {
        Join(*body, blob.ring[k], blob.ring[(k + 1) % RING_MASSES], 0.9f);
        Join(*body, blob.ring[k], blob.ring[(k + 2) % RING_MASSES], 0.2f);
        Join(*body, blob.ring[k], centre, spokeStiffness);
    }
    scene.bodies.push_back(body);
    return blob;
}

}  // namespace

void BuildSoftBlobScene(Scene& scene, const SceneOptions&) {
    MakeWorld(scene, 0, 0, 1600, 900);
    AddSolidBox(scene, -20, 860, 1620, 920);
    AddZone(scene, {300, 860, 900, 860, 300, 560}, TZone::FILL, 90, 110, 130);   // a slope
    AddZone(scene, {1100, 860, 1300, 700, 1500, 860}, TZone::FILL, 90, 110, 130);  // a hill

    auto blobs = std::make_shared<std::vector<Blob>>();
    blobs->push_back(AddBlob(scene, 420, 300, 90, 0.02f, 230, 120, 80));   // soft
    blobs->push_back(AddBlob(scene, 800, 200, 80, 0.08f, 110, 200, 120));  // firmer
    blobs->push_back(AddBlob(scene, 1300, 250, 100, 0.2f, 110, 150, 240)); // firm
    scene.drawExtra = [blobs] {
        platform::SetBlend(platform::BLEND_ALPHA);
        platform::SetAlpha(0.6f);
        for (const Blob& blob : *blobs) {
            std::vector<float> xy;
            for (const auto& m : blob.ring) xy.insert(xy.end(), {m->posX, m->posY});
            platform::SetColor(blob.red, blob.green, blob.blue);
            TPhysics::DrawPoly(xy, 0, 0);
        }
        platform::SetAlpha(1.0f);
        platform::SetBlend(platform::BLEND_MASK);
        platform::SetColor(255, 255, 255);
    };
    scene.caption = "Each blob is a ring of 28 masses with springs round the rim and to a centre mass. The "
                    "orange one has the softest spokes and squashes most.";
}

}  // namespace samples
