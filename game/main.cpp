// Dustrunner: pick a display mode, then drive until Escape.

#include <cstdio>

#include "game/game.h"
#include "game/menu.h"
#include "platform/display.h"
#include "platform/window.h"

// Loads the media before a display is chosen, so a bad file ends the program early with a message,
// then runs frames until RunFrame returns false.
int main() {
    dustrunner::InitGame();
    std::string problem = dustrunner::LoadMedia(dustrunner::Game().media);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    float displayScale = dustrunner::ChooseGraphicsMode();
    // Without a display, an empty error text counts as an ordinary end with exit code 0; otherwise
    // the text is printed and the code is 1.
    if (displayScale <= 0) {
        std::string why = platform::GraphicsError();
        if (!why.empty()) std::fprintf(stderr, "Dustrunner cannot open its display: %s\n", why.c_str());
        dustrunner::EndGame();
        platform::ShutdownPlatform();
        return why.empty() ? 0 : 1;
    }
    dustrunner::StartGame(displayScale);
    while (dustrunner::RunFrame()) {
    }
    dustrunner::EndGame();
    platform::ShutdownPlatform();
    return 0;
}
