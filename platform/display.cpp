#include "platform/display.h"

#include <algorithm>

#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/sdl_context.h"

namespace platform {

namespace {

DisplayContext* current = nullptr;
int selectedDriver = -1;  // -1: nothing chosen yet
std::string lastError;

// Renderer names to try, best first; the last resort always exists.
std::vector<const char*> RendererCandidates(int driver) {
#ifdef _WIN32
    if (driver == RENDERER_DIRECTX) return {"direct3d", "opengl", nullptr, "software"};
#endif
    (void)driver;
    return {"opengl", nullptr, "software"};
}

void ResetFrameClock(DisplayContext& d) { d.nextFrame = SDL_GetPerformanceCounter(); }

// Waits for the frame deadline: sleeps most of the way, spins the rest, and
// never makes up for a late frame by shortening the next ones.
void PaceFrame(DisplayContext& d) {
    if (d.hertz <= 0) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / static_cast<uint64_t>(d.hertz);
    const uint64_t spinMargin = freq / 500;  // 2 ms
    uint64_t now = SDL_GetPerformanceCounter();
    if (now + spinMargin < d.nextFrame) {
        uint64_t sleepTicks = d.nextFrame - spinMargin - now;
        SDL_Delay(static_cast<uint32_t>(sleepTicks * 1000 / freq));
    }
    while ((now = SDL_GetPerformanceCounter()) < d.nextFrame) {
    }
    d.nextFrame += period;
    if (now > d.nextFrame) d.nextFrame = now + period;  // late: start afresh
}

bool Fail(const std::string& what) {
    lastError = what + (SDL_GetError()[0] ? std::string(": ") + SDL_GetError() : "");
    return false;
}

}  // namespace

DisplayContext* Display() { return current; }

void SetGraphicsDriver(int renderer, int defaultFlags) {
    (void)defaultFlags;  // every renderer here is back-buffered
    selectedDriver = renderer;
}

int DefaultGraphicsDriver() {
#ifdef _WIN32
    return RENDERER_DIRECTX;
#else
    return RENDERER_OPENGL;
#endif
}

int GetGraphicsDriver() { return selectedDriver < 0 ? DefaultGraphicsDriver() : selectedDriver; }

bool Graphics(int width, int height, int depth, int hertz, int flags) {
    EndGraphics();
    (void)flags;  // every renderer here is back-buffered
    if (width <= 0 || height <= 0) return Fail("Bad display size");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("Cannot start the video system");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // joysticks are optional

    auto* d = new DisplayContext;
    Uint32 windowFlags = SDL_WINDOW_SHOWN;
    SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    if (depth != 0) {
        // Full screen at the desktop's own size: no mode switch, which
        // monitors often refuse and which can land on the wrong screen under
        // X11. The window also starts borderless over the whole display, so
        // it covers the screen where no window manager acts on the request.
        windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        if (SDL_GetDisplayBounds(0, &place) != 0) place = {0, 0, width, height};
    }
    d->window = SDL_CreateWindow("Dustrunner", place.x, place.y, place.w, place.h, windowFlags);
    if (!d->window) {
        delete d;
        return Fail("Cannot open a window");
    }
    for (const char* name : RendererCandidates(GetGraphicsDriver())) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, name ? name : "");
        d->renderer = SDL_CreateRenderer(d->window, -1, 0);
        if (d->renderer) break;
    }
    if (!d->renderer) {
        SDL_DestroyWindow(d->window);
        delete d;
        return Fail("Cannot create a renderer");
    }
    // The logical size is letterboxed into the window with its aspect kept.
    SDL_RenderSetLogicalSize(d->renderer, width, height);
    d->width = width;
    d->height = height;
    d->hertz = hertz;
    current = d;
    ResetDrawState();
    ResetFrameClock(*d);
    return true;
}

bool MemoryGraphics(int width, int height) {
    EndGraphics();
    if (width <= 0 || height <= 0) return Fail("Bad display size");
    auto* d = new DisplayContext;
    d->memoryScreen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (d->memoryScreen) d->renderer = SDL_CreateSoftwareRenderer(d->memoryScreen);
    if (!d->renderer) {
        if (d->memoryScreen) SDL_FreeSurface(d->memoryScreen);
        delete d;
        return Fail("Cannot create the memory screen");
    }
    d->width = width;
    d->height = height;
    current = d;
    ResetDrawState();
    return true;
}

void EndGraphics() {
    if (!current) return;
    DisplayContext* d = current;
    // Images outlive the display: drop their textures, keep their pixels.
    std::vector<TImage*> images(d->imagesWithTextures.begin(), d->imagesWithTextures.end());
    for (TImage* image : images) ReleaseImageTextures(*image);
    ReleaseTextTextures();
    if (d->whiteTexel) SDL_DestroyTexture(d->whiteTexel);
    SDL_DestroyRenderer(d->renderer);
    if (d->memoryScreen) SDL_FreeSurface(d->memoryScreen);
    if (d->window) SDL_DestroyWindow(d->window);
    current = nullptr;
    delete d;
}

void ShutdownPlatform() {
    EndGraphics();
    ShutdownFonts();
    CloseDevices();
    SDL_Quit();
}

bool GraphicsOpen() { return current != nullptr; }
std::string GraphicsError() { return lastError; }
int GraphicsWidth() { return current ? current->width : 0; }
int GraphicsHeight() { return current ? current->height : 0; }

void Flip(int sync) {
    if (current && current->window) {
        if (sync == -1) PaceFrame(*current);
        SDL_RenderPresent(current->renderer);
    } else if (current) {
        SDL_RenderFlush(current->renderer);
    }
    CurrentInput().Poll();
}

void SetWindowTitle(const std::string& title) {
    if (current && current->window) SDL_SetWindowTitle(current->window, title.c_str());
}

uint32_t ReadPixel(int x, int y) {
    if (!current || !current->memoryScreen) return 0;
    SDL_Surface* s = current->memoryScreen;
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    SDL_RenderFlush(current->renderer);
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
}

bool SaveScreenshot(const std::string& path) {
    if (!current) return false;
    int w = current->width, h = current->height;
    if (current->window && SDL_GetRendererOutputSize(current->renderer, &w, &h) != 0) return false;
    ImagePtr shot = CreateImage(w, h, 0);
    if (!shot) return false;
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    if (current->memoryScreen) {
        SDL_RenderFlush(current->renderer);
        SDL_Surface* s = current->memoryScreen;
        for (int y = 0; y < h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            std::copy_n(reinterpret_cast<const uint32_t*>(row), w, argb.begin() + static_cast<long>(y) * w);
        }
    } else {
        // Reads the frame drawn so far (before presenting it).
        SDL_RenderSetLogicalSize(current->renderer, 0, 0);
        int ok = SDL_RenderReadPixels(current->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                      argb.data(), w * 4);
        SDL_RenderSetLogicalSize(current->renderer, current->width, current->height);
        if (ok != 0) return false;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shot->SetPixel(x, y, argb[static_cast<size_t>(y) * w + x] | 0xFF000000u);
    return SavePNG(*shot, path, 5);
}

}  // namespace platform
