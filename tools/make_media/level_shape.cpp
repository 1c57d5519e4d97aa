#include "tools/make_media/level_shape.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

struct Key {
    float x, y;
    bool cliff;  // reached by a vertical drop from the previous key
};

// Start plateau, a hill and a ledge to jump from, rolling ground, the deep
// valley, a long climb out of it, rolling ground before the exit and the
// exit pit.
const Key KEYS[] = {
    {0, 1000, false},    {200, 1000, false},  {260, 1008, false},  {540, 1008, false},
    {620, 1000, false},  {760, 958, false},   {900, 905, false},   {1040, 880, false},
    {1160, 888, false},  {1270, 858, false},  {1350, 820, false},  {1420, 792, false},
    {1420, 1080, true},  {1520, 1085, false}, {1620, 1070, false}, {1720, 1040, false},
    {1850, 995, false},  {1960, 1005, false}, {2040, 1040, false}, {2130, 1120, false},
    {2230, 1240, false}, {2320, 1390, false}, {2390, 1500, false}, {2430, 1532, false},
    {2530, 1532, false},
    {2600, 1510, false}, {2700, 1462, false}, {2800, 1408, false}, {2900, 1355, false}, {3000, 1300, false},
    {3100, 1250, false}, {3200, 1212, false}, {3300, 1180, false}, {3380, 1170, false}, {3480, 1176, false},
    {3580, 1162, false}, {3700, 1134, false}, {3820, 1122, false}, {3940, 1132, false}, {4060, 1150, false},
    {4180, 1146, false}, {4300, 1132, false}, {4420, 1134, false}, {4530, 1142, false}, {4610, 1142, false},
    {4610, 1262, true},  {4934, 1262, false},
};
constexpr float STEP = 24;  // spacing of the ground's vertices along x

float CatmullRom(float p0, float p1, float p2, float p3, float t) {
    return 0.5f * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                   (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

}  // namespace

std::vector<Vec> GroundLine() {
    const int n = static_cast<int>(std::size(KEYS));
    std::vector<Vec> line{{KEYS[0].x, KEYS[0].y}};
    for (int k = 1; k < n; ++k) {
        const Key& a = KEYS[k - 1];
        const Key& b = KEYS[k];
        if (b.cliff) {
            line.push_back({b.x, b.y});
            continue;
        }
        // Curve through the keys, but flat next to a cliff so edges stay sharp.
        const Key& before = (k >= 2 && !a.cliff) ? KEYS[k - 2] : a;
        const Key& after = (k + 1 < n && !KEYS[k + 1].cliff) ? KEYS[k + 1] : b;
        int steps = std::max(1, static_cast<int>(std::lround((b.x - a.x) / STEP)));
        for (int s = 1; s <= steps; ++s) {
            float t = static_cast<float>(s) / steps;
            float y = CatmullRom(before.y, a.y, b.y, after.y, t);
            line.push_back({a.x + (b.x - a.x) * t, std::round(y * 4) / 4});
        }
    }
    return line;
}

std::vector<float> OpenSpacePolygon() {
    std::vector<Vec> ground = GroundLine();
    std::vector<float> poly{0, 0, LEVEL_WIDTH, 0};
    for (auto it = ground.rbegin(); it != ground.rend(); ++it) {
        poly.push_back(it->x);
        poly.push_back(it->y);
    }
    return poly;
}

float GroundAt(const std::vector<Vec>& ground, float x) {
    if (x <= ground.front().x) return ground.front().y;
    for (size_t i = 1; i < ground.size(); ++i) {
        const Vec& a = ground[i - 1];
        const Vec& b = ground[i];
        if (x > b.x) continue;
        if (b.x == a.x) return std::max(a.y, b.y);
        return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return ground.back().y;
}

}  // namespace media
