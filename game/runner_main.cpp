// The display-free runner: the game's start-up and frame loop on the memory
// display, as fast as the processor allows, with scripted input, a frame
// count, screenshots every K frames and a per-frame trace.
//
//   dustrunner_runner [--frames N] [--script FILE] [--mode 800|1024]
//                     [--shots DIR] [--every K] [--trace FILE] [--seed S] [--threads T]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/buggy.h"
#include "game/game.h"
#include "game/input_script.h"
#include "game/thrust.h"
#include "physics/advbody.h"
#include "physics/colevent.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mathx.h"
#include "platform/window.h"

namespace {

// The defaults give 600 frames at 1024x768 with no script, trace or screenshots.
struct Options {
    int frames = 600;
    std::string script;
    int width = 1024, height = 768;
    std::string shots;
    int every = 0;
    std::string trace;
    unsigned long long seed = 0;
    int threads = 0;  // as TPhysics::SetThreads
};

// Returns the exit status for bad arguments, so that main can print the reason and leave in one
// statement.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: dustrunner_runner [--frames N] [--script FILE] [--mode 800|1024] "
                 "[--shots DIR] [--every K] [--trace FILE] [--seed S] [--threads T]\n",
                 why);
    return 2;
}

// Contacts of the last step between any mass and the level.
int LevelContacts() {
    const auto& level = dustrunner::Game().levelZone;
    int contacts = 0;
    for (const auto& event : TColEvent::eventQueue)
        if (event->id == TColEvent::MASS_ZONE && event->obj2 == level) ++contacts;
    return contacts;
}

}  // namespace

// Exit status 2 means bad arguments, an unusable script or a trace that cannot be opened; 1 means
// the start, a screenshot or closing the trace failed.
int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, and this is checked before the name, so an unknown option in
        // last place is reported as missing its value.
        if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
        const char* value = argv[++i];
        // atoi gives 0 for text that is no number, so such a count runs no frames at all.
        if (arg == "--frames") opt.frames = std::atoi(value);
        else if (arg == "--script") opt.script = value;
        else if (arg == "--mode") {
            if (std::strcmp(value, "800") == 0) opt.width = 800, opt.height = 600;
            else if (std::strcmp(value, "1024") != 0) return Usage("mode is 800 or 1024");
        } else if (arg == "--shots") opt.shots = value;
        else if (arg == "--every") opt.every = std::atoi(value);
        else if (arg == "--trace") opt.trace = value;
        else if (arg == "--seed") opt.seed = std::strtoull(value, nullptr, 10);
        else if (arg == "--threads") opt.threads = std::atoi(value);
        else return Usage(("unknown option " + arg).c_str());
    }

    dustrunner::InputScript script;
    std::string error;
    if (!opt.script.empty() && !script.Load(opt.script, error)) {
        std::fprintf(stderr, "Input script %s: %s\n", opt.script.c_str(), error.c_str());
        return 2;
    }
    FILE* trace = nullptr;
    if (!opt.trace.empty() && !(trace = std::fopen(opt.trace.c_str(), "w"))) {
        std::fprintf(stderr, "Cannot write the trace %s\n", opt.trace.c_str());
        return 2;
    }

    // The runner keeps a share of the input it gives to the game, and the script writes into it
    // before each frame.
    auto input = std::make_shared<platform::ScriptedInput>();
    // Seed 0 counts as no seed and leaves the generator as it is. Seeding comes before the start,
    // so start-up already draws from the chosen sequence.
    if (opt.seed) platform::SeedRnd(opt.seed);
    TPhysics::SetThreads(opt.threads);
    if (std::string problem = dustrunner::StartOnMemoryDisplay(opt.width, opt.height, input); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }

    if (trace) std::fprintf(trace, "frame x y rotation crates particles level_contacts stuck\n");
    int frame = 1;
    bool failed = false;
    for (; frame <= opt.frames; ++frame) {
        // Frames count from 1, and the script acts before the frame runs, so its input is there
        // for that same frame.
        script.Apply(frame, *input);
        // The result is looked at only after the trace and the screenshot, so the frame that ends
        // the game is still recorded.
        bool goOn = dustrunner::RunFrame();
        const auto& g = dustrunner::Game();
        if (trace) {
            // Without a buggy the trace shows zeros, which keeps the number of columns the same on
            // every line.
            float rot = g.buggy ? g.buggy->chassis->GetRotation() : 0;
            float x = g.buggy ? g.buggy->chassis->GetX() : 0, y = g.buggy ? g.buggy->chassis->GetY() : 0;
            std::fprintf(trace, "%d %.3f %.3f %.3f %zu %zu %d %d\n", frame, x, y, rot, g.crateList.size(),
                         TThrust::thrustList().size(), LevelContacts(), g.stuck.IsStuck() ? 1 : 0);
        }
        // The test for a positive interval must come before the remainder, which would otherwise
        // divide by zero. With --every 50, frames 50, 100, 150 and so on are saved.
        if (!opt.shots.empty() && opt.every > 0 && frame % opt.every == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame%06d.png", frame);
            if (!platform::SaveScreenshot(opt.shots + name)) {
                std::fprintf(stderr, "Cannot write the screenshot %s%s\n", opt.shots.c_str(), name);
                // Leaves the loop instead of returning, so the trace is still closed and the game
                // and platform are still shut down.
                failed = true;
                break;
            }
        }
        if (!goOn) break;
    }
    // A trace cut short by a full disk is reported, not taken as complete.
    if (trace && std::fclose(trace) != 0) {
        std::fprintf(stderr, "Cannot write the trace %s\n", opt.trace.c_str());
        failed = true;
    }
    dustrunner::EndGame();
    platform::ShutdownPlatform();
    if (failed) return 1;
    // A full run leaves the counter one past the limit, while a break leaves it on the last frame:
    // 600 frames end at 601 and print 600, and a stop in frame 42 prints 42.
    std::printf("%d frames\n", std::min(frame, opt.frames));
    return 0;
}
