// The zone and body files: shapes, masses, constraints and rigs.

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "physics/advbody.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/filesys.h"
#include "platform/image.h"
#include "tools/make_media/level_shape.h"
#include "tools/make_media/media.h"
#include "tools/make_media/paint.h"

namespace media {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float WHEEL_RIM = 17, MASS_RADIUS = 6;
// Ten rim masses leave the tyre a little knobbly: enough rolling resistance
// that a parked buggy stands still instead of rocking to and fro for seconds.
constexpr int RIM_MASSES = 10;
// The wheels carry most of the weight, low down: the centre of mass sits
// just above the axles, so full throttle does not pull wheelies, and the
// thruster (which pushes the chassis alone) lifts the whole buggy only
// slowly when upright, a boost for ledges and climbs rather than a rocket.
constexpr float HUB_WEIGHT = 1.5f, RIM_WEIGHT = 0.48f;
constexpr float HUB_FRICTION = 0.3f, RIM_FRICTION = 1.0f;
constexpr float CHASSIS_FRICTION = 0.5f;
// Centre, tail and nose, roll-cage top, floor. On a hard landing on the
// roof the rest of the buggy presses the chassis together against the cage
// masses; were they light, the roll cage and the driver would sink below the
// ground line. Heavier still, they would lift the centre of mass and the
// buggy would tip over on every crest. So they weigh a little, and are wide
// and set above the painted cage, so that what is left of the squeeze stays
// inside their circles.
constexpr float CENTRE_WEIGHT = 1.2f, END_WEIGHT = 0.7f, CAGE_WEIGHT = 0.5f, FLOOR_WEIGHT = 1.0f;
constexpr float CAGE_RADIUS = 12;
// A crate is 38 units across: masses of radius 7 on a square of side 24,
// at the corners and the middle of each side, so that neighbours overlap
// and leave no gap for a mass of another body, and a core mass that fills
// the middle.
constexpr float CRATE_SIDE = 24, CRATE_RADIUS = 7, CRATE_CORE_RADIUS = 11;
constexpr int CRATE_SIDE_STEPS = 2;  // masses along a side, counting one corner
// Light, so that the buggy can shove them along; grippy enough to stay put
// on the hills. The weight is shared evenly by the masses.
constexpr float CRATE_TOTAL_WEIGHT = 1.2f, CRATE_FRICTION = 0.3f;
constexpr int LEVEL_TREE_LEVEL = 8;
constexpr float LEVEL_FRICTION = 1.0f;  // full grip: the climb out of the valley needs it

// Adds a rig for the image with its handle at (hx, hy) image pixels, on
// mass 0, turning with constraint 0, shown at the parts' scale.
void AddPicture(TAdvBody& body, const std::shared_ptr<TImage>& image, float hx, float hy) {
    platform::SetImageHandle(*image, hx, hy);
    int slot = body.ImageAdd(image);
    int rig = body.RigAdd(slot, 0, 0, 0);
    body.RigSetScale(rig, PART_SCALE, PART_SCALE);
}

// Every pair of masses gets a constraint; the pair (first, second) comes
// first so that constraint 0, the body's reference, runs between them.
void Brace(TAdvBody& body, int first, int second, float stiffness) {
    body.ConAdd(first, second, -1, stiffness);
    for (int i = 0; i <= body.MassMaxIndex(); ++i)
        for (int j = i + 1; j <= body.MassMaxIndex(); ++j)
            if (!((i == first && j == second) || (i == second && j == first))) body.ConAdd(i, j, -1, stiffness);
}

std::shared_ptr<TAdvBody> Wheel(const std::string& name) {
    auto body = std::make_shared<TAdvBody>();
    body->SetName(name);
    body->MassAdd(0, 0, HUB_WEIGHT, MASS_RADIUS, HUB_FRICTION, BUGGY_GROUP);  // the hub, which the buggy holds
    for (int k = 0; k < RIM_MASSES; ++k) {
        float a = k * 2 * PI / RIM_MASSES;
        body->MassAdd(WHEEL_RIM * std::cos(a), WHEEL_RIM * std::sin(a), RIM_WEIGHT, MASS_RADIUS, RIM_FRICTION, BUGGY_GROUP);
    }
    // Spokes first (constraint 0 turns the picture), then the tyre and its
    // cross braces, which keep the ring round under load.
    for (int k = 1; k <= RIM_MASSES; ++k) body->ConAdd(0, k, -1, 1.0f);
    for (int k = 1; k <= RIM_MASSES; ++k) body->ConAdd(k, k % RIM_MASSES + 1, -1, 1.0f);
    for (int k = 1; k <= RIM_MASSES; ++k) body->ConAdd(k, (k + 3) % RIM_MASSES + 1, -1, 0.6f);
    auto image = PaintWheel(WHEEL_RIM + MASS_RADIUS);
    AddPicture(*body, image, image->width / 2.0f, image->height / 2.0f);
    return body;
}

std::shared_ptr<TAdvBody> Chassis() {
    auto body = std::make_shared<TAdvBody>();
    body->SetName("Chassis");
    // 0 the centre, 1 and 2 the tail and the nose, 3 and 4 the top of the
    // roll cage, 5 under the floor: the six points the linkage holds.
    const float at[6][2] = {{0, 0}, {-50, -6}, {50, -6}, {-20, -50}, {14, -50}, {0, 6}};
    const float weight[6] = {CENTRE_WEIGHT, END_WEIGHT, END_WEIGHT, CAGE_WEIGHT, CAGE_WEIGHT, FLOOR_WEIGHT};
    const float radius[6] = {MASS_RADIUS, MASS_RADIUS, MASS_RADIUS, CAGE_RADIUS, CAGE_RADIUS, MASS_RADIUS};
    for (int k = 0; k < 6; ++k) body->MassAdd(at[k][0], at[k][1], weight[k], radius[k], CHASSIS_FRICTION, BUGGY_GROUP);
    Brace(*body, 1, 2, 1.0f);
    AddPicture(*body, PaintChassis(), CHASSIS_ORIGIN_X / PART_SCALE, CHASSIS_ORIGIN_Y / PART_SCALE);
    return body;
}

std::shared_ptr<TAdvBody> Crate() {
    auto body = std::make_shared<TAdvBody>();
    body->SetName("Crate");
    // The corners first (constraint 0 runs along the top edge from mass 0
    // and turns the picture), then the masses between them, side by side,
    // then the core. Masses collide only with masses: with gaps between
    // them, a corner of one crate slips between two masses of another and
    // stays inside it; the core pushes out anything that got in all the same.
    const float s = CRATE_SIDE;
    std::vector<std::array<float, 2>> at{{0, 0}, {s, 0}, {s, s}, {0, s}};
    for (int side = 0; side < 4; ++side) {
        const auto from = at[side], to = at[(side + 1) % 4];
        for (int k = 1; k < CRATE_SIDE_STEPS; ++k) {
            const float t = static_cast<float>(k) / CRATE_SIDE_STEPS;
            at.push_back({from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t});
        }
    }
    at.push_back({s / 2, s / 2});
    const float weight = CRATE_TOTAL_WEIGHT / static_cast<float>(at.size());
    body->MassAdd(at[0][0], at[0][1], weight, CRATE_RADIUS, CRATE_FRICTION, CRATE_GROUP);
    const int group = body->MassGetColGroup(0);  // the whole crate shares one group
    for (size_t k = 1; k < at.size(); ++k) {
        const float radius = k + 1 == at.size() ? CRATE_CORE_RADIUS : CRATE_RADIUS;
        body->MassAdd(at[k][0], at[k][1], weight, radius, CRATE_FRICTION, group);
    }
    Brace(*body, 0, 1, 1.0f);
    const float pad = CRATE_IMAGE_PAD + CRATE_RADIUS / PART_SCALE;
    AddPicture(*body, PaintCrate(CRATE_SIDE + 2 * CRATE_RADIUS), pad, pad);
    return body;
}

std::shared_ptr<TZone> Level() {
    auto zone = TZone::Create(OpenSpacePolygon(), TZone::HOLE, LEVEL_FRICTION, LEVEL_GROUP, LEVEL_TREE_LEVEL);
    if (!zone) return nullptr;
    zone->SetName("Dustrunner");
    zone->SetBlend(3);  // alpha: the sky is see-through
    auto image = PaintLevel();
    zone->ImageSet(image);
    zone->ImageSetScale(LEVEL_IMAGE_SCALE, LEVEL_IMAGE_SCALE);
    return zone;
}

}  // namespace

bool MakeMedia(const std::string& folder, std::string& error) {
    if (platform::FileType(folder) != platform::FILE_DIRECTORY) {
        error = folder + " is not a folder";
        return false;
    }
    // Zones enter the world when made, so one must exist.
    TPhysics::Create(LEVEL_WIDTH, LEVEL_HEIGHT, 0.1f, 0, 4);
    auto level = Level();
    // Each save answers 0 only when its file is written and in place.
    std::string failed;
    if (!level || level->Save(folder + "/level.knz", 0, 1) != 0) failed = "level.knz";
    const std::pair<const char*, std::shared_ptr<TAdvBody>> bodies[] = {
        {"wheel1.knb", Wheel("Wheel 1")}, {"wheel2.knb", Wheel("Wheel 2")},
        {"chassis.knb", Chassis()}, {"crate.knb", Crate()}};
    for (const auto& [name, body] : bodies)
        if (failed.empty() && body->Save(folder + "/" + name, 0, 1) != 0) failed = name;
    if (failed.empty() && !platform::SavePNG(*PaintLogo(), folder + "/kinetralogo.png", 9)) failed = "kinetralogo.png";
    TPhysics::Free();
    const bool ok = failed.empty();
    if (!ok) error = "could not write " + folder + "/" + failed;
    return ok;
}

}  // namespace media
