/*
 * Reaches the open SDL display through Display() and gives null or false, or does nothing, when
 * the window or renderer it needs is absent.
 */
#include "platform/sdl_access.h"

#include "platform/sdl_context.h"

namespace platform {

SDL_Window* DisplayWindow() { return Display() ? Display()->window : nullptr; }

SDL_Renderer* DisplayRenderer() { return Display() ? Display()->renderer : nullptr; }

void SetWindowResizable(bool resizable) {
    if (SDL_Window* window = DisplayWindow()) SDL_SetWindowResizable(window, resizable ? SDL_TRUE : SDL_FALSE);
}

bool FitLogicalSizeToWindow() {
    SdlScreen* d = Display();
    if (!d || !d->window) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(d->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    if (w == d->width && h == d->height) return true;
    // The renderer's logical size and the screen's own width and height must change together, or
    // drawing and GraphicsWidth would disagree.
    SDL_RenderSetLogicalSize(d->renderer, w, h);
    d->width = w;
    d->height = h;
    return true;
}

}  // namespace platform
