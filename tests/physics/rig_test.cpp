/*
 * Checks how a rig keeps its settings and how it puts its image on the screen. Plain getters show
 * the defaults and the clamping; the drawing tests render into a small memory screen and read
 * single pixels back. There a rig takes its place from a mass and its direction from a constraint,
 * if it has one, plus its own angle. It blends its colour and alpha with the caller's draw state,
 * which it must restore, and a body draws its rigs in slot order.
 */
#include "body_test.h"
#include "platform/display.h"
#include "platform/draw.h"

namespace {

TEST(RigTest, CreateDefaultsAndClamping) {
    auto m = TMass::Create(0, 0, 1, 1, 0, 0);
    auto rig = TRig::Create(nullptr, m, nullptr, 30);
    EXPECT_EQ(rig->GetName(), "Rig");
    EXPECT_EQ(rig->GetMass(), m);
    EXPECT_EQ(rig->GetAngle(), 30.0f);
    float sx = 0, sy = 0;
    rig->GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    int r = 0, g = 0, b = 0;
    rig->GetColor(r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{255, 255, 255}));
    EXPECT_EQ(rig->GetAlpha(), 1.0f);
    EXPECT_EQ(rig->GetBlend(), 1);

    rig->SetColor(300, -4, 128);
    rig->GetColor(r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{255, 0, 128}));
    // Every value from 0 to 255 has to survive being set and read back, which a lossy conversion
    // inside the rig would break for some of them.
    for (int v = 0; v <= 255; ++v) {
        rig->SetColor(v, v, v);
        rig->GetColor(r, g, b);
        ASSERT_EQ(r, v);
    }
    rig->SetAlpha(1.5f);
    EXPECT_EQ(rig->GetAlpha(), 1.0f);
    rig->SetAlpha(-1);
    EXPECT_EQ(rig->GetAlpha(), 0.0f);
    // Unlike colour and alpha, the scale is not clamped: negative and zero values are kept.
    rig->SetScale(-2, 0);
    rig->GetScale(sx, sy);
    EXPECT_EQ(sx, -2.0f);
    EXPECT_EQ(sy, 0.0f);
}

// A 200 x 200 memory screen with an identity view; the rig draws a white
// bar 21 pixels long whose handle is its left end, on a mass at (100, 100).
class RigDrawTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        OpenPixelWorld();
        bar = SolidImage(21, 3);
        // Handle row 1 is the middle of the three rows, so the bar turns about its left end and
        // stays centred on the mass's line.
        platform::SetImageHandle(*bar, 0, 1);
        mass = TMass::Create(100, 100, 1, 1, 0, 0);
        below = TMass::Create(100, 110, 1, 1, 0, 0);  // from mass: 90 degrees
    }
    void TearDown() override {
        ClosePixelWorld();
        PhysicsTest::TearDown();
    }

    ImagePtr bar;
    std::shared_ptr<TMass> mass, below;
};

// The y axis points down, so 90 degrees leads to (100, 115). The constraint towards the lower mass
// adds its own 90, and with the rig's 90 the bar points to 180 degrees, at (85, 100).
TEST_F(RigDrawTest, TurnsWithItsConstraintPlusItsAngle) {
    struct Case {
        bool withConstraint;
        float angle;
        int litX, litY;  // a point 15 pixels along the expected direction
    };
    const Case cases[] = {
        {false, 0, 115, 100}, {false, 90, 100, 115}, {true, 0, 100, 115}, {true, 90, 85, 100},
    };
    for (const Case& c : cases) {
        platform::Cls();
        auto con = c.withConstraint ? TConstraint::Create(mass, below, 0, 1) : nullptr;
        TRig::Create(bar, mass, con, c.angle)->Draw();
        EXPECT_EQ(Rgb(c.litX, c.litY), 0xFFFFFFu) << c.withConstraint << " " << c.angle;
        // Only that direction: the other three are dark.
        int lit = 0;
        for (auto [x, y] : {std::pair{115, 100}, {100, 115}, {85, 100}, {100, 85}}) lit += Rgb(x, y) != 0;
        EXPECT_EQ(lit, 1) << c.withConstraint << " " << c.angle;
    }
}

TEST_F(RigDrawTest, TintsAndFadesTheCurrentStateAndPutsItBack) {
    auto rig = TRig::Create(bar, mass, nullptr, 0);
    rig->SetColor(128, 255, 255);
    rig->SetBlend(platform::BLEND_SOLID);
    // Each setting differs from what the rig draws with, so a value that leaked into the drawing
    // or was not put back would show.
    platform::SetColor(255, 128, 0);
    platform::SetAlpha(0.8f);
    platform::SetBlend(platform::BLEND_ALPHA);
    platform::SetRotation(7);
    platform::SetScale(2, 3);
    const platform::DrawState before = platform::CurrentDrawState();

    rig->Draw();
    EXPECT_EQ(Rgb(110, 100), 0x808000u);  // (255, 128, 0) times (128, 255, 255) / 255
    // With the caller's rotation of 7 degrees the bar would lie about 2 pixels lower here and miss
    // this point.
    EXPECT_EQ(Rgb(118, 100), 0x808000u);
    EXPECT_EQ(Rgb(125, 100), 0u);         // the rig's scale 1 replaced the caller's 2
    const platform::DrawState after = platform::CurrentDrawState();
    EXPECT_EQ((std::array{after.red, after.green, after.blue}), (std::array{255, 128, 0}));
    EXPECT_EQ(after.alpha, before.alpha);
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_EQ(after.scaleX, before.scaleX);
    EXPECT_EQ(after.scaleY, before.scaleY);

    // Mask blending drops what ends below alpha one half: 0.8 x 0.5 does,
    // the rig's 0.5 alone would not.
    platform::Cls();
    rig->SetBlend(platform::BLEND_MASK);
    rig->SetAlpha(0.5f);
    rig->Draw();
    EXPECT_EQ(Rgb(110, 100), 0u);
    // The product is now 1.0 x 0.5, which is not below one half, so the same rig appears.
    platform::SetAlpha(1.0f);
    rig->Draw();
    EXPECT_NE(Rgb(110, 100), 0u);
}

// The images overlap, so the pixel shows whichever rig was drawn last. Slot 2 held a red one; had
// it still been drawn, it would cover the green of slot 1. After the swap red is in slot 1 and on
// top.
TEST_F(RigDrawTest, BodyDrawsItsRigsInSlotOrder) {
    TAdvBody body;
    body.MassAdd(100, 100, 1, 1, 0, 0);
    body.ImageAdd(SolidImage(5, 5, 0xFFFF0000));
    body.ImageAdd(SolidImage(5, 5, 0xFF00FF00));
    body.RigAdd(0, 0, -1, 0);
    body.RigAdd(1, 0, -1, 0);
    body.RigAdd(0, 0, -1, 0);
    body.RigRemove(2);  // a hole is skipped
    body.Draw();
    EXPECT_EQ(Rgb(102, 102), 0x00FF00u);
    body.RigSwapIndex(0, 1);
    body.Draw();
    EXPECT_EQ(Rgb(102, 102), 0xFF0000u);
}

// The pixel read is one that the bar covers when both image and mass are there.
TEST_F(RigDrawTest, WithoutImageOrMassDrawsNothing) {
    TRig::Create(nullptr, mass, nullptr, 0)->Draw();
    TRig::Create(bar, nullptr, nullptr, 0)->Draw();
    EXPECT_EQ(Rgb(110, 100), 0u);
}

}  // namespace
