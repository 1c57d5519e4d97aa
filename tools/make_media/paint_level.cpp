// The landscape: a painted desert at night. Above the ground the picture is
// mostly transparent, so the black screen shows through as the night sky
// and what the game draws beneath the level (the entry and exit marks)
// stays visible.

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "tools/make_media/canvas.h"
#include "tools/make_media/level_shape.h"
#include "tools/make_media/paint.h"

namespace media {

namespace {

constexpr int SAMPLES = 4;  // per pixel and axis, for smooth ground edges

const Colour CRUST{0.93f, 0.80f, 0.56f};
const Colour SAND{0.80f, 0.51f, 0.30f};
const Colour ROCK_LIGHT{0.60f, 0.33f, 0.21f};
const Colour ROCK_DARK{0.43f, 0.24f, 0.17f};
const Colour DEEP{0.20f, 0.12f, 0.11f};
const Colour RIDGE{0.33f, 0.24f, 0.44f};
const Colour GLOW{0.95f, 0.55f, 0.30f};
const Colour MOON{0.96f, 0.93f, 0.82f};

float Smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Colour GroundColour(float x, float y, float depth) {
    // Fractal shifts y by up to 60 units, which bends the bands; one light and dark pair spans
    // about 163 units (2 pi times 26).
    float strata = std::sin((y + 60 * Fractal(x / 320, y / 320, 11, 2)) / 26) * 0.5f + 0.5f;
    Colour rock = Mix(ROCK_LIGHT, ROCK_DARK, strata);
    Colour c = Mix(SAND, rock, Smoothstep(depth / 60));
    // The cap is reached at depth 560, so some of the rock colour survives further down.
    c = Mix(c, DEEP, std::min(depth / 800, 0.7f));
    c = Shade(c, 0.88f + 0.24f * Fractal(x / 24, y / 24, 7, 2));
    if (depth > 12 && Noise(x / 7, y / 7, 23) > 0.86f) c = Shade(c, 0.72f);  // pebbles
    // This comes last so that the surface shows plain CRUST whatever the shading above; it is gone
    // 6 units, or 3 pixels, down.
    if (depth < 6) c = Mix(CRUST, c, depth / 6);
    return c;
}

// The distant ridge line, a haze that fades towards its foot.
float RidgeAt(float x) { return 860 - 300 * Fractal(x / 650, 0.5f, 31, 4); }

Colour SkyColour(int px, int py, float x, float y) {
    Colour sky{0, 0, 0, 0};
    float glow = 0.16f * Smoothstep((y - 420) / 700);
    if (glow > 0) sky = Colour{GLOW.r, GLOW.g, GLOW.b, glow};
    float ridge = RidgeAt(x);
    if (y > ridge) {
        float haze = 0.5f * (1 - Smoothstep((y - ridge) / 380));
        Colour mountain = Shade(RIDGE, 1.15f - 0.3f * Smoothstep((y - ridge) / 200));
        mountain.a = haze;
        Colour out = sky;
        // The same rule as in Canvas::Blend: haze 0.5 on glow 0.16 gives a 0.58 and a mix weight
        // of about 0.86.
        float a = mountain.a + sky.a * (1 - mountain.a);
        if (a > 0) {
            out = Mix(sky, mountain, mountain.a / a);
            out.a = a;
        }
        return out;
    }
    // Stars: a few bright pixels, fewer near the horizon.
    float star = Noise(px * 0.93f, py * 0.91f, 77);
    // star is at most 1, so the alpha ends at 0.9. The star replaces the glow in its pixel and
    // keeps 40 units clear of the ridge.
    if (star > 0.985f && y < ridge - 40) return Colour{1, 1, 0.95f, std::min(1.0f, (star - 0.985f) * 60)};
    return sky;
}

void PaintMoon(Canvas& canvas) {
    // Canvas positions are half the world ones, while the halo and crater offsets are already in
    // image pixels. Halo, disc and craters have to follow in this order, or the disc would hide
    // the craters.
    const float cx = 3120 / LEVEL_IMAGE_SCALE, cy = 240 / LEVEL_IMAGE_SCALE, r = 56 / LEVEL_IMAGE_SCALE;
    canvas.FillCircle(cx, cy, r + 6, Colour{MOON.r, MOON.g, MOON.b, 0.12f});
    canvas.FillCircle(cx, cy, r, MOON);
    canvas.FillCircle(cx - 8, cy - 6, 6, Shade(MOON, 0.86f));
    canvas.FillCircle(cx + 9, cy + 7, 4, Shade(MOON, 0.88f));
    canvas.FillCircle(cx + 3, cy - 13, 3, Shade(MOON, 0.9f));
}

}  // namespace

std::shared_ptr<TImage> PaintLevel() {
    const int width = static_cast<int>(std::ceil(LEVEL_WIDTH / LEVEL_IMAGE_SCALE));
    const int height = static_cast<int>(std::ceil(LEVEL_HEIGHT / LEVEL_IMAGE_SCALE));
    Canvas canvas(width, height);
    std::vector<Vec> ground = GroundLine();

    // Ground height under every sample column.
    std::vector<float> heights(static_cast<size_t>(width) * SAMPLES), centres(width);
    // GroundAt searches the line from its left end, so the heights are worked out once per sample
    // column and reused in every row.
    for (int i = 0; i < width * SAMPLES; ++i)
        heights[i] = GroundAt(ground, (i + 0.5f) / SAMPLES * LEVEL_IMAGE_SCALE);
    for (int px = 0; px < width; ++px) centres[px] = GroundAt(ground, (px + 0.5f) * LEVEL_IMAGE_SCALE);

    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            float x = (px + 0.5f) * LEVEL_IMAGE_SCALE, y = (py + 0.5f) * LEVEL_IMAGE_SCALE;
            int covered = 0;
            for (int sx = 0; sx < SAMPLES; ++sx) {
                float top = heights[static_cast<size_t>(px) * SAMPLES + sx];
                for (int sy = 0; sy < SAMPLES; ++sy)
                    covered += (py + (sy + 0.5f) / SAMPLES) * LEVEL_IMAGE_SCALE > top;
            }
            // Sky goes in first wherever a sample is above ground, so that an edge pixel blends
            // ground over sky. A fully covered pixel skips it and becomes opaque ground.
            if (covered < SAMPLES * SAMPLES) canvas.Set(px, py, SkyColour(px, py, x, y));
            if (covered > 0) {
                // At an edge pixel the centre can lie above the ground while lower samples are
                // covered, hence the limit at 0.
                float depth = std::max(0.0f, y - centres[px]);
                canvas.Blend(px, py, GroundColour(x, y, depth), static_cast<float>(covered) / (SAMPLES * SAMPLES));
            }
        }
    }
    PaintMoon(canvas);
    return canvas.ToImage(IMAGE_FILTERED);
}

}  // namespace media
