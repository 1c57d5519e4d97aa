#include "tests/window/screen_check.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "game/config.h"
#include "platform/image.h"

namespace window_check {

namespace {

constexpr int GAME_WIDTH = 1024, GAME_HEIGHT = 768;
constexpr int MIN_DISTINCT_COLOURS = 64;  // the painted landscape has thousands
constexpr double MIN_LIT_SHARE = 0.2;     // the ground fills about half the screen
constexpr double MIN_ENTRY_YELLOW = 0.9;

// Where the game's logical screen lands in the shot (letterboxed, aspect kept).
struct Letterbox {
    double scale, left, top;
    explicit Letterbox(const TImage& shot) {
        scale = std::min(shot.width / double(GAME_WIDTH), shot.height / double(GAME_HEIGHT));
        left = (shot.width - GAME_WIDTH * scale) / 2;
        top = (shot.height - GAME_HEIGHT * scale) / 2;
    }
};

bool IsBlack(uint32_t argb) { return (argb & 0xFFFFFF) == 0; }

bool IsYellow(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r >= 200 && g >= 200 && b <= 80;
}

// Share of pixels passing `test` in a rectangle of game pixels, mapped into the shot.
template <class Test>
double Share(const TImage& shot, const Letterbox& box, double x0, double y0, double x1, double y1, Test test) {
    const int left = std::max(0, int(box.left + x0 * box.scale));
    const int top = std::max(0, int(box.top + y0 * box.scale));
    const int right = std::min(shot.width, int(box.left + x1 * box.scale));
    const int bottom = std::min(shot.height, int(box.top + y1 * box.scale));
    long hits = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++all)
            if (test(shot.GetPixel(x, y))) ++hits;
    return all ? double(hits) / double(all) : 0;
}

}  // namespace

ScreenReport JudgeScreen(const TImage& shot) {
    ScreenReport report;
    std::unordered_set<uint32_t> colours;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) colours.insert(shot.GetPixel(x, y) & 0xFFFFFF);
    report.distinctColours = int(colours.size());

    const Letterbox box(shot);
    report.litShare = Share(shot, box, 0, 0, GAME_WIDTH, GAME_HEIGHT, [](uint32_t p) { return !IsBlack(p); });

    // The entry rectangle in game pixels at the start view; its middle,
    // kept clear of the edges so rounding in the scaling does not count.
    using namespace dustrunner;
    const double zoom = VIEW_ZOOM;
    const double x0 = (ENTRY_RECT.x - VIEW_START_X) * zoom + GAME_WIDTH / 2.0;
    const double y0 = (ENTRY_RECT.y - VIEW_Y) * zoom + GAME_HEIGHT / 2.0;
    const double w = ENTRY_RECT.w * zoom, h = ENTRY_RECT.h * zoom;
    report.entryYellow = Share(shot, box, x0 + w * 0.2, y0 + h * 0.2, x0 + w * 0.8, y0 + h * 0.8, IsYellow);

    if (report.distinctColours < MIN_DISTINCT_COLOURS)
        report.problem = "too few colours for the painted level";
    else if (report.litShare < MIN_LIT_SHARE)
        report.problem = "the game's area is mostly black";
    else if (report.entryYellow < MIN_ENTRY_YELLOW)
        report.problem = "no yellow entry rectangle where the start view puts it";
    return report;
}

}  // namespace window_check
