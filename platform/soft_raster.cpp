#include "platform/soft_raster.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/mathx.h"

namespace platform {

namespace {

struct Edge {
    double a, b, c;  // a*x + b*y + c >= 0 inside
    bool topLeft;
};

Edge MakeEdge(ScreenPoint p, ScreenPoint q) {
    Edge e{p.y - q.y, q.x - p.x, double(p.x) * q.y - double(p.y) * q.x, false};
    // Ties on an edge go to top and left edges only; a shared edge is top or
    // left for exactly one of its two triangles.
    e.topLeft = (e.a == 0 && e.b > 0) || e.a > 0;
    return e;
}

bool Inside(const Edge& e, double x, double y) {
    double v = e.a * x + e.b * y + e.c;
    return v > 0 || (v == 0 && e.topLeft);
}

// Narrows the pixels [lo, hi] of the row at height cy to those that may lie
// inside edge e: a thin triangle across a big screen (a wedge of a huge
// circle) then costs its own pixels, not its bounding box. The bound is a
// pixel wider than the edge's crossing (and more for far crossings), so
// Inside still decides every pixel that rounding could put either side.
void NarrowToEdge(const Edge& e, double cy, double& lo, double& hi) {
    if (e.a == 0) return;
    const double cross = -(e.b * cy + e.c) / e.a - 0.5;  // x whose pixel centre is on the edge
    if (std::isnan(cross)) return;
    const double margin = 1.0 + std::fabs(cross) * 1e-9;
    if (e.a > 0)
        lo = std::max(lo, std::floor(cross - margin));
    else
        hi = std::min(hi, std::ceil(cross + margin));
}

uint8_t Mix(int s, int d, PixelBlend blend, int a) {
    switch (blend) {
        case PixelBlend::ALPHA: return static_cast<uint8_t>((s * a + d * (255 - a)) / 255);
        case PixelBlend::ADD: return static_cast<uint8_t>(std::min(255, d + s * a / 255));
        case PixelBlend::MULTIPLY: return static_cast<uint8_t>(s * d / 255);
        default: return static_cast<uint8_t>(s);
    }
}

uint32_t Blend(uint32_t d, ScreenColor c, PixelBlend blend) {
    int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    uint32_t da = blend == PixelBlend::COPY ? c.a : (d >> 24);
    if (blend == PixelBlend::ALPHA) da = c.a + da * (255 - c.a) / 255;
    return da << 24 | uint32_t(Mix(c.r, dr, blend, c.a)) << 16 | uint32_t(Mix(c.g, dg, blend, c.a)) << 8 |
           Mix(c.b, db, blend, c.a);
}

uint32_t* Row(PixelView s, int y) { return s.pixels + static_cast<size_t>(y) * s.pitch; }

void FillTriangle(PixelView screen, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2, ScreenColor c, PixelBlend blend) {
    double area = (double(p1.x) - p0.x) * (double(p2.y) - p0.y) - (double(p1.y) - p0.y) * (double(p2.x) - p0.x);
    if (area == 0 || std::isnan(area)) return;
    if (area < 0) std::swap(p1, p2);
    Edge e0 = MakeEdge(p1, p2), e1 = MakeEdge(p2, p0), e2 = MakeEdge(p0, p1);
    auto lo = [](float a, float b, float c) { return double(std::min({a, b, c})); };
    auto hi = [](float a, float b, float c) { return double(std::max({a, b, c})); };
    double minX = std::max(0.0, std::floor(lo(p0.x, p1.x, p2.x) - 0.5));
    double maxX = std::min(double(screen.width - 1), std::ceil(hi(p0.x, p1.x, p2.x)));
    double minY = std::max(0.0, std::floor(lo(p0.y, p1.y, p2.y) - 0.5));
    double maxY = std::min(double(screen.height - 1), std::ceil(hi(p0.y, p1.y, p2.y)));
    // Off the screen (also far enough that the bounds would not fit an int).
    if (!(minX <= maxX) || !(minY <= maxY)) return;
    for (int y = int(minY); y <= int(maxY); ++y) {
        uint32_t* row = Row(screen, y);
        double cy = y + 0.5;
        double lo = minX, hi = maxX;
        NarrowToEdge(e0, cy, lo, hi);
        NarrowToEdge(e1, cy, lo, hi);
        NarrowToEdge(e2, cy, lo, hi);
        if (!(lo <= hi)) continue;
        for (int x = int(lo); x <= int(hi); ++x) {
            double cx = x + 0.5;
            if (!Inside(e0, cx, cy) || !Inside(e1, cx, cy) || !Inside(e2, cx, cy)) continue;
            row[x] = Blend(row[x], c, blend);
        }
    }
}

// The picture's pixel as R, G, B, A with the alpha cut at the threshold.
ScreenColor Texel(const TImage& p, int x, int y, int maskThreshold) {
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    const uint8_t* t = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
    uint8_t a = t[3];
    if (maskThreshold >= 0) a = a >= maskThreshold ? 255 : 0;
    return {t[0], t[1], t[2], a};
}

uint8_t Tinted(uint8_t v, uint8_t tint) { return static_cast<uint8_t>(v * tint / 255); }

}  // namespace

void FillTriangles(PixelView screen, const std::vector<ScreenPoint>& points, const std::vector<int>& indices,
                   ScreenColor color, PixelBlend blend) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        FillTriangle(screen, points[indices[i]], points[indices[i + 1]], points[indices[i + 2]], color, blend);
}

void DrawPicture(PixelView screen, const TImage& picture, int maskThreshold, const PicturePlace& place,
                 ScreenColor tint, PixelBlend blend) {
    if (picture.width <= 0 || picture.height <= 0 || !(place.w > 0) || !(place.h > 0)) return;
    const double c = Cos(place.rotation), s = Sin(place.rotation);
    const double px = double(place.x) + place.centreX, py = double(place.y) + place.centreY;
    // The screen box of the turned rectangle.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const auto& [lx, ly] : {std::pair{0.0, 0.0}, {double(place.w), 0.0}, {0.0, double(place.h)},
                                 {double(place.w), double(place.h)}}) {
        const double dx = lx - place.centreX, dy = ly - place.centreY;
        const double x = px + dx * c - dy * s, y = py + dx * s + dy * c;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const double x0 = std::max(0.0, std::floor(minX)), x1 = std::min(double(screen.width - 1), std::ceil(maxX));
    const double y0 = std::max(0.0, std::floor(minY)), y1 = std::min(double(screen.height - 1), std::ceil(maxY));
    if (!(x0 <= x1) || !(y0 <= y1)) return;
    const double toU = picture.width / double(place.w), toV = picture.height / double(place.h);
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    for (int y = int(y0); y <= int(y1); ++y) {
        uint32_t* row = Row(screen, y);
        // Back through the turn to the rectangle's own coordinates: along the
        // row they change by (c, -s) a pixel, so only the pixels between the
        // row's crossings of the rectangle's edges are visited.
        const double dy = y + 0.5 - py;
        const double lx0 = (x0 + 0.5 - px) * c + dy * s + place.centreX;
        const double ly0 = -(x0 + 0.5 - px) * s + dy * c + place.centreY;
        double from = 0, to = x1 - x0;
        auto clip = [&](double start, double step, double limit) {  // keep 0 <= start + k * step < limit
            if (step == 0) {
                if (start < 0 || start >= limit) to = -1;
                return;
            }
            const double a = -start / step, b = (limit - start) / step;
            from = std::max(from, std::floor(std::min(a, b)) - 1);
            to = std::min(to, std::ceil(std::max(a, b)) + 1);
        };
        clip(lx0, c, place.w);
        clip(ly0, -s, place.h);
        // A turn a hair off a right angle puts the crossings of a row far off
        // the screen: only the row's pixels are visited.
        if (!(from <= to)) continue;
        for (int k = int(std::max(from, 0.0)); k <= int(to); ++k) {
            const double lx = lx0 + k * c, ly = ly0 - k * s;
            if (lx < 0 || ly < 0 || lx >= place.w || ly >= place.h) continue;
            double u = lx * toU, v = ly * toV;
            if (place.flipX) u = picture.width - u;
            if (place.flipY) v = picture.height - v;
            ScreenColor t = Texel(picture, static_cast<int>(u), static_cast<int>(v), maskThreshold);
            if (!plain) t = {Tinted(t.r, tint.r), Tinted(t.g, tint.g), Tinted(t.b, tint.b), Tinted(t.a, tint.a)};
            uint32_t& d = row[int(x0) + k];
            if (blend == PixelBlend::ALPHA && t.a == 255) {
                d = 0xFF000000u | uint32_t(t.r) << 16 | uint32_t(t.g) << 8 | t.b;
            } else if (t.a != 0 || blend == PixelBlend::COPY || blend == PixelBlend::MULTIPLY) {
                d = Blend(d, t, blend);
            }
        }
    }
}

}  // namespace platform
