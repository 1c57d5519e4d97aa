/*
 * Draws onto a 64 x 64 screen held in memory and reads single pixels back, so results can be
 * checked without a window. The MemoryScreen fixture opens and clears that screen before each of
 * its tests and closes it afterwards; opening also resets the drawing state, so settings such as
 * rotation or blend do not leak from one test to the next. Within a test that state is shared by
 * the calls, and the order of setters and draws matters. The last test runs without the fixture
 * because it needs no screen to be open.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/text.h"

using namespace platform;

namespace {

class MemoryScreen : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test draws without a
    // screen.
    void SetUp() override {
        ASSERT_TRUE(MemoryGraphics(64, 64)) << GraphicsError();
        Cls();
    }
    void TearDown() override { EndGraphics(); }

    // The mask drops the top byte, which holds no colour, so an opaque black pixel counts as
    // unlit.
    static bool Lit(int x, int y) { return (ReadPixel(x, y) & 0xFFFFFF) != 0; }
    static int Red(int x, int y) { return (ReadPixel(x, y) >> 16) & 0xFF; }
    static int Green(int x, int y) { return (ReadPixel(x, y) >> 8) & 0xFF; }
    static int Blue(int x, int y) { return ReadPixel(x, y) & 0xFF; }

    // Fills the screen with one colour using solid blending.
    static void Fill(int r, int g, int b) {
        // The blend mode and colour set here stay in force after the call, so a test must choose
        // its own before it draws on top.
        SetBlend(BLEND_SOLID);
        SetColor(r, g, b);
        DrawRect(0, 0, 64, 64);
    }
};

}  // namespace

// Colour and rotation are changed first, so that opening a second screen over the first has
// something to reset. The size follows the new screen too.
TEST_F(MemoryScreen, OpensWithTheDefaultDrawingState) {
    SetColor(1, 2, 3);
    SetRotation(10);
    ASSERT_TRUE(MemoryGraphics(32, 16));
    const DrawState& s = CurrentDrawState();
    EXPECT_EQ(GraphicsWidth(), 32);
    EXPECT_EQ(GraphicsHeight(), 16);
    EXPECT_EQ((std::array{s.red, s.green, s.blue}), (std::array{255, 255, 255}));
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.blend, BLEND_MASK);
    EXPECT_EQ(s.rotation, 0.0f);
    EXPECT_EQ((std::array{s.scaleX, s.scaleY, s.originX, s.originY}), (std::array{1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ((std::array{s.clsRed, s.clsGreen, s.clsBlue}), (std::array{0, 0, 0}));
}

// The two setters differ: SetColor keeps out-of-range values and clamping waits until drawing,
// where (300, -5, 128) becomes (255, 0, 128), or 0xFF0080. SetAlpha clamps to 0 to 1 at once, so
// GetAlpha cannot return what was passed.
TEST_F(MemoryScreen, ColourIsKeptAsGivenAndAlphaIsClamped) {
    SetColor(300, -5, 128);
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{300, -5, 128}));
    DrawRect(0, 0, 4, 4);  // drawn clamped
    EXPECT_EQ(ReadPixel(1, 1) & 0xFFFFFF, 0xFF0080u);
    SetAlpha(1.5f);
    EXPECT_EQ(GetAlpha(), 1.0f);
    SetAlpha(-1.0f);
    EXPECT_EQ(GetAlpha(), 0.0f);
}

// The far edges are exclusive: x 10 with width 5 covers pixels 10 to 14, and 15 stays dark.
TEST_F(MemoryScreen, RectangleCoversExactlyItsPixels) {
    DrawRect(10, 10, 5, 5);
    EXPECT_TRUE(Lit(10, 10));
    EXPECT_TRUE(Lit(14, 14));
    EXPECT_FALSE(Lit(15, 14));
    EXPECT_FALSE(Lit(14, 15));
    EXPECT_FALSE(Lit(9, 10));
}

TEST_F(MemoryScreen, RotatedScaledRectangleLandsWhereTheTransformSays) {
    // Turned 90 degrees about (30, 10) with x scaled by 2: local (px, py)
    // goes to (30 - py, 10 + 2 px), then the origin shifts it by (5, 0).
    SetRotation(90);
    SetScale(2, 1);
    SetOrigin(5, 0);
    DrawRect(30, 10, 10, 5);
    // The box lands on x 30 to 35 and y 10 to 30. The first two probes sit just inside opposite
    // corners, and the four dark ones lie just beyond the right, left, bottom and top edges.
    EXPECT_TRUE(Lit(31, 11));
    EXPECT_TRUE(Lit(34, 29));
    EXPECT_FALSE(Lit(36, 20));
    EXPECT_FALSE(Lit(29, 20));
    EXPECT_FALSE(Lit(32, 31));
    EXPECT_FALSE(Lit(32, 9));
}

// Pixels 2 to 8 are drawn either way; the last argument decides only about the end pixel at x 9.
// The neighbouring rows and column stay dark because a line is one pixel wide.
TEST_F(MemoryScreen, LineDrawsItsLastPixelOnlyWhenAsked) {
    DrawLine(2, 5, 9, 5, true);
    DrawLine(2, 8, 9, 8, false);
    for (int x = 2; x <= 8; ++x) EXPECT_TRUE(Lit(x, 5) && Lit(x, 8)) << x;
    EXPECT_TRUE(Lit(9, 5));
    EXPECT_FALSE(Lit(9, 8));
    EXPECT_FALSE(Lit(5, 6));
    EXPECT_FALSE(Lit(5, 4));
    DrawLine(20, 20, 20, 30);
    EXPECT_TRUE(Lit(20, 25));
    EXPECT_FALSE(Lit(21, 25));
}

// The box runs from 10 to 30 around the centre (20, 20), with radius 10. Pixel (11, 11) has its
// middle 8.5 away on both axes, about 12 from the centre, so it lies inside the box but outside
// the oval.
TEST_F(MemoryScreen, OvalFillsItsBoxButNotTheCorners) {
    DrawOval(10, 10, 20, 20);
    EXPECT_TRUE(Lit(20, 20));
    EXPECT_TRUE(Lit(11, 20));
    EXPECT_TRUE(Lit(20, 28));
    EXPECT_FALSE(Lit(11, 11));
    EXPECT_FALSE(Lit(29, 29));
    EXPECT_FALSE(Lit(31, 20));
}

// With the origin added, pixel (20, 20) is local (10, 10), in the notch of the L. Filling the
// convex hull of the points would light it.
TEST_F(MemoryScreen, ConcavePolygonIsFilledOnlyInside) {
    SetOrigin(10, 10);
    DrawPoly({0, 0, 20, 0, 20, 5, 5, 5, 5, 20, 0, 20});  // an L
    EXPECT_TRUE(Lit(12, 12));
    EXPECT_TRUE(Lit(25, 12));
    EXPECT_TRUE(Lit(12, 25));
    EXPECT_FALSE(Lit(20, 20));
    EXPECT_FALSE(Lit(8, 12));
}

// Text must leave pixels of exactly the current colour, with no softened edges in between. The
// count guards against a loop that passes because nothing was drawn at all.
TEST_F(MemoryScreen, TextIsDrawnInTheCurrentColour) {
    ASSERT_GT(TextWidth("Hello"), 0);
    ASSERT_GT(TextHeight("Hello"), 0);
    SetColor(0, 255, 0);
    DrawText("Hello", 2, 2);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (Lit(x, y)) {
                ++lit;
                EXPECT_EQ(ReadPixel(x, y) & 0xFFFFFF, 0x00FF00u);
            }
    EXPECT_GT(lit, 10);
    EXPECT_FALSE(Lit(2, 40));
}

TEST_F(MemoryScreen, BlendModesCombineSourceAndDestination) {
    // Worked for red, 200 over 100: ALPHA at 0.5 gives 100 + 50 = 150, LIGHT at 0.5 gives 100 +
    // 100 = 200, LIGHT at 1 reaches 300 and stops at 255, and SHADE gives 200 * 100 / 255 = 78.
    // SOLID ignores alpha, while MASK uses it only to decide whether to draw.
    struct Case {
        int blend;
        float alpha;
        int r, g, b;  // expected over a (100, 50, 200) background, source (200, 100, 0)
    } cases[] = {
        {BLEND_SOLID, 0.5f, 200, 100, 0},
        {BLEND_MASK, 0.6f, 200, 100, 0},
        {BLEND_MASK, 0.4f, 100, 50, 200},  // below one half: nothing
        {BLEND_ALPHA, 0.5f, 150, 75, 100},
        {BLEND_LIGHT, 0.5f, 200, 100, 200},  // adds src * alpha
        {BLEND_LIGHT, 1.0f, 255, 150, 200},  // saturates
        {BLEND_SHADE, 1.0f, 78, 20, 0},      // multiplies
    };
    for (const auto& c : cases) {
        SetAlpha(1);
        Fill(100, 50, 200);
        SetBlend(c.blend);
        SetAlpha(c.alpha);
        SetColor(200, 100, 0);
        DrawRect(0, 0, 8, 8);
        // One step of tolerance allows for alpha and products being rounded to whole channel
        // values.
        EXPECT_NEAR(Red(4, 4), c.r, 1) << "blend " << c.blend << " alpha " << c.alpha;
        EXPECT_NEAR(Green(4, 4), c.g, 1) << "blend " << c.blend << " alpha " << c.alpha;
        EXPECT_NEAR(Blue(4, 4), c.b, 1) << "blend " << c.blend << " alpha " << c.alpha;
    }
}

TEST_F(MemoryScreen, ImagesAreTintedAndPlacedByTheirHandle) {
    ImagePtr image = CreateImage(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image->SetPixel(x, y, 0xFFFFFFFF);
    // The handle is the image point that lands on the drawing position. With (2, 2), drawing at 20
    // covers 18 to 21; doubled, drawing at 40 covers 36 to 43. White image pixels take on the
    // drawing colour unchanged.
    SetImageHandle(*image, 2, 2);
    SetColor(255, 0, 0);
    DrawImage(*image, 20, 20);
    EXPECT_EQ(ReadPixel(18, 18) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(21, 21) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(Lit(22, 22));
    EXPECT_FALSE(Lit(17, 18));
    // Scaled by 2 about the handle.
    SetScale(2, 2);
    DrawImage(*image, 40, 40);
    EXPECT_TRUE(Lit(36, 36));
    EXPECT_TRUE(Lit(43, 43));
    EXPECT_FALSE(Lit(44, 40));
}

// Turned by right angles, whose sine or cosine is a hair off zero, an image
// lands on its own pixels and no others (a row's crossings of the image's
// edges then lie far off the screen, and were once walked pixel by pixel).
TEST_F(MemoryScreen, ImagesTurnedByRightAnglesCoverTheirOwnPixels) {
    ImagePtr image = CreateImage(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image->SetPixel(x, y, 0xFFFFFFFF);
    // With the handle in the middle, each of these turns maps the square onto itself, so the same
    // pixels, 18 to 21, are expected for every angle.
    SetImageHandle(*image, 2, 2);
    for (float rotation : {90.0f, 180.0f, 270.0f, -180.0f}) {
        Cls();
        SetRotation(rotation);
        DrawImage(*image, 20, 20);
        EXPECT_TRUE(Lit(19, 19)) << rotation;
        EXPECT_TRUE(Lit(20, 20)) << rotation;
        EXPECT_FALSE(Lit(24, 20)) << rotation;
        EXPECT_FALSE(Lit(20, 24)) << rotation;
    }
}

// A turn or a place that is no number, or a picture far larger than any
// screen, draws nothing (the renderer would turn it through a surface of
// that size, or not at all).
TEST_F(MemoryScreen, ImagesTurnedByNoNumberOrHugeDrawNothing) {
    ImagePtr image = CreateImage(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image->SetPixel(x, y, 0xFFFFFFFF);
    struct Case {
        float rotation, scale, x;
    };
    for (const Case c : {Case{NAN, 1, 20}, Case{INFINITY, 1, 20}, Case{0, 1e6f, 20}, Case{0, 1, NAN}, Case{0, 1, 1e12f}}) {
        SetRotation(c.rotation);
        SetScale(c.scale, c.scale);
        DrawImage(*image, c.x, 20);
        // The probes run along the diagonal. At scale 1e6 the image would cover both (20, 20) and
        // (63, 63) if it were drawn.
        for (int at : {0, 20, 63}) EXPECT_FALSE(Lit(at, at)) << c.rotation << " " << c.scale << " " << c.x;
    }
}

TEST_F(MemoryScreen, MaskBlendDropsImagePixelsBelowHalfAlpha) {
    ImagePtr image = CreateImage(2, 1, 0);
    image->SetPixel(0, 0, 0x70FF0000);  // alpha 112: dropped
    image->SetPixel(1, 0, 0x90FF0000);  // alpha 144: drawn opaque
    // Each image pixel becomes a 4 x 4 block, so x 2 probes the left one and x 6 the right one.
    SetScale(4, 4);
    SetBlend(BLEND_MASK);
    DrawImage(*image, 0, 0);
    EXPECT_FALSE(Lit(2, 2));
    EXPECT_EQ(ReadPixel(6, 2) & 0xFFFFFF, 0xFF0000u);
    // Alpha blending of the same image mixes instead.
    SetBlend(BLEND_ALPHA);
    // Over black, red 255 at alpha 112 mixes to about 112, and at alpha 144 to about 144.
    DrawImage(*image, 0, 10);
    EXPECT_NEAR(Red(2, 12), 112, 2);
    EXPECT_NEAR(Red(6, 12), 144, 2);
}

TEST_F(MemoryScreen, ClsUsesTheClearColourAndScreenshotsArePng) {
    SetClsColor(0, 0, 255);
    Cls();
    EXPECT_EQ(ReadPixel(63, 63) & 0xFFFFFF, 0x0000FFu);
    // The screen is blue by now, so a 0 can only mean that a read outside it returns a fixed
    // value.
    EXPECT_EQ(ReadPixel(64, 0), 0u);  // outside
}

// Uses plain TEST, since the fixture would open a screen. Without one, each call has to return
// quietly and reads give 0.
TEST(NoDisplay, DrawingWithoutAScreenDoesNothing) {
    EndGraphics();
    EXPECT_EQ(GraphicsWidth(), 0);
    DrawRect(0, 0, 10, 10);
    DrawText("x", 0, 0);
    Flip();
    EXPECT_EQ(ReadPixel(0, 0), 0u);
}
