// Drawing a world on the platform layer: opens a display, rolls a ball along
// a floor zone while the Right key is held, draws the world through its view
// with a caption every frame, and reads the last picture back. The display
// is the memory display, which needs no screen, and a script holds the key;
// with --window it is a real window and the arrow keys are yours (Escape
// ends).
//   example_draw_world [--window]
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// Whether the pixel of the memory display has this colour.
bool Shows(float x, float y, uint32_t rgb) {
    return (platform::ReadPixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF) == rgb;
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    KinetraInit();
    // A window comes from kinetra_sdl (platform/window.h), the memory display
    // from kinetra itself. Either way the drawing calls are the same.
    const bool open = window ? platform::Graphics(640, 480) : platform::MemoryGraphics(640, 480);
    if (!open) {
        std::printf("cannot open the display: %s\n", platform::GraphicsError().c_str());
        return 1;
    }
    // Input comes from the real devices once a window is open; without one,
    // from a script, which here holds the Right key down.
    if (!window) {
        auto script = std::make_shared<platform::ScriptedInput>();
        script->Press(platform::KEY_RIGHT);
        platform::SetInputSource(script);
    }

    TPhysics::Create(640, 480, 0.1f, 0, 4);
    TPhysics::SetDrawCoords(320, 240);  // the world point at the screen centre: one to one
    auto floor = TZone::Create({0, 400, 640, 400, 640, 480, 0, 480}, TZone::FILL, 0.2f, 1, 4);
    auto ball = TMass::Create(100, 300, 1, 12, 0.2f, 2);
    ball->AddRef();  // a lone mass enters the world by its own reference

    int frame = 0;
    while (frame < 240 && platform::KeyHit(platform::KEY_ESCAPE) == 0) {
        ++frame;
        if (platform::KeyDown(platform::KEY_RIGHT)) ball->AddVelocity(0.1f, 0);
        if (platform::KeyDown(platform::KEY_LEFT)) ball->AddVelocity(-0.1f, 0);
        TPhysics::Update();

        platform::Cls();
        platform::SetColor(150, 100, 50);
        floor->Draw();  // in the zone's colour times the drawing colour
        platform::SetColor(255, 220, 0);
        ball->Draw();
        platform::SetColor(255, 255, 255);
        platform::DrawText("frame " + std::to_string(frame), 8, 8);
        platform::Flip(window ? -1 : 0);  // a window waits for the refresh rate; memory does not
    }

    // The memory display keeps the last frame: read it back.
    const float x = TPhysics::ScreenX(ball->GetX(), ball->GetY());
    const float y = TPhysics::ScreenY(ball->GetX(), ball->GetY());
    std::printf("after %d frames the ball is at (%.1f, %.1f): rolled right: %s\n", frame, ball->GetX(), ball->GetY(),
                ball->GetX() > 200 ? "yes" : "no");
    if (!window) {
        int caption = 0;
        for (int py = 8; py < 24; ++py)
            for (int px = 8; px < 80; ++px) caption += Shows(px, py, 0xFFFFFF);
        std::printf("the picture shows the ball: %s, the floor: %s, the caption: %s\n",
                    Shows(x, y, 0xFFDC00) ? "yes" : "no", Shows(320, 450, 0x966432) ? "yes" : "no",
                    caption > 10 ? "yes" : "no");
    }
    ball->SubRef();
    TPhysics::Free();
    platform::EndGraphics();
}
