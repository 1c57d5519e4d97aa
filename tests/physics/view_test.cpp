/*
 * Checks how world positions map to screen pixels and back, and what drawing through that mapping
 * lights up and leaves behind. The fixture opens a memory screen and then creates a world; the
 * static TPhysics calls act on that world without being handed it. Tests set the view's centre,
 * zoom and rotation, then compare converted coordinates or read pixels back. The platform's
 * drawing state is shared by all drawing calls, so the fixture resets it before and after each
 * test.
 */
#include <cmath>
#include <functional>

#include "physics_test.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"

namespace {

// An 800 x 600 memory screen and a world made on it.
class ViewTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ASSERT_TRUE(platform::MemoryGraphics(800, 600)) << platform::GraphicsError();
        platform::ResetDrawState();
        // The view's centre comes out as 400, 300, half the screen and not half of this world, so
        // the screen is opened first.
        world = TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    }
    void TearDown() override {
        platform::ResetDrawState();
        platform::EndGraphics();
        PhysicsTest::TearDown();
    }
    // Coordinates are cut to whole pixels, and the top byte is masked off, so a black pixel counts
    // as unlit whatever that byte holds.
    static bool Lit(float x, float y) {
        return (platform::ReadPixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF) != 0;
    }
    std::shared_ptr<TPhysics> world;
};

TEST_F(ViewTest, NewWorldShowsWorldCoordinatesAsPixels) {
    EXPECT_EQ(world->centerX, 400.0f);
    EXPECT_EQ(world->centerY, 300.0f);
    EXPECT_EQ(TPhysics::ScreenX(123, 45), 123.0f);
    EXPECT_EQ(TPhysics::ScreenY(123, 45), 45.0f);
    EXPECT_EQ(TPhysics::SimX(123, 45), 123.0f);
    EXPECT_EQ(TPhysics::SimY(123, 45), 45.0f);
    TPhysics::UpdateTransform();  // the same numbers by the formulas
    EXPECT_EQ(TPhysics::ScreenX(123, 45), 123.0f);
    EXPECT_EQ(world->drawOffsetX, 0.0f);
}

TEST_F(ViewTest, CentreZoomAndRotation) {
    TPhysics::SetDrawCoords(1000, 500);
    // The offset is the screen centre minus the view centre: 400 - 1000 = -600, and 300 - 500 =
    // -200 for y.
    EXPECT_EQ(world->drawOffsetX, -600.0f);
    EXPECT_EQ(world->drawOffsetY, -200.0f);
    EXPECT_EQ(TPhysics::ScreenX(1000, 500), 400.0f);
    EXPECT_EQ(TPhysics::ScreenY(1000, 500), 300.0f);

    TPhysics::SetDrawCoords(400, 300);
    TPhysics::SetDrawZoom(2);
    // Zoom spreads points from the screen centre: 400 + (500 - 400) * 2 = 600, and the inverse
    // halves the 200 back to 100.
    EXPECT_EQ(TPhysics::ScreenX(500, 300), 600.0f);
    EXPECT_EQ(TPhysics::SimX(600, 300), 500.0f);

    TPhysics::SetDrawZoom(1);
    TPhysics::SetDrawCoords(0, 0);
    TPhysics::SetDrawRotation(90);  // clockwise on screen
    // A quarter turn takes the offset (10, 0) to (0, 10), so the point lands below the centre. The
    // cosine of 90 degrees is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(TPhysics::ScreenX(10, 0), 400.0f, 1e-4);
    EXPECT_NEAR(TPhysics::ScreenY(10, 0), 310.0f, 1e-4);
}

TEST_F(ViewTest, ScreenAndWorldRoundTrip) {
    const float zooms[] = {0.25f, 1.0f, 2.0f, 3.7f};
    // Includes a negative angle and one beyond a full turn.
    const float rotations[] = {0.0f, 30.0f, 90.0f, -135.0f, 400.0f};
    const float points[][2] = {{0, 0}, {123.5f, -45}, {2048, 1536}, {-700, 900}};
    TPhysics::SetDrawCoords(900, 700);
    for (float z : zooms)
        for (float r : rotations) {
            TPhysics::SetDrawZoom(z);
            TPhysics::SetDrawRotation(r);
            for (const auto& p : points) {
                const float sx = TPhysics::ScreenX(p[0], p[1]);
                const float sy = TPhysics::ScreenY(p[0], p[1]);
                // At zoom 0.25 the way back multiplies a screen rounding error by four, so the
                // match is only approximate.
                EXPECT_NEAR(TPhysics::SimX(sx, sy), p[0], 2e-3f) << z << " " << r;
                EXPECT_NEAR(TPhysics::SimY(sx, sy), p[1], 2e-3f) << z << " " << r;
            }
            // The view centre is always at the screen centre.
            EXPECT_NEAR(TPhysics::ScreenX(900, 700), 400.0f, 1e-3f);
            EXPECT_NEAR(TPhysics::ScreenY(900, 700), 300.0f, 1e-3f);
        }
}

TEST_F(ViewTest, MouseMapsBackToTheWorld) {
    auto input = std::make_shared<platform::ScriptedInput>();
    platform::SetInputSource(input);
    TPhysics::SetDrawCoords(0, 0);
    TPhysics::SetDrawRotation(90);
    TPhysics::SetDrawZoom(2);
    input->SetMouse(400, 320);
    // The mouse is (0, 20) from the centre; zoom 2 makes that (0, 10), and turning back by 90
    // degrees gives (10, 0).
    EXPECT_NEAR(TPhysics::MouseX(), 10.0f, 1e-4);
    EXPECT_NEAR(TPhysics::MouseY(), 0.0f, 1e-4);
    platform::SetInputSource(nullptr);
}

TEST_F(ViewTest, DrawingLeavesTheDrawingStateAsItWas) {
    auto image = platform::CreateImage(8, 8);
    auto m = TMass::Create(100, 100, 1, 5, 0, 1);
    auto n = TMass::Create(140, 120, 1, 5, 0, 1);
    auto con = TConstraint::Create(m, n, 0, 1);
    const std::vector<float> square = {0, 0, 10, 0, 10, 10, 0, 10};
    const std::function<void()> draws[] = {
        [&] { TPhysics::DrawImage(image, 100, 100, 0); },
        [&] { TPhysics::DrawPoly(square, 100, 100); },
        [&] { TPhysics::DrawLine(0, 0, 50, 60); },
        [&] { TPhysics::DrawOval(10, 10, 20, 30); },
        [&] { TPhysics::DrawRect(10, 10, 20, 30); },
        [&] { m->Draw(); },
        [&] { con->Draw(); },
    };
    // View and caller state both hold unusual values, so a draw that put back plain defaults
    // instead of the caller's values would show.
    TPhysics::SetDrawRotation(25);
    TPhysics::SetDrawZoom(1.5f);
    platform::SetColor(10, 20, 30);
    platform::SetAlpha(0.75f);
    platform::SetBlend(platform::BLEND_ALPHA);
    platform::SetRotation(12.5f);
    platform::SetScale(2, 3);
    platform::SetOrigin(5, 6);
    // A copy, so that later draws cannot change the values compared against.
    const platform::DrawState before = platform::CurrentDrawState();
    int k = 0;
    for (const auto& draw : draws) {
        draw();
        const platform::DrawState& after = platform::CurrentDrawState();
        // Failures carry the draw's index in the list above, from zero. State is not set again
        // between draws, so one leak can also fail the draws after it.
        SCOPED_TRACE(k++);
        EXPECT_EQ(after.red, before.red);
        EXPECT_EQ(after.alpha, before.alpha);
        EXPECT_EQ(after.blend, before.blend);
        EXPECT_EQ(after.rotation, before.rotation);
        EXPECT_EQ(after.scaleX, before.scaleX);
        EXPECT_EQ(after.scaleY, before.scaleY);
        EXPECT_EQ(after.originX, before.originX);
        EXPECT_EQ(after.originY, before.originY);
    }
}

TEST_F(ViewTest, MassDrawsAtItsScreenPositionUnderAnyView) {
    struct Case { float zoom, rotation; };
    for (Case c : {Case{1, 0}, Case{2, 90}, Case{0.5f, -30}, Case{3, 200}}) {
        TPhysics::SetDrawCoords(300, 200);
        TPhysics::SetDrawZoom(c.zoom);
        TPhysics::SetDrawRotation(c.rotation);
        platform::Cls();
        platform::SetRotation(40);  // the mass ignores the caller's rotation
        auto m = TMass::Create(320, 190, 1, 8, 0, 1);
        m->Draw();
        platform::SetRotation(0);
        // For zoom 2 and rotation 90, the offset (20, -10) from the view centre doubles to (40,
        // -20) and turns to (20, 40), giving screen position (420, 340).
        const float sx = TPhysics::ScreenX(320, 190), sy = TPhysics::ScreenY(320, 190);
        const float r = 8 * c.zoom;
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " rotation " << c.rotation);
        EXPECT_TRUE(Lit(sx, sy));
        for (float a = 0; a < 360; a += 45) {
            const float ca = std::cos(a * 3.14159265f / 180), sa = std::sin(a * 3.14159265f / 180);
            // Eight directions are probed two pixels inside and outside the edge, which leaves
            // room for rounding. At zoom 0.5 the radius is 4, so the probes sit at 2 and 6.
            EXPECT_TRUE(Lit(sx + ca * (r - 2), sy + sa * (r - 2))) << a;
            EXPECT_FALSE(Lit(sx + ca * (r + 2), sy + sa * (r + 2))) << a;
        }
    }
}

// Under a caller's scale of 2, polygons keep the view's zoom and images take both.
TEST_F(ViewTest, PolygonsReplaceTheScaleImagesMultiplyIt) {
    auto image = platform::CreateImage(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) image->SetPixel(x, y, 0xFFFFFFFFu);
    const std::vector<float> square = {0, 0, 10, 0, 10, 10, 0, 10};

    platform::Cls();
    platform::SetScale(2, 2);
    TPhysics::DrawPoly(square, 100, 100);
    TPhysics::DrawImage(image, 300, 100, 0);
    platform::SetScale(1, 1);

    EXPECT_TRUE(Lit(105, 105));
    // The square ends at 110; had the caller's scale applied, it would reach 120 and light this
    // pixel.
    EXPECT_FALSE(Lit(115, 115));
    EXPECT_TRUE(Lit(305, 105));
    // The image's 10 pixels double to 20, covering 300 to 320, so 315 is lit and 325 is not.
    EXPECT_TRUE(Lit(315, 115));
    EXPECT_FALSE(Lit(325, 125));
}

}  // namespace
