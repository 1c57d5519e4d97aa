#include "game/buggy.h"

#include "game/config.h"
#include "game/game.h"
#include "game/thrust.h"
#include "physics/advbody.h"
#include "physics/body.h"
#include "physics/constraint.h"
#include "platform/input.h"
#include "platform/mathx.h"

namespace {

// The linkage in its order of creation: each joint ties a chassis mass to a
// wheel's hub; chassis mass -1 stands for the first wheel's hub (the axle).
struct Joint {
    int chassisMass;
    int wheel;
};
constexpr Joint LINKAGE[13] = {{-1, 0}, {0, 0}, {0, 1}, {1, 0}, {2, 1}, {1, 1}, {2, 0},
                               {3, 0},  {4, 1}, {3, 1}, {4, 0}, {5, 0}, {5, 1}};

}  // namespace

std::shared_ptr<TBuggy> TBuggy::Create(float x, float y) {
    // The media hold the masses the linkage needs (see LoadMedia).
    const dustrunner::Media& media = dustrunner::Game().media;
    if (!media.wheel1 || !media.wheel2 || !media.chassis) return nullptr;
    auto buggy = std::make_shared<TBuggy>();
    buggy->wheel[0] = media.wheel1->Copy();
    buggy->wheel[1] = media.wheel2->Copy();
    buggy->chassis = media.chassis->Copy();
    for (auto& part : {buggy->wheel[0], buggy->wheel[1], buggy->chassis}) part->Activate();

    buggy->wheel[0]->Position(x + 32, y + 24);
    buggy->wheel[1]->Position(x - 32, y + 24);
    buggy->chassis->Position(x, y);

    // Made after the parts are placed: rest lengths are the assembled pose.
    buggy->linkage = std::make_shared<TBody>();
    for (const Joint& j : LINKAGE) {
        auto first = j.chassisMass < 0 ? buggy->wheel[0]->MassGet(0) : buggy->chassis->MassGet(j.chassisMass);
        auto second = j.chassisMass < 0 ? buggy->wheel[1]->MassGet(0) : buggy->wheel[j.wheel]->MassGet(0);
        TConstraint::Create(first, second, -1, 1)->Assign(*buggy->linkage);
    }
    return buggy;
}

void TBuggy::Update() {
    using namespace dustrunner;
    steer = platform::JoyX(0);
    if (-STEER_DEAD_ZONE < steer && steer < STEER_DEAD_ZONE) steer = 0;
    if (platform::KeyDown(KEY_RIGHT)) steer = 1;
    if (platform::KeyDown(KEY_LEFT)) steer = -1;

    thrust = -0.5f * platform::JoyZ(0);
    if (!(thrust >= THRUST_MIN)) thrust = 0;
    if (platform::JoyDown(0, 0) || platform::KeyDown(KEY_UP)) thrust = THRUST_FULL;

    // Contacts of the previous step: the queue is read before this step.
    bool touching[2];
    for (int k = 0; k < 2; ++k) touching[k] = wheel[k]->CollideZone(dustrunner::Game().levelZone) != nullptr;
    if (touching[0]) wheel[0]->Spin(steer * topSpeed);
    if (touching[1]) wheel[1]->Spin(steer * topSpeed);
    if (!touching[0] && !touching[1]) chassis->Spin(steer * AIR_SPIN);

    float rot = chassis->GetRotation();
    chassis->Move(static_cast<float>(platform::Sin(rot) * thrust), static_cast<float>(-platform::Cos(rot) * thrust));

    x = chassis->GetX();
    y = chassis->GetY();
    if (thrust != 0) TThrust::Create(x, y, chassis->MassGetVX(0), chassis->MassGetVY(0), rot);

    if (x > EXIT_RECT.x && y > EXIT_RECT.y) {
        chassis->Translate(EXIT_CARRY.x, EXIT_CARRY.y);
        wheel[0]->Translate(EXIT_CARRY.x, EXIT_CARRY.y);
        wheel[1]->Translate(EXIT_CARRY.x, EXIT_CARRY.y);
    }
}

void TBuggy::Draw() {
    wheel[0]->Draw();
    wheel[1]->Draw();
    chassis->Draw();
}

void TBuggy::Kill() {
    for (auto& part : {wheel[0], wheel[1], chassis})
        if (part) part->DeActivate();
    if (linkage) linkage->Clear();
}
