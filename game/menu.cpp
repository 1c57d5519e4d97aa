/*
 * Shows four display modes in a small window, waits for a listed key, then reopens the display in
 * that mode and hands back its scale.
 */
#include "game/menu.h"

#include "platform/display.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/window.h"

namespace dustrunner {

namespace {

struct Mode {
    int key;
    int renderer;
    int width, height;
    // Width divided by 1024: 800 / 1024 = 0.78125.
    float scale;
};

constexpr Mode MODES[] = {
    {49, platform::RENDERER_OPENGL, 800, 600, 0.78125f},
    {50, platform::RENDERER_DIRECTX, 800, 600, 0.78125f},
    {51, platform::RENDERER_OPENGL, 1024, 768, 1.0f},
    {52, platform::RENDERER_DIRECTX, 1024, 768, 1.0f},
};

void DrawMenu() {
    platform::Cls();
    platform::DrawText("Press 1,2,3, or 4", 0, 0);
    platform::DrawText("  1: OpenGL  800x600", 0, 15);
    platform::DrawText("  2: DirectX 800x600", 0, 30);
    platform::DrawText("  3: OpenGL  1024x768", 0, 45);
    platform::DrawText("  4: DirectX 1024x768", 0, 60);
    platform::Flip(-1);
}

}  // namespace

float ChooseGraphicsMode() {
    platform::SetGraphicsDriver(platform::DefaultGraphicsDriver(), platform::GRAPHICS_BACKBUFFER);
    if (!platform::Graphics(400, 75, 0, 60, 0)) return 0;
    for (;;) {
        DrawMenu();
        int key = platform::WaitKey();
        // A zero key ends the menu only with a quit request; otherwise it matches no mode and the
        // menu is drawn again.
        if (key == 0 && platform::QuitRequested()) {
            platform::EndGraphics();
            return 0;
        }
        for (const Mode& mode : MODES) {
            if (key != mode.key) continue;
            // The menu window must close before the driver changes, because the chosen mode may
            // use another renderer.
            platform::EndGraphics();
            platform::SetGraphicsDriver(mode.renderer, platform::GRAPHICS_BACKBUFFER);
            if (!platform::Graphics(mode.width, mode.height, 32, 60, 0)) return 0;
            return mode.scale;
        }
    }
}

}  // namespace dustrunner
