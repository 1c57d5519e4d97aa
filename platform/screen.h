#pragma once
// Internal to the platform layer: the display backends behind the drawing
// layer. The memory display is one (memory_screen.cpp); the SDL library adds
// windows and SDL's own software screen (display.cpp). The drawing
// primitives turn shapes into triangles and pictures into placed rectangles
// and hand them to the open screen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TImage;

namespace platform {

class InputSource;

// How a source pixel meets the screen.
enum class PixelBlend {
    COPY,      // the source, alpha included
    ALPHA,     // source * a + destination * (1 - a)
    ADD,       // destination + source * a, saturated
    MULTIPLY,  // source * destination
};

struct ScreenPoint {
    float x, y;
};

struct ScreenColor {
    uint8_t r, g, b, a;
};

// A picture placed on the screen: the w x h rectangle with its top-left
// corner at (x, y), mirrored within itself as asked, then turned by
// `rotation` degrees (clockwise on the screen) about its point (centreX,
// centreY), measured from that corner.
struct PicturePlace {
    float x, y, w, h;
    float rotation;
    float centreX, centreY;
    bool flipX, flipY;
};

class Screen {
public:
    Screen(int w, int h) : width(w), height(h) {}
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    int width, height;  // the logical size, in pixels

    virtual void Clear(ScreenColor color) = 0;
    // Fills the indexed triangles with one colour.
    virtual void FillTriangles(const std::vector<ScreenPoint>& points, const std::vector<int>& indices,
                               ScreenColor color, PixelBlend blend) = 0;
    // Draws the picture's pixels tinted by `tint` (alpha included); with
    // maskThreshold >= 0 its alpha is first cut to 0 below the threshold and
    // 255 from it on. `linear` filters when scaling.
    virtual void DrawPicture(const TImage& picture, int maskThreshold, const PicturePlace& place,
                             ScreenColor tint, PixelBlend blend, bool linear) = 0;
    // Ends the frame; with sync -1 a window waits for its refresh rate.
    virtual void Present(int sync) = 0;
    // The frame drawn so far as rows of 0xAARRGGBB; false when unreadable.
    virtual bool ReadFrame(int& w, int& h, std::vector<uint32_t>& argb) = 0;
    // A pixel of a screen held in memory; 0 elsewhere and outside.
    virtual uint32_t ReadPixel(int x, int y) {
        (void)x;
        (void)y;
        return 0;
    }
    // The image changed its pixels or is going: drop what was made of it.
    virtual void ForgetImage(TImage& image) { (void)image; }
};

// The open screen, or nullptr.
Screen* CurrentScreen();
// Makes the screen the open display (closing the one before) and resets the
// drawing state; nullptr closes the display.
void OpenScreen(std::unique_ptr<Screen> screen);
// Notes why an open failed, for GraphicsError; always false.
bool ScreenOpenFailed(const std::string& why);

// The source CurrentInput gives while the program has set none: the SDL
// library's devices once a window opened; until then nothing is pressed.
void SetDefaultInputSource(std::shared_ptr<InputSource> source);
// The player asked the window to close (QuitRequested).
void NoteQuitRequested();

// The current drawing colour and alpha, clamped; `opaque` gives alpha 255.
ScreenColor DrawingColor(bool opaque);
// The pixel blend of a BlendMode (mask and solid copy the source).
PixelBlend PixelBlendOf(int mode);
// Draws a picture so that its point (hx, hy) lands at (x, y), under the
// current rotation, scale and origin; nothing for a turn or place that is
// no number, or a size beyond any screen.
void PlacePicture(const TImage& picture, float x, float y, float hx, float hy, int maskThreshold, PixelBlend blend,
                  ScreenColor tint, bool linear);

}  // namespace platform
