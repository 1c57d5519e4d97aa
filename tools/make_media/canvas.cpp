/*
 * Paints shapes into a grid of floating-point colours and converts the grid to an image. Circles,
 * rings and strokes describe themselves to FillByDistance as a signed distance, while polygons
 * count samples inside a pixel; both routes end in Blend, which composites and clips to the
 * canvas. What is drawn later lies over what came earlier, so callers paint from back to front.
 * Noise and Fractal do not touch the canvas: they depend on their arguments alone and let painters
 * vary a colour from place to place.
 */
#include "tools/make_media/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"

namespace media {

Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Shade(const Colour& c, float f) {
    return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), c.a};
}

namespace {
float Hash(int x, int y, unsigned seed) {
    // The casts to unsigned make negative cells and overflowing products wrap modulo 2^32, where
    // signed overflow would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

float SegmentDistance(Vec p, Vec a, Vec b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    // Clamping the projection to the ends is what gives strokes their round caps. A segment of
    // zero length uses t 0 and so measures the distance to a, which makes a dot.
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Even-odd inside test.
bool InsidePolygon(const std::vector<Vec>& pts, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        // An edge counts only when its ends lie on different sides of y, so the division below
        // never meets a level edge.
        if ((pts[i].y > y) != (pts[j].y > y) &&
            x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
            inside = !inside;
    }
    return inside;
}
}  // namespace

float Noise(float x, float y, unsigned seed) {
    // floor, not a plain cast, keeps the cells even below zero: x -0.3 falls in cell -1 at
    // fraction 0.7.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = Smooth(x - ix), fy = Smooth(y - iy);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float Fractal(float x, float y, unsigned seed, int octaves) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(x, y, seed + o * 101u) * amp;
        total += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights, 0.75 for two octaves, keeps the result in 0..1. octaves must
    // be at least 1, since 0 would divide zero by zero.
    return sum / total;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, Colour{0, 0, 0, 0}) {}

Colour Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::Set(int x, int y, const Colour& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Canvas::Blend(int x, int y, const Colour& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    Colour& d = pixels_[static_cast<size_t>(y) * width_ + x];
    // A half-covered opaque colour over an empty pixel gives outA 0.5 with its r, g, b unchanged,
    // because channel divides the weight out again.
    float sa = c.a * std::min(coverage, 1.0f);
    float outA = sa + d.a * (1 - sa);
    if (outA <= 0) return;
    auto channel = [&](float s, float dc) { return (s * sa + dc * d.a * (1 - sa)) / outA; };
    d = {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), outA};
}

template <class Distance>
void Canvas::FillByDistance(float minX, float minY, float maxX, float maxY, const Colour& c, Distance d) {
    // The box grows by a pixel because the ramp reaches half a pixel past the edge. A shape wholly
    // off the canvas leaves nothing to paint.
    int x0 = std::max(0, static_cast<int>(std::floor(minX - 1))), x1 = std::min(width_ - 1, static_cast<int>(maxX + 1));
    int y0 = std::max(0, static_cast<int>(std::floor(minY - 1))), y1 = std::min(height_ - 1, static_cast<int>(maxY + 1));
    // Distances of -0.5, 0 and 0.5 at a pixel centre become coverages of 1, 0.5 and 0.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Blend(x, y, c, std::clamp(0.5f - d(x + 0.5f, y + 0.5f), 0.0f, 1.0f));
}

void Canvas::FillCircle(float cx, float cy, float r, const Colour& c) {
    FillByDistance(cx - r, cy - r, cx + r, cy + r, c,
                   [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
}

void Canvas::Ring(float cx, float cy, float inner, float outer, const Colour& c) {
    float mid = (inner + outer) / 2, half = (outer - inner) / 2;
    FillByDistance(cx - outer, cy - outer, cx + outer, cy + outer, c,
                   [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - mid) - half; });
}

void Canvas::Stroke(Vec a, Vec b, float width, const Colour& c) {
    float h = width / 2;
    FillByDistance(std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h, std::max(a.y, b.y) + h,
                   c, [&](float x, float y) { return SegmentDistance({x, y}, a, b) - h; });
}

void Canvas::Polyline(const std::vector<Vec>& pts, float width, const Colour& c, bool closed) {
    // Segments are composited one by one, so a translucent colour builds up where they overlap at
    // the joints. Testing i + 1 also keeps an empty list from wrapping round.
    for (size_t i = 0; i + 1 < pts.size(); ++i) Stroke(pts[i], pts[i + 1], width, c);
    if (closed && pts.size() > 2) Stroke(pts.back(), pts.front(), width, c);
}

void Canvas::FillPolygon(const std::vector<Vec>& pts, const Colour& c) {
    FillPolygon(pts, [&](float, float) { return c; });
}

void Canvas::FillPolygon(const std::vector<Vec>& pts, const std::function<Colour(float, float)>& paint) {
    if (pts.size() < 3) return;
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Vec& p : pts) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(width_ - 1, static_cast<int>(maxX));
    int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(height_ - 1, static_cast<int>(maxY));
    // 4 x 4 samples per pixel give the edges their coverage.
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += InsidePolygon(pts, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            // paint is asked once per touched pixel, at its centre, which may lie just outside the
            // polygon. Eight hits of 16 give coverage 0.5.
            if (hits) Blend(x, y, paint(x + 0.5f, y + 0.5f), hits / 16.0f);
        }
    }
}

std::shared_ptr<TImage> Canvas::ToImage(int flags) const {
    auto image = platform::CreateImage(width_, height_, flags);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Colour& c = pixels_[static_cast<size_t>(y) * width_ + x];
            auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            image->SetPixel(x, y, byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b));
        }
    }
    return image;
}

}  // namespace media
