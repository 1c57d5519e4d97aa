// kinetra_samples: the library's scenes in a window with ImGui panels, or
// one scene run display-free into a screenshot:
//   kinetra_samples [--scene NAME|FILE] [--size WxH]
//   kinetra_samples --scene NAME|FILE --frames N --shot FILE.png [--crates N] [--panels] [--size WxH]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/filesys.h"
#include "platform/sdl_access.h"
#include "platform/window.h"
#include "samples/display_free.h"
#include "samples/file_view.h"
#include "samples/scenes/scene.h"
#include "samples/window_loop.h"

namespace {

// Returns 2, the exit status for a bad command line; main returns 1 when a run reports a problem.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "kinetra_samples: %s\n"
                 "usage: kinetra_samples [--scene NAME|FILE] [--size WxH]\n"
                 "       kinetra_samples --scene NAME|FILE --frames N --shot FILE.png [--crates N] [--panels]\n"
                 "scenes:",
                 why);
    for (const auto& entry : samples::SceneRegistry()) std::fprintf(stderr, " %s", entry.name);
    std::fprintf(stderr, "\n");
    return 2;
}

// Accepts the text only when all of it is a decimal number in low .. high: "12x" stops strtol
// early, and empty text leaves end at the start. A number too big for long comes back as a limit
// of long, which the ranges used here refuse. On failure out is untouched.
bool ReadInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// The game's media are found relative to the working directory: started
// elsewhere (from the build folder, say), the program works from the source
// tree, and paths the user gives still mean what they meant.
void FindMedia() {
#ifdef KINETRA_SOURCE_DIR
    if (platform::FileType("media/level.knz") == platform::FILE_REGULAR) return;
    const std::string source = KINETRA_SOURCE_DIR;
    // If the source tree has moved or gone, the program stays where it is rather than changing to
    // a directory without the media.
    if (platform::FileType(source + "/media/level.knz") != platform::FILE_REGULAR) return;
    // The old directory has to be read before chdir, and is handed on only if the change worked;
    // otherwise relative paths are still right as they stand.
    char here[4096];
    if (!getcwd(here, sizeof here)) return;
    if (chdir(source.c_str()) == 0) samples::SetUserDirectory(here);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    samples::DisplayFreeRun run;
    bool displayFree = false, panels = false;
    int width = 1280, height = 800;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool hasValue = k + 1 < argc;
        // The one option without a value, so it is tested before the check that something follows.
        if (arg == "--panels") {
            panels = true;
        } else if (!hasValue) {
            return Usage(("missing value after " + arg).c_str());
        } else if (arg == "--scene") {
            run.scene = argv[++k];
        } else if (arg == "--frames") {
            if (!ReadInt(argv[++k], 0, 1000000, run.frames)) return Usage("--frames takes 0 .. 1000000");
            // Either --frames or --shot is enough to leave the window mode.
            displayFree = true;
        } else if (arg == "--shot") {
            run.shot = argv[++k];
            displayFree = true;
        } else if (arg == "--crates") {
            if (!ReadInt(argv[++k], 1, samples::MAX_PILE_CRATES, run.pileCrates)) return Usage("--crates takes 1 .. 4000");
        } else if (arg == "--size") {
            const std::string size = argv[++k];
            // "1280x800" splits at the first x into "1280" and "800"; in "1280x800x2" the second
            // part is "800x2", which ReadInt refuses.
            const size_t x = size.find('x');
            if (x == std::string::npos || !ReadInt(size.substr(0, x).c_str(), 64, 8192, width) ||
                !ReadInt(size.substr(x + 1).c_str(), 64, 8192, height))
                return Usage("--size takes WxH, each 64 .. 8192");
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }
    // Runs before a scene or file is opened, since it may change the directory that relative paths
    // start from.
    FindMedia();
    if (!displayFree) return samples::RunWindow(width, height, run.scene);

    // The window may be opened without a named scene; a display-free run may not.
    if (run.scene.empty()) return Usage("the display-free mode needs --scene");
    run.width = width;
    run.height = height;
    samples::DisplayFreeResult result =
        panels ? samples::RunDisplayFree(run, samples::DrawPanelsOffscreen, platform::SdlMemoryGraphics)
               : samples::RunDisplayFree(run);
    platform::ShutdownPlatform();
    if (!result.problem.empty()) {
        std::fprintf(stderr, "kinetra_samples: %s: %s\n", run.scene.c_str(), result.problem.c_str());
        return 1;
    }
    std::printf("%s: %d frames, %d masses, all finite and inside the bounds%s%s\n", run.scene.c_str(), run.frames,
                result.masses, run.shot.empty() ? "" : "; picture ", run.shot.c_str());
    return 0;
}
