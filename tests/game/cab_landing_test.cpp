// A hard landing on the roof: the buggy thrusts up from the start, rolls
// over in the air, and its thruster (now pointing up) drives it down onto
// the plateau upside down. The roll cage and the driver, as painted, stay
// above the ground line throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/buggy.h"
#include "game/game_fixture.h"
#include "physics/advbody.h"
#include "physics/quadtree.h"
#include "physics/zone.h"
#include "platform/mathx.h"

using namespace dustrunner;

namespace {

// Up, a roll to the right while climbing, and the thruster again once the
// buggy is upside down, which now drives it into the ground.
constexpr const char* ROOF_LANDING = "1-120 hold Up\n60-74 hold Right\n150-190 hold Up\n";

// Half a pixel on screen at the game's zoom.
constexpr float GROUND_TOLERANCE = 1;

// The top of the painted roll cage and of the driver's head, in chassis
// units about mass 0 before any rotation (see tools/make_media).
struct Point {
    float x, y;
};
constexpr Point CAB_TOP[] = {{-20, -47.6f}, {-3, -47.6f}, {14, -47.6f}, {-4, -39.5f}};

bool InOpenSpace(const TZone& level, float x, float y) {
    return TQuadTree::Inside(level.area.data(), level.area.size() / 2, x, y, level.offsetX, level.offsetY);
}

// How far (x, y) lies below the ground line: 0 in the open, else the climb
// in half units that reaches the open.
float DepthBelowGround(const TZone& level, float x, float y) {
    float depth = 0;
    while (!InOpenSpace(level, x, y - depth) && depth < 100) depth += 0.5f;
    return depth;
}

// The deepest point of the painted cab below the ground line, with the
// picture placed as its rig draws it: at mass 0, turned with constraint 0.
float CabDepthBelowGround(const TAdvBody& chassis, const TZone& level) {
    const float rot = chassis.GetRotation();
    const float x0 = chassis.GetX(), y0 = chassis.GetY();
    const float c = static_cast<float>(platform::Cos(rot)), s = static_cast<float>(platform::Sin(rot));
    float deepest = 0;
    for (const Point& p : CAB_TOP)
        deepest = std::max(deepest, DepthBelowGround(level, x0 + p.x * c - p.y * s, y0 + p.x * s + p.y * c));
    return deepest;
}

}  // namespace

TEST_F(GameRun, TheCabStaysAboveGroundOnAHardRoofLanding) {
    UseScript(ROOF_LANDING);
    const TZone& level = *Game().levelZone;
    float deepest = 0, landingSpeed = 0;
    int deepestFrame = 0, framesOnTheRoof = 0;
    for (int frame = 1; frame <= 400; ++frame) {
        const float vy = Buggy().chassis->MassGetVY(0);
        ASSERT_TRUE(Play(frame, frame));
        const float depth = CabDepthBelowGround(*Buggy().chassis, level);
        if (depth > deepest) deepest = depth, deepestFrame = frame;
        if (std::fabs(Buggy().chassis->GetRotation()) > 150 && Buggy().chassis->CollideZone(Game().levelZone)) {
            ++framesOnTheRoof;
            landingSpeed = std::max(landingSpeed, vy);
        }
    }
    std::printf("roof landing: %d frames on the roof, landing speed %.2f, cab %.1f below ground at frame %d\n",
                framesOnTheRoof, landingSpeed, deepest, deepestFrame);
    // The drive does what it is for: a landing on the roof at speed (a fall
    // of about 300 units). If the media change its flight, tune the script.
    EXPECT_GT(framesOnTheRoof, 0);
    EXPECT_GT(landingSpeed, 7);
    EXPECT_LE(deepest, GROUND_TOLERANCE) << "at frame " << deepestFrame;
}

TEST_F(GameRun, TheCabStaysAboveGroundWhenDroppedOnTheRoof) {
    // The buggy turned over in one piece above the plateau and thrown at the
    // ground at the speed of falls from 180 to 980 units.
    const TZone& level = *Game().levelZone;
    for (float speed : {6.0f, 8.0f, 10.0f, 12.0f, 14.0f}) {
        Game().buggy->Kill();
        Game().buggy = TBuggy::Create(400, 700);
        for (auto& part : {Buggy().wheel[0], Buggy().wheel[1], Buggy().chassis}) {
            for (int k = 0; k <= part->MassMaxIndex(); ++k) {
                part->MassPosition(k, 800 - part->MassGetX(k), 1400 - part->MassGetY(k));
                part->MassSetVelocity(k, 0, speed);
            }
        }
        ASSERT_NEAR(std::fabs(Buggy().chassis->GetRotation()), 180, 0.01);
        float deepest = 0;
        for (int frame = 1; frame <= 200; ++frame) {
            Frames(1);
            deepest = std::max(deepest, CabDepthBelowGround(*Buggy().chassis, level));
        }
        EXPECT_LE(deepest, GROUND_TOLERANCE) << "thrown down at " << speed;
    }
}
