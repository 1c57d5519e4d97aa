// The open display, whichever backend it is, and what every backend shares:
// opening and closing, presenting, and reading the frame back.

#include "platform/screen.h"

#include <utility>

#include "platform/display.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"

namespace platform {

namespace {
// A plain pointer, not a smart one: images that end during the program's
// exit (in caches of their own) still ask it for the screen, whatever the
// order in which the exit destroys statics.
Screen* current = nullptr;
std::string lastError;
}  // namespace

Screen* CurrentScreen() { return current; }

void OpenScreen(std::unique_ptr<Screen> screen) {
    // The old one first: a window goes before the next opens.
    delete std::exchange(current, nullptr);
    current = screen.release();
    if (current) ResetDrawState();
}

bool ScreenOpenFailed(const std::string& why) {
    lastError = why;
    return false;
}

void EndGraphics() { OpenScreen(nullptr); }
bool GraphicsOpen() { return current != nullptr; }
std::string GraphicsError() { return lastError; }
int GraphicsWidth() { return current ? current->width : 0; }
int GraphicsHeight() { return current ? current->height : 0; }

void Flip(int sync) {
    if (current) current->Present(sync);
    CurrentInput().Poll();
}

uint32_t ReadPixel(int x, int y) { return current ? current->ReadPixel(x, y) : 0; }

bool SaveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (!current || !current->ReadFrame(w, h, argb)) return false;
    ImagePtr shot = CreateImage(w, h, 0);
    if (!shot) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shot->SetPixel(x, y, argb[static_cast<size_t>(y) * w + x] | 0xFF000000u);
    return SavePNG(*shot, path, 5);
}

}  // namespace platform
