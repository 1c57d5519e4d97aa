// The samples program's frame logic without a window: files, controls,
// the mouse tools and the step-time record.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/advbody.h"
#include "physics/colevent.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "platform/display.h"
#include "platform/input.h"
#include "samples/sample_app.h"
#include "samples/step_stats.h"
#include "support/temp_dir.h"

namespace {

// An app on a 800 x 600 memory display, showing the rope scene.
class SampleAppTest : public testing::Test {
protected:
    // The input source and display are in place before the app is built and its scene started.
    void SetUp() override {
        platform::SetInputSource(std::make_shared<platform::ScriptedInput>());
        ASSERT_TRUE(platform::MemoryGraphics(800, 600));
        app = std::make_unique<samples::SampleApp>();
        app->StartScene(1);  // rope and bridge
        // A fatal failure here keeps the tests from running against a null world.
        ASSERT_TRUE(TPhysics::currentWorld);
    }
    void TearDown() override {
        // The app goes first, while the display it was created on still exists.
        app.reset();
        platform::EndGraphics();
    }
    // The mass list is static, shared by whichever world is current, so this counts masses across
    // the scene and not per body.
    int Masses() const { return static_cast<int>(TPhysics::massList->Count()); }
    // The first active mass that is (or is not) frozen.
    static TMass* FirstMass(bool frozen) {
        for (TMass* m = TPhysics::massList->First(); m; m = TMassList::Next(*m))
            if ((m->frozen != 0) == frozen) return m;
        return nullptr;
    }

    std::unique_ptr<samples::SampleApp> app;
};

TEST_F(SampleAppTest, DamagedOrMissingFilesChangeNothingButTheMessage) {
    TempDir dir;
    // The path is relative, so the tests must run from a directory that contains media.
    const std::vector<uint8_t> body = ReadBytes("media/chassis.knb");
    const std::vector<uint8_t> zone = ReadBytes("media/level.knz");
    ASSERT_GT(body.size(), 64u);
    ASSERT_GT(zone.size(), 64u);
    // Real files cut short keep a valid beginning, so the loader meets the damage only after it
    // has started reading; the noise file is wrong from its first byte.
    WriteBytes(dir.Path("cut.knb"), std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(body.size() / 2)));
    WriteBytes(dir.Path("cut.knz"), std::vector<uint8_t>(zone.begin(), zone.begin() + static_cast<long>(zone.size() / 3)));
    WriteBytes(dir.Path("noise.knz"), std::vector<uint8_t>(100, 0xAB));
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {dir.Path("cut.knb"), "damaged"},
        {dir.Path("cut.knz"), "damaged"},
        {dir.Path("noise.knz"), "damaged"},
        {dir.Path("missing.knb"), "no file"},
        {"", "Type the path"},
    };
    // Taken once before the loop, so every case is compared with the original scene and a change
    // left by an earlier case is not hidden.
    const int masses = Masses();
    const auto world = TPhysics::currentWorld;
    for (const auto& c : cases) {
        app->OpenFile(c.path);
        EXPECT_NE(app->fileMessage.find(c.says), std::string::npos) << c.path << ": " << app->fileMessage;
        EXPECT_FALSE(app->showingFile) << c.path;
        EXPECT_EQ(TPhysics::currentWorld, world) << c.path;
        EXPECT_EQ(Masses(), masses) << c.path;
    }
}

TEST_F(SampleAppTest, OpensABodyAndAZoneAndRestartsThem) {
    app->OpenFile("media/chassis.knb");
    ASSERT_TRUE(app->showingFile) << app->fileMessage;
    const int bodyMasses = app->file.body->mIndex;
    // Equality shows that the masses of the rope scene are gone and only those of the body remain.
    EXPECT_EQ(Masses(), bodyMasses);
    EXPECT_FALSE(app->file.slots.empty());
    app->Update({}, false);
    // The world has moved on by one update; restarting must load the same file again rather than
    // return to a built-in scene.
    app->Restart();
    EXPECT_TRUE(app->showingFile);
    EXPECT_EQ(Masses(), bodyMasses);

    app->OpenFile("media/level.knz");
    ASSERT_TRUE(app->showingFile) << app->fileMessage;
    // Exactly one zone also shows that opening a second file replaces the first instead of adding
    // to it.
    EXPECT_EQ(TPhysics::zoneList->Count(), 1u);
    EXPECT_GT(Masses(), 0);  // the balls that fall onto it
    EXPECT_FALSE(app->file.slots.empty());
}

TEST_F(SampleAppTest, ControlsReachTheWorldAndOutliveARestart) {
    app->controls.iterations = 7;
    app->controls.gravityX = 0.05f;
    app->controls.grid = true;
    app->controls.gridSize = 16;
    app->controls.postMode = TColEvent::MODE_REPLACE;
    // Setting a control alone does nothing to the world; Update is what carries the values over.
    app->Update({}, false);
    TPhysics& w = *TPhysics::currentWorld;
    EXPECT_EQ(w.i, 7);
    EXPECT_FLOAT_EQ(w.gravityX, 0.05f);
    EXPECT_NE(w.gridon, 0);
    EXPECT_EQ(w.gridsize, 16);
    EXPECT_EQ(TColEvent::postMode, TColEvent::MODE_REPLACE);

    app->Restart();
    app->Update({}, false);
    // Looks the world up again, because w was bound before the restart and Restart makes a new
    // one.
    EXPECT_EQ(TPhysics::currentWorld->i, 7);
    EXPECT_FLOAT_EQ(TPhysics::currentWorld->gravityX, 0.05f);
    // The mode is static and would outlive this test, so it is put back, and the update below
    // applies it.
    app->controls.postMode = TColEvent::MODE_UPDATE;
    app->Update({}, false);
}

TEST_F(SampleAppTest, SaveAndRestoreButtonsPutTheWorldBack) {
    EXPECT_FALSE(app->RestoreWorld());  // nothing kept yet
    for (int k = 0; k < 10; ++k) app->Update({}, false);
    app->SaveWorld();
    // The hash stands for the whole simulation state, so two equal values are taken as the same
    // world without comparing masses one by one.
    const uint64_t saved = TPhysics::StateHash();
    EXPECT_GT(app->SavedBytes(), 0u);
    app->controls.iterations = 9;
    for (int k = 0; k < 20; ++k) app->Update({}, false);
    // Without a real change in between, the comparison after restoring would prove nothing.
    ASSERT_NE(TPhysics::StateHash(), saved);

    EXPECT_TRUE(app->RestoreWorld());
    EXPECT_EQ(TPhysics::StateHash(), saved);
    EXPECT_EQ(app->controls.iterations, TPhysics::currentWorld->i);  // the sliders show the kept world
    // Moves the world away from the kept state, so that the second restore has something to undo.
    app->Update({}, false);
    EXPECT_TRUE(app->RestoreWorld());  // as often as wanted
    EXPECT_EQ(TPhysics::StateHash(), saved);

    app->Restart();  // a new world: what was kept belongs to the old one
    EXPECT_FALSE(app->RestoreWorld());
    EXPECT_EQ(app->SavedBytes(), 0u);
}

TEST_F(SampleAppTest, PausedWorldOnlyMovesBySingleSteps) {
    app->controls.paused = true;
    TMass* m = FirstMass(false);
    ASSERT_NE(m, nullptr);
    const float y0 = m->posY;
    // Updates still run while paused, handling controls and pointer, but they take no simulation
    // step.
    for (int k = 0; k < 5; ++k) app->Update({}, false);
    EXPECT_EQ(m->posY, y0);
    app->StepOnce();
    EXPECT_NE(m->posY, y0);
    // A single step is timed and recorded too, even though the world is paused.
    EXPECT_GT(app->stepStats.History().size(), 0u);
}

TEST_F(SampleAppTest, TheMouseCarriesAFrozenMassAndPullsAFreeOne) {
    app->controls.paused = true;  // only the drag moves anything
    TMass* pin = FirstMass(true);
    ASSERT_NE(pin, nullptr);
    samples::PointerState p;
    p.left = true;
    // Presses 3 pixels beside the centre to show that a grab needs only to be near. The mass then
    // lands at the pointer itself, so this offset is not kept.
    p.x = TPhysics::ScreenX(pin->posX, pin->posY) + 3;
    p.y = TPhysics::ScreenY(pin->posX, pin->posY);
    app->Update(p, false);  // grabs it
    p.x += 40;
    p.y += 30;
    app->Update(p, false);
    EXPECT_NEAR(TPhysics::ScreenX(pin->posX, pin->posY), p.x, 0.5f);
    EXPECT_NEAR(TPhysics::ScreenY(pin->posX, pin->posY), p.y, 0.5f);
    p.left = false;
    // The drag ends only when an update sees the button up; without it the next press would still
    // carry the pin.
    app->Update(p, false);

    TMass* free = FirstMass(false);
    p.left = true;
    p.x = TPhysics::ScreenX(free->posX, free->posY);
    p.y = TPhysics::ScreenY(free->posX, free->posY);
    app->Update(p, false);  // grabs it
    p.y -= 30;
    // Worked out before the update, as the target in world coordinates that the pull should aim
    // for.
    const float wantY = TPhysics::SimY(p.x, p.y);
    app->Update(p, false);
    // A free mass is given a velocity towards the pointer.
    EXPECT_LT(free->GetVY(), 0.0f);
    // The velocity is 0.6 of the distance left, so dividing by 0.6 gives the distance back. From y
    // = 100 to a target of 70 the velocity is -18, and 100 - 18 / 0.6 = 70. The position itself
    // has not moved, because the world is paused.
    EXPECT_NEAR(free->posY + free->GetVY() / 0.6f, wantY, 0.5f);
}

TEST_F(SampleAppTest, ADragFromEmptySpaceSpansABoxInsteadOfGrabbing) {
    // Looked up by name, so the test does not depend on the order of the scenes.
    app->StartScene(samples::SceneIndexOf("rays"));
    app->controls.paused = true;
    samples::PointerState p;
    p.left = true;
    p.x = TPhysics::ScreenX(150, 500);  // open air, far from every mass
    p.y = TPhysics::ScreenY(150, 500);
    app->Update(p, false);
    // Whether a drag grabs or selects is settled when the button goes down, so passing over balls
    // later must not change it.
    p.x = TPhysics::ScreenX(1500, 800);
    p.y = TPhysics::ScreenY(1500, 800);
    app->Update(p, false);  // over balls now: the box goes on, nothing is grabbed
    EXPECT_EQ(app->Dragged(), nullptr);
    float x1, y1, x2, y2;
    // The corners are filled in by the call and are in world coordinates, which lets them go
    // straight into QueryBox.
    ASSERT_TRUE(app->Selecting(x1, y1, x2, y2));
    EXPECT_NEAR(x1, 150, 0.5f);
    EXPECT_NEAR(y2, 800, 0.5f);
    EXPECT_GT(TPhysics::QueryBox(x1, y1, x2, y2).size(), 20u) << "the box covers the rows of balls";
    app->Draw();  // the box and the masses under it, lit
    p.left = false;
    // Releasing the button ends the selection, and Selecting then answers false.
    app->Update(p, false);
    EXPECT_FALSE(app->Selecting(x1, y1, x2, y2));
}

TEST_F(SampleAppTest, WheelZoomKeepsThePointsUnderThePointer) {
    samples::PointerState p;
    p.x = 200;
    p.y = 150;
    // The world point under the pointer before zooming. The pointer stays still, so the same
    // screen position must map to it afterwards, which means the view shifts as the scale grows.
    const float wx = TPhysics::SimX(p.x, p.y), wy = TPhysics::SimY(p.x, p.y);
    const float scale = TPhysics::currentWorld->drawScale;
    p.wheel = 2;
    app->Update(p, false);
    EXPECT_GT(TPhysics::currentWorld->drawScale, scale);
    EXPECT_NEAR(TPhysics::SimX(p.x, p.y), wx, 0.5f);
    EXPECT_NEAR(TPhysics::SimY(p.x, p.y), wy, 0.5f);
}

TEST(StepStats, KeepsTheLastSecondsOldestFirst) {
    samples::StepStats s;
    // Adds five values more than fit, so 0 to 4 are pushed out and 5 becomes the oldest.
    for (size_t k = 0; k < samples::StepStats::HISTORY + 5; ++k) s.Add(static_cast<float>(k));
    const std::vector<float> h = s.History();
    // Fatal on a mismatch, since front and back below need a history that is not empty.
    ASSERT_EQ(h.size(), samples::StepStats::HISTORY);
    EXPECT_EQ(h.front(), 5.0f);
    EXPECT_EQ(h.back(), static_cast<float>(samples::StepStats::HISTORY + 4));
    EXPECT_EQ(s.Last(), h.back());
    EXPECT_EQ(s.Max(), h.back());
    // The values rise by one each time, so their mean is the midpoint of the ends: 5, 6, 7 would
    // give 6.
    EXPECT_FLOAT_EQ(s.Mean(), (h.front() + h.back()) / 2);
}

}  // namespace
