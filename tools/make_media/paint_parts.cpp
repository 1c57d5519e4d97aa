// The buggy's wheels and body, the crate and the logo.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image.h"
#include "tools/make_media/canvas.h"
#include "tools/make_media/paint.h"

namespace media {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float PX = 1 / PART_SCALE;  // image pixels per world unit

const Colour RUBBER{0.15f, 0.14f, 0.14f};
const Colour TREAD{0.25f, 0.24f, 0.23f};
const Colour STEEL{0.72f, 0.72f, 0.75f};
const Colour SPOKE{0.84f, 0.82f, 0.76f};
const Colour ORANGE{0.93f, 0.50f, 0.12f};
const Colour HULL{0.86f, 0.33f, 0.12f};
const Colour HULL_DARK{0.55f, 0.18f, 0.08f};
const Colour CAGE{0.18f, 0.18f, 0.20f};
const Colour WOOD{0.78f, 0.58f, 0.34f};
const Colour WOOD_DARK{0.47f, 0.32f, 0.17f};

// With y growing downwards, positive angles turn clockwise on screen: 0 points right, 90 down and
// -90 up.
Vec Polar(float cx, float cy, float r, float degrees) {
    float a = degrees * PI / 180;
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

// Points of a world-unit shape around an origin, in image pixels.
std::vector<Vec> Scaled(std::initializer_list<Vec> pts, Vec origin) {
    std::vector<Vec> out;
    for (Vec p : pts) out.push_back({origin.x + p.x * PX, origin.y + p.y * PX});
    return out;
}

// Letters of the logo as strokes on a grid where the x-height is 1.
struct Glyph {
    float width;
    // Each inner list is one polyline. y 0 is the top of a small letter, 1 the baseline, and
    // negative values rise above.
    std::vector<std::vector<Vec>> strokes;
};

std::vector<Vec> Arc(float cx, float cy, float r, float from, float to, int steps = 16) {
    std::vector<Vec> pts;
    for (int i = 0; i <= steps; ++i) pts.push_back(Polar(cx, cy, r, from + (to - from) * i / steps));
    return pts;
}

// One entry per letter, in reading order, which PaintLogo sets from left to right. The second
// stroke of the i is its dot, kept 0.02 long so that PaintLogo can tell it from a stem.
std::vector<Glyph> KinetraGlyphs() {
    return {
        {0.62f, {{{0, -0.55f}, {0, 1}}, {{0.58f, 0.02f}, {0.04f, 0.58f}}, {{0.2f, 0.42f}, {0.62f, 1}}}},
        {0.0f, {{{0, 0.02f}, {0, 1}}, {{0, -0.36f}, {0, -0.34f}}}},
        {0.62f, {{{0, 0.02f}, {0, 1}}, Arc(0.31f, 0.34f, 0.31f, 180, 360), {{0.62f, 0.34f}, {0.62f, 1}}}},
        {0.7f, {{{0.02f, 0.5f}, {0.68f, 0.5f}}, Arc(0.35f, 0.5f, 0.34f, 0, -300)}},
        {0.5f, {{{0.16f, -0.4f}, {0.16f, 0.8f}}, Arc(0.38f, 0.8f, 0.22f, 180, 90), {{-0.02f, 0.02f}, {0.5f, 0.02f}}}},
        {0.48f, {{{0, 0.02f}, {0, 1}}, Arc(0.36f, 0.38f, 0.36f, 180, 285)}},
        {0.66f, {Arc(0.31f, 0.6f, 0.31f, 0, 360, 24), {{0.64f, 0.1f}, {0.64f, 1}}}},
    };
}

}  // namespace

std::shared_ptr<TImage> PaintWheel(float outerRadius) {
    // The 4 extra pixels leave about 2 on each side for the soft edge and the tread: a block ends
    // at r - 1.5 and its round cap adds 2, reaching r + 0.5. A radius of 20 gives size 84, c 42
    // and r 40.
    const int size = static_cast<int>(std::ceil(outerRadius * 2 * PX)) + 4;
    const float c = size / 2.0f, r = outerRadius * PX;
    Canvas canvas(size, size);
    canvas.FillCircle(c, c, r, RUBBER);
    for (int k = 0; k < 18; ++k) {  // tread blocks
        float a = k * 20.0f;
        canvas.Stroke(Polar(c, c, r - 5, a), Polar(c, c, r - 1.5f, a), 4, TREAD);
    }
    const float rim = r - 11;
    canvas.FillCircle(c, c, rim, Colour{0.1f, 0.1f, 0.11f});
    canvas.Ring(c, c, rim - 4, rim, STEEL);
    // Spokes end in the middle of the steel ring and are painted over it. The single orange one
    // makes the wheel's turning visible.
    for (int k = 0; k < 5; ++k) canvas.Stroke({c, c}, Polar(c, c, rim - 2, k * 72.0f), 4.5f, k == 0 ? ORANGE : SPOKE);
    canvas.FillCircle(c, c, 7, ORANGE);
    canvas.FillCircle(c, c, 3, Colour{0.2f, 0.12f, 0.05f});
    return canvas.ToImage(IMAGE_FILTERED);
}

std::shared_ptr<TImage> PaintChassis() {
    // World units around mass 0: x -64..64, y -52..16; the wheels' hubs sit
    // 24 below mass 0, so the hull stays above them and they show.
    const int width = static_cast<int>(128 * PX), height = static_cast<int>(68 * PX);
    const Vec o{CHASSIS_ORIGIN_X * PX, CHASSIS_ORIGIN_Y * PX};
    Canvas canvas(width, height);
    // Thruster nozzle under the floor, where the exhaust leaves.
    canvas.FillPolygon(Scaled({{-6, 2}, {6, 2}, {9, 13}, {-9, 13}}, o), Colour{0.25f, 0.25f, 0.27f});
    canvas.FillPolygon(Scaled({{-9, 11}, {9, 11}, {10, 14}, {-10, 14}}, o), ORANGE);
    // Roll cage behind the hull.
    auto cage = Scaled({{-32, -18}, {-20, -46}, {14, -46}, {30, -18}}, o);
    // The feet of the cage at y -18 lie inside the hull, which is painted later and hides them.
    canvas.Polyline(cage, 3.2f * PX, CAGE);
    canvas.Stroke(cage[1], Scaled({{4, -19}}, o)[0], 2.4f * PX, CAGE);
    // Driver.
    canvas.FillCircle(o.x - 4 * PX, o.y - 31 * PX, 8.5f * PX, Colour{0.95f, 0.92f, 0.85f});
    canvas.FillPolygon(Scaled({{-1, -35}, {5, -33}, {5, -27}, {-1, -28}}, o), Colour{0.15f, 0.2f, 0.3f});
    // Hull, with arches over the wheels.
    std::vector<Vec> hull = Scaled({{-62, -6}, {-56, -16}, {-38, -21}, {-22, -23}, {22, -23}, {44, -18},
                                    {60, -9}, {62, 0}, {56, 3}},
                                   o);
    // Arches of radius 27 about the hubs, from where they leave the floor.
    for (float a = 51; a <= 129.5f; a += 13) hull.push_back(Polar(o.x + 32 * PX, o.y + 24 * PX, 27 * PX, -a));
    // The outline runs on from right to left along the floor at y 3. The arches meet it there
    // because 27 * sin 51 degrees is about 21 and the hub is at 24. Steps of 13 degrees give seven
    // points, from 51 to 129.
    hull.push_back({o.x, o.y + 3 * PX});
    for (float a = 51; a <= 129.5f; a += 13) hull.push_back(Polar(o.x - 32 * PX, o.y + 24 * PX, 27 * PX, -a));
    hull.push_back({o.x - 58 * PX, o.y + 3 * PX});
    canvas.FillPolygon(hull, [&](float, float y) {
        // t goes from 0 at the hull's top, y -23, to 1 at the floor, 26 units lower; squaring it
        // keeps the upper half light, with a mix of 0.25 halfway.
        float t = (y - (o.y - 23 * PX)) / (26 * PX);
        return Mix(HULL, HULL_DARK, std::clamp(t * t, 0.0f, 1.0f));
    });
    canvas.Polyline(Scaled({{-56, -9}, {-22, -13}, {24, -13}, {56, -8}}, o), 1.6f * PX, Colour{1, 0.8f, 0.4f, 0.8f});
    canvas.FillCircle(o.x + 57 * PX, o.y - 7 * PX, 3 * PX, Colour{1, 0.95f, 0.6f});     // headlight
    canvas.FillCircle(o.x - 59 * PX, o.y - 5 * PX, 2.2f * PX, Colour{0.9f, 0.1f, 0.1f});  // tail light
    return canvas.ToImage(IMAGE_FILTERED);
}

std::shared_ptr<TImage> PaintCrate(float side) {
    // The pad is in pixels and not scaled: a side of 20 gives 40 + 4 = 44 pixels, with the wood
    // from a 2 to b 42.
    const int size = static_cast<int>(std::ceil(side * PX + 2 * CRATE_IMAGE_PAD));
    const float a = CRATE_IMAGE_PAD, b = size - CRATE_IMAGE_PAD, w = b - a;
    Canvas canvas(size, size);
    // Vertical boards with their own shade and a fine grain.
    const int boards = 4;
    for (int k = 0; k < boards; ++k) {
        float x0 = a + w * k / boards, x1 = a + w * (k + 1) / boards;
        float tone = 0.9f + 0.16f * Noise(k * 3.7f, 1.3f, 9);
        // The grain is stretched along y, since x is divided by 2.5 and y by 18; the seed 5 + k
        // gives each board its own pattern.
        canvas.FillPolygon({{x0, a}, {x1, a}, {x1, b}, {x0, b}}, [&](float x, float y) {
            return Shade(WOOD, tone * (0.9f + 0.2f * Fractal(x / 2.5f, y / 18, 5 + k, 2)));
        });
        // Drawn once both boards beside the seam are filled, or board k would cover half of it.
        if (k) canvas.Stroke({x0, a}, {x0, b}, 1.4f, WOOD_DARK);
    }
    // A frame and a diagonal brace, nailed at the corners.
    const float frame = 0.17f * w;
    const Colour beam = Shade(WOOD, 1.08f);
    // The brace gets a dark edge so that it reads at the game's small scale.
    canvas.Stroke({a + frame, b - frame}, {b - frame, a + frame}, frame * 0.85f + 2.4f, WOOD_DARK);
    canvas.Stroke({a + frame, b - frame}, {b - frame, a + frame}, frame * 0.85f, Shade(WOOD, 1.04f));
    // Running half a frame inside the edge, the stroke fills the band from a to a + frame. It
    // comes after the brace to cover the round caps that run into it.
    canvas.Polyline({{a + frame / 2, a + frame / 2}, {b - frame / 2, a + frame / 2}, {b - frame / 2, b - frame / 2},
                     {a + frame / 2, b - frame / 2}},
                    frame, beam, true);
    canvas.Polyline({{a + 0.8f, a + 0.8f}, {b - 0.8f, a + 0.8f}, {b - 0.8f, b - 0.8f}, {a + 0.8f, b - 0.8f}}, 1.6f,
                    WOOD_DARK, true);
    canvas.Polyline({{a + frame, a + frame}, {b - frame, a + frame}, {b - frame, b - frame}, {a + frame, b - frame}},
                    1.2f, WOOD_DARK, true);
    for (Vec n : {Vec{a + frame / 2, a + frame / 2}, Vec{b - frame / 2, a + frame / 2}, Vec{a + frame / 2, b - frame / 2},
                  Vec{b - frame / 2, b - frame / 2}})
        canvas.FillCircle(n.x, n.y, 2.0f, Colour{0.3f, 0.3f, 0.32f});
    return canvas.ToImage(IMAGE_FILTERED);
}

std::shared_ptr<TImage> PaintLogo() {
    const int width = 180, height = 140;
    Canvas canvas(width, height);
    // A little soft body: five masses held by springs.
    const Vec centre{90, 36};
    std::vector<Vec> masses;
    for (int k = 0; k < 5; ++k) masses.push_back(Polar(centre.x, centre.y, 26, -90 + k * 72.0f));
    // j starts past i, so each pair is joined once: ten springs for five masses. The circles
    // follow and cover their ends.
    for (size_t i = 0; i < masses.size(); ++i)
        for (size_t j = i + 1; j < masses.size(); ++j) canvas.Stroke(masses[i], masses[j], 2, Colour{0.75f, 0.78f, 0.85f});
    for (Vec m : masses) canvas.FillCircle(m.x, m.y, 6.5f, ORANGE);
    // The name.
    const float xHeight = 26, gap = 0.34f, thickness = 6.5f;
    std::vector<Glyph> glyphs = KinetraGlyphs();
    // Starting at -gap cancels the gap added after the last letter. Here total is 5.62, or about
    // 146 pixels, so x starts near 17.
    float total = -gap;
    for (const Glyph& g : glyphs) total += g.width + gap;
    float x = (width - total * xHeight) / 2;
    const float top = 92;
    for (const Glyph& g : glyphs) {
        for (const auto& stroke : g.strokes) {
            std::vector<Vec> pts;
            for (Vec p : stroke) pts.push_back({x + p.x * xHeight, top + p.y * xHeight});
            // The dot is 0.02 * 26 = 0.52 pixels high, under the limit of 1, while the stem of the
            // i is about 25 pixels long and goes to Polyline.
            if (pts.size() == 2 && pts[0].x == pts[1].x && std::fabs(pts[0].y - pts[1].y) < 1)
                canvas.FillCircle(pts[0].x, pts[0].y, thickness * 0.62f, ORANGE);  // the dot of the i
            else
                canvas.Polyline(pts, thickness, Colour{0.96f, 0.96f, 0.96f});
        }
        x += (g.width + gap) * xHeight;
    }
    return canvas.ToImage(IMAGE_FILTERED | IMAGE_MIPMAPPED);
}

}  // namespace media
