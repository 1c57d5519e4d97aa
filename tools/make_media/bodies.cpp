// The zone and body files: shapes, masses, constraints and rigs.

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
// Centre, tail and nose, roll-cage top, floor.
constexpr float CENTRE_WEIGHT = 1.2f, END_WEIGHT = 0.8f, CAGE_WEIGHT = 0.2f, FLOOR_WEIGHT = 1.4f;
constexpr float CRATE_SIDE = 30, CRATE_RADIUS = 4;
// Light, so that the buggy can shove them along; grippy enough to stay put
// on the hills. Per mass: a crate has eight.
constexpr float CRATE_WEIGHT = 0.15f, CRATE_FRICTION = 0.3f;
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
    const float at[6][2] = {{0, 0}, {-50, -6}, {50, -6}, {-18, -44}, {14, -44}, {0, 6}};
    const float weight[6] = {CENTRE_WEIGHT, END_WEIGHT, END_WEIGHT, CAGE_WEIGHT, CAGE_WEIGHT, FLOOR_WEIGHT};
    for (int k = 0; k < 6; ++k) body->MassAdd(at[k][0], at[k][1], weight[k], MASS_RADIUS, CHASSIS_FRICTION, BUGGY_GROUP);
    Brace(*body, 1, 2, 1.0f);
    AddPicture(*body, PaintChassis(), CHASSIS_ORIGIN_X / PART_SCALE, CHASSIS_ORIGIN_Y / PART_SCALE);
    return body;
}

std::shared_ptr<TAdvBody> Crate() {
    auto body = std::make_shared<TAdvBody>();
    body->SetName("Crate");
    // The four corners, then the middle of each side: masses collide only
    // with masses, and without the middles a corner of one crate can slip
    // between two corners of another and the crates end up inside each other.
    const float h = CRATE_SIDE / 2, s = CRATE_SIDE;
    const float at[8][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}, {h, 0}, {s, h}, {h, s}, {0, h}};
    body->MassAdd(at[0][0], at[0][1], CRATE_WEIGHT, CRATE_RADIUS, CRATE_FRICTION, CRATE_GROUP);
    int group = body->MassGetColGroup(0);  // the whole crate shares one group
    for (int k = 1; k < 8; ++k) body->MassAdd(at[k][0], at[k][1], CRATE_WEIGHT, CRATE_RADIUS, CRATE_FRICTION, group);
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
