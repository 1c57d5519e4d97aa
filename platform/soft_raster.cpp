#include "platform/soft_raster.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Edge {
    double a, b, c;  // a*x + b*y + c >= 0 inside
    bool topLeft;
};

Edge MakeEdge(SDL_FPoint p, SDL_FPoint q) {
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

uint8_t Mix(int s, int d, SDL_BlendMode blend, int a) {
    switch (blend) {
        case SDL_BLENDMODE_BLEND: return static_cast<uint8_t>((s * a + d * (255 - a)) / 255);
        case SDL_BLENDMODE_ADD: return static_cast<uint8_t>(std::min(255, d + s * a / 255));
        case SDL_BLENDMODE_MOD: return static_cast<uint8_t>(s * d / 255);
        default: return static_cast<uint8_t>(s);
    }
}

void FillTriangle(SDL_Surface* screen, SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_Color c,
                  SDL_BlendMode blend) {
    double area = (double(p1.x) - p0.x) * (double(p2.y) - p0.y) - (double(p1.y) - p0.y) * (double(p2.x) - p0.x);
    if (area == 0 || std::isnan(area)) return;
    if (area < 0) std::swap(p1, p2);
    Edge e0 = MakeEdge(p1, p2), e1 = MakeEdge(p2, p0), e2 = MakeEdge(p0, p1);
    auto lo = [](float a, float b, float c) { return double(std::min({a, b, c})); };
    auto hi = [](float a, float b, float c) { return double(std::max({a, b, c})); };
    double minX = std::max(0.0, std::floor(lo(p0.x, p1.x, p2.x) - 0.5));
    double maxX = std::min(double(screen->w - 1), std::ceil(hi(p0.x, p1.x, p2.x)));
    double minY = std::max(0.0, std::floor(lo(p0.y, p1.y, p2.y) - 0.5));
    double maxY = std::min(double(screen->h - 1), std::ceil(hi(p0.y, p1.y, p2.y)));
    // Off the screen (also far enough that the bounds would not fit an int).
    if (!(minX <= maxX) || !(minY <= maxY)) return;
    for (int y = int(minY); y <= int(maxY); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(screen->pixels) + size_t(y) * screen->pitch);
        double cy = y + 0.5;
        double lo = minX, hi = maxX;
        NarrowToEdge(e0, cy, lo, hi);
        NarrowToEdge(e1, cy, lo, hi);
        NarrowToEdge(e2, cy, lo, hi);
        if (!(lo <= hi)) continue;
        for (int x = int(lo); x <= int(hi); ++x) {
            double cx = x + 0.5;
            if (!Inside(e0, cx, cy) || !Inside(e1, cx, cy) || !Inside(e2, cx, cy)) continue;
            uint32_t d = row[x];
            int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            uint32_t da = blend == SDL_BLENDMODE_NONE ? c.a : (d >> 24);
            if (blend == SDL_BLENDMODE_BLEND) da = c.a + da * (255 - c.a) / 255;
            row[x] = da << 24 | uint32_t(Mix(c.r, dr, blend, c.a)) << 16 | uint32_t(Mix(c.g, dg, blend, c.a)) << 8 |
                     Mix(c.b, db, blend, c.a);
        }
    }
}

}  // namespace

void FillTriangles(SDL_Surface* screen, const std::vector<SDL_FPoint>& points, const std::vector<int>& indices,
                   SDL_Color color, SDL_BlendMode blend) {
    if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        FillTriangle(screen, points[indices[i]], points[indices[i + 1]], points[indices[i + 2]], color, blend);
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
}

}  // namespace platform
