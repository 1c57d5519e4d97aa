// The display-free backend: a screen of pixels in memory that the drawing
// primitives draw into and that can be read back or saved.

#include <algorithm>
#include <memory>

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/soft_raster.h"

namespace platform {

namespace {

class MemoryScreen : public Screen {
public:
    MemoryScreen(int w, int h) : Screen(w, h), pixels_(static_cast<size_t>(w) * h, 0) {}

    void Clear(ScreenColor c) override {
        std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    void FillTriangles(const std::vector<ScreenPoint>& points, const std::vector<int>& indices, ScreenColor color,
                       PixelBlend blend) override {
        platform::FillTriangles(View(), points, indices, color, blend);
    }
    void DrawPicture(const TImage& picture, int maskThreshold, const PicturePlace& place, ScreenColor tint,
                     PixelBlend blend, bool) override {
        // Not filtered: see soft_raster.h.
        platform::DrawPicture(View(), picture, maskThreshold, place, tint, blend);
    }
    void Present(int) override {}
    bool ReadFrame(int& w, int& h, std::vector<uint32_t>& argb) override {
        w = width;
        h = height;
        argb = pixels_;
        return true;
    }
    uint32_t ReadPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels_[static_cast<size_t>(y) * width + x];
    }

private:
    PixelView View() { return {pixels_.data(), width, height, width}; }
    std::vector<uint32_t> pixels_;
};

}  // namespace

bool MemoryGraphics(int width, int height) {
    EndGraphics();
    // Larger than any screen, and its pixels would not fit in memory.
    constexpr int MOST = 1 << 14;
    if (width <= 0 || height <= 0 || width > MOST || height > MOST) return ScreenOpenFailed("Bad display size");
    OpenScreen(std::make_unique<MemoryScreen>(width, height));
    return true;
}

}  // namespace platform
