// The SDL screens: a window or full-screen display with a hardware
// renderer, and a surface in memory drawn by SDL's software renderer for
// programs that draw with SDL beside the drawing layer.

#include <algorithm>
#include <cmath>

#include "platform/display.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/sdl_access.h"
#include "platform/sdl_context.h"
#include "platform/soft_raster.h"
#include "platform/window.h"

namespace platform {

namespace {

int selectedDriver = -1;  // -1: nothing chosen yet

// Renderer names to try, best first; the last resort always exists.
std::vector<const char*> RendererCandidates(int driver) {
#ifdef _WIN32
    if (driver == RENDERER_DIRECTX) return {"direct3d", "opengl", nullptr, "software"};
#endif
    (void)driver;
    return {"opengl", nullptr, "software"};
}

// Waits for the frame deadline: sleeps most of the way, spins the rest, and
// never makes up for a late frame by shortening the next ones.
void PaceFrame(SdlScreen& d) {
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
    return ScreenOpenFailed(what + (SDL_GetError()[0] ? std::string(": ") + SDL_GetError() : ""));
}

SDL_BlendMode SdlBlend(PixelBlend blend) {
    switch (blend) {
        case PixelBlend::ALPHA: return SDL_BLENDMODE_BLEND;
        case PixelBlend::ADD: return SDL_BLENDMODE_ADD;
        case PixelBlend::MULTIPLY: return SDL_BLENDMODE_MOD;
        default: return SDL_BLENDMODE_NONE;
    }
}

SDL_Texture* UploadTexture(SDL_Renderer* renderer, const TImage& image, int maskThreshold) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
    if (!t) return nullptr;
    if (maskThreshold < 0) {
        SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
    } else {
        std::vector<uint8_t> cut = image.pixels;
        for (size_t i = 3; i < cut.size(); i += 4) cut[i] = cut[i] >= maskThreshold ? 255 : 0;
        SDL_UpdateTexture(t, nullptr, cut.data(), image.width * 4);
    }
    return t;
}

void ReleaseTextures(TImage& image) {
    if (!image.texture) return;
    if (image.texture->texture) SDL_DestroyTexture(image.texture->texture);
    if (image.texture->maskTexture) SDL_DestroyTexture(image.texture->maskTexture);
    delete image.texture;
    image.texture = nullptr;
}

}  // namespace

SdlScreen* Display() { return dynamic_cast<SdlScreen*>(CurrentScreen()); }

SdlScreen::~SdlScreen() {
    // Images outlive the display: drop their textures, keep their pixels.
    for (TImage* image : imagesWithTextures_) ReleaseTextures(*image);
    if (whiteTexel) SDL_DestroyTexture(whiteTexel);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (memoryScreen) SDL_FreeSurface(memoryScreen);
    if (window) SDL_DestroyWindow(window);
}

void SdlScreen::Clear(ScreenColor c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer);
}

void SdlScreen::FillTriangles(const std::vector<ScreenPoint>& points, const std::vector<int>& indices,
                              ScreenColor color, PixelBlend blend) {
    if (memoryScreen) {
        SDL_RenderFlush(renderer);  // keep the order of earlier copies
        if (SDL_MUSTLOCK(memoryScreen)) SDL_LockSurface(memoryScreen);
        PixelView view{static_cast<uint32_t*>(memoryScreen->pixels), memoryScreen->w, memoryScreen->h,
                       memoryScreen->pitch / 4};
        platform::FillTriangles(view, points, indices, color, blend);
        if (SDL_MUSTLOCK(memoryScreen)) SDL_UnlockSurface(memoryScreen);
        return;
    }
    // A white texel carries the blend mode: renderers honour it for textures.
    if (!whiteTexel) {
        whiteTexel = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        const uint32_t white = 0xFFFFFFFF;
        if (whiteTexel) SDL_UpdateTexture(whiteTexel, nullptr, &white, 4);
    }
    SDL_SetTextureBlendMode(whiteTexel, SdlBlend(blend));
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(points.size());
    const SDL_Color sdlColor{color.r, color.g, color.b, color.a};
    for (ScreenPoint p : points) vertices.push_back(SDL_Vertex{{p.x, p.y}, sdlColor, SDL_FPoint{0.5f, 0.5f}});
    SDL_RenderGeometry(renderer, whiteTexel, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

SDL_Texture* SdlScreen::Texture(const TImage& image, int maskThreshold) {
    auto& img = const_cast<TImage&>(image);  // textures are a cache, not image state
    if (!img.texture) {
        img.texture = new TextureSlot;
        imagesWithTextures_.insert(&img);
    }
    TextureSlot& slot = *img.texture;
    if (maskThreshold < 0) {
        if (!slot.texture) slot.texture = UploadTexture(renderer, image, -1);
        return slot.texture;
    }
    if (!slot.maskTexture || slot.maskThreshold != maskThreshold) {
        if (slot.maskTexture) SDL_DestroyTexture(slot.maskTexture);
        slot.maskTexture = UploadTexture(renderer, image, maskThreshold);
        slot.maskThreshold = maskThreshold;
    }
    return slot.maskTexture;
}

void SdlScreen::DrawPicture(const TImage& picture, int maskThreshold, const PicturePlace& place, ScreenColor tint,
                            PixelBlend blend, bool linear) {
    SDL_Texture* texture = Texture(picture, maskThreshold);
    if (!texture) return;
    int flip = SDL_FLIP_NONE;
    if (place.flipX) flip |= SDL_FLIP_HORIZONTAL;
    if (place.flipY) flip |= SDL_FLIP_VERTICAL;
    SDL_FRect dst{place.x, place.y, place.w, place.h};
    SDL_FPoint centre{place.centreX, place.centreY};
    SDL_SetTextureBlendMode(texture, SdlBlend(blend));
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopyExF(renderer, texture, nullptr, &dst, place.rotation, &centre, static_cast<SDL_RendererFlip>(flip));
    // Texture settings are read when queued commands run: run them now.
    SDL_RenderFlush(renderer);
}

void SdlScreen::ForgetImage(TImage& image) {
    ReleaseTextures(image);
    imagesWithTextures_.erase(&image);
}

void SdlScreen::Present(int sync) {
    if (window) {
        if (sync == -1) PaceFrame(*this);
        SDL_RenderPresent(renderer);
    } else {
        SDL_RenderFlush(renderer);
    }
}

uint32_t SdlScreen::ReadPixel(int x, int y) {
    if (!memoryScreen) return 0;
    SDL_Surface* s = memoryScreen;
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    SDL_RenderFlush(renderer);
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
}

bool SdlScreen::ReadFrame(int& w, int& h, std::vector<uint32_t>& argb) {
    w = width;
    h = height;
    if (window && SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    argb.assign(static_cast<size_t>(w) * h, 0);
    if (memoryScreen) {
        SDL_RenderFlush(renderer);
        SDL_Surface* s = memoryScreen;
        for (int y = 0; y < h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            std::copy_n(reinterpret_cast<const uint32_t*>(row), w, argb.begin() + static_cast<long>(y) * w);
        }
        return true;
    }
    // Reads the frame drawn so far (before presenting it).
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    int ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4);
    SDL_RenderSetLogicalSize(renderer, width, height);
    return ok == 0;
}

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
    UseDeviceInput();

    auto d = std::make_unique<SdlScreen>(width, height);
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
    if (!d->window) return Fail("Cannot open a window");
    for (const char* name : RendererCandidates(GetGraphicsDriver())) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, name ? name : "");
        d->renderer = SDL_CreateRenderer(d->window, -1, 0);
        if (d->renderer) break;
    }
    if (!d->renderer) return Fail("Cannot create a renderer");
    // The logical size is letterboxed into the window with its aspect kept.
    SDL_RenderSetLogicalSize(d->renderer, width, height);
    d->hertz = hertz;
    d->nextFrame = SDL_GetPerformanceCounter();
    OpenScreen(std::move(d));
    return true;
}

bool SdlMemoryGraphics(int width, int height) {
    EndGraphics();
    if (width <= 0 || height <= 0) return Fail("Bad display size");
    auto d = std::make_unique<SdlScreen>(width, height);
    d->memoryScreen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (d->memoryScreen) d->renderer = SDL_CreateSoftwareRenderer(d->memoryScreen);
    if (!d->renderer) return Fail("Cannot create the memory screen");
    OpenScreen(std::move(d));
    return true;
}

void ShutdownPlatform() {
    EndGraphics();
    ShutdownFonts();
    CloseDevices();
    SDL_Quit();
}

void SetWindowTitle(const std::string& title) {
    if (SdlScreen* d = Display(); d && d->window) SDL_SetWindowTitle(d->window, title.c_str());
}

}  // namespace platform
