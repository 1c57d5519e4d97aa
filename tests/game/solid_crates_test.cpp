// Crates stay solid: dropped in heaps on flat ground, and along the recorded
// drive through the whole level, no crate has a mass of another crate or of
// the chassis inside its outline for more than a few frames in a row.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/config.h"
#include "game/crate_overlap.h"
#include "game/game_fixture.h"
#include "physics/advbody.h"
#include "physics/world.h"
#include "physics/zone.h"

using namespace dustrunner;

namespace {

// A body pressed into another leaves it again within this many frames.
constexpr int MAX_FRAMES_INSIDE = 5;

constexpr float GROUND_Y = 1000;

struct Drop {
    float x, y, angle;
};
// Two heaps: a leaning column set down close above the ground, and a
// jumble dropped from high up onto one spot, so that corners meet edges
// at speed.
const std::vector<Drop> HEAPS[] = {
    {{500, 955, 0}, {510, 910, 20}, {490, 865, -35}, {505, 820, 45}, {495, 775, 10}, {500, 730, -20}},
    {{1200, 700, 30}, {1208, 640, -15}, {1195, 580, 45}, {1204, 520, 0}, {1198, 460, 60}},
};

class CrateHeaps : public ::testing::Test {
protected:
    void SetUp() override {
        TPhysics::Create(WORLD_WIDTH, WORLD_HEIGHT, WORLD_GRAVITY_Y, WORLD_GRAVITY_X, WORLD_ITERATIONS);
        ground = TZone::Create({0, GROUND_Y, WORLD_WIDTH, GROUND_Y, WORLD_WIDTH, GROUND_Y + 100, 0, GROUND_Y + 100},
                               TZone::FILL, 1.0f, 2, 6);
        crate = TAdvBody::Load(CRATE_FILE, 0);
        ASSERT_TRUE(crate);
    }
    void TearDown() override { TPhysics::Free(); }

    std::shared_ptr<TZone> ground;
    std::shared_ptr<TAdvBody> crate;
};

}  // namespace

TEST_F(CrateHeaps, DroppedOnFlatGroundStayOutsideEachOther) {
    CrateOverlapWatch::Bodies crates;
    for (const auto& heap : HEAPS) {
        for (const Drop& d : heap) {
            auto copy = crate->Copy();
            copy->Position(d.x, d.y);
            copy->Rotate(d.angle);
            copy->Activate();
            crates.push_back(copy);
        }
    }
    ASSERT_EQ(crates.size(), 11u);
    CrateOverlapWatch watch;
    for (int frame = 1; frame <= 900; ++frame) {
        TPhysics::Update();
        watch.Check(crates);
    }
    std::printf("heaps: %d ordered pairs inside at the end, %ld pair-frames inside, longest run %d\n",
                watch.PairsInsideNow(), watch.PairFrames(), watch.LongestRun());
    EXPECT_EQ(watch.PairsInsideNow(), 0);
    EXPECT_LE(watch.LongestRun(), MAX_FRAMES_INSIDE) << watch.Worst();
    // They came to rest on the ground, not below it.
    for (const auto& c : crates)
        for (int k = 0; k <= c->MassMaxIndex(); ++k) EXPECT_LT(c->MassGetY(k), GROUND_Y);
}

TEST_F(GameRun, CratesStaySolidAlongTheRecordedDrive) {
    std::string error;
    ASSERT_TRUE(script.Load("tests/data/drive_to_exit.txt", error)) << error;
    const GameState& g = Game();
    CrateOverlapWatch::Bodies crates(g.crateList.begin(), g.crateList.end());
    CrateOverlapWatch watch;
    for (int frame = 1; frame <= script.LastFrame(); ++frame) {
        ASSERT_TRUE(Play(frame, frame));
        watch.Check(crates, {Buggy().chassis});
        if (watch.PairsInsideNow()) std::printf("frame %d pairs %d buggy %.0f %.0f rot %.0f\n", frame, watch.PairsInsideNow(), Buggy().x, Buggy().y, Buggy().chassis->GetRotation());
    }
    std::printf("recorded drive: %d ordered pairs inside at the end, %ld pair-frames inside, longest run %d\n",
                watch.PairsInsideNow(), watch.PairFrames(), watch.LongestRun());
    EXPECT_EQ(watch.PairsInsideNow(), 0);
    EXPECT_LE(watch.LongestRun(), MAX_FRAMES_INSIDE) << watch.Worst();
}
