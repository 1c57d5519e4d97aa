// drive_bot OUT_SCRIPT [FRAMES]: drives Dustrunner from the start to the
// exit by a simple search and writes the inputs it used as an input script.
// The game is deterministic, so the script replays the same drive.
//
// It goes forward in segments of SEGMENT frames; for each segment it tries
// a few control patterns, replaying the drive so far from the start each
// time, and keeps the pattern that gets the buggy furthest along the level
// while it stays the right way up.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/buggy.h"
#include "game/config.h"
#include "game/game.h"
#include "physics/advbody.h"
#include "platform/display.h"
#include "platform/input.h"

namespace {

constexpr int SEGMENT = 40;

struct Pattern {
    int steer;       // -1, 0, 1
    int thrustFrom;  // frames of the segment with Up held: [thrustFrom, thrustTo)
    int thrustTo;
};

const Pattern PATTERNS[] = {
    {1, 0, 0}, {0, 0, 0}, {1, 0, 20}, {1, 0, SEGMENT}, {-1, 0, 0}, {0, 0, 20}, {-1, 0, 20}, {1, 20, SEGMENT},
};

struct Outcome {
    float x = 0, y = 0, rot = 0;
    bool carried = false;  // reached the exit and was carried to the entry
};

void ApplyPattern(const Pattern& p, int frameInSegment, platform::ScriptedInput& in) {
    in.ReleaseAll();
    if (p.steer > 0) in.Press(dustrunner::KEY_RIGHT);
    if (p.steer < 0) in.Press(dustrunner::KEY_LEFT);
    if (frameInSegment >= p.thrustFrom && frameInSegment < p.thrustTo) in.Press(dustrunner::KEY_UP);
    in.FlushKeys();  // only held keys matter to the buggy
}

Outcome Play(const std::vector<Pattern>& plan) {
    auto in = std::make_shared<platform::ScriptedInput>();
    platform::SetInputSource(in);
    dustrunner::InitGame();
    platform::MemoryGraphics(64, 48);
    dustrunner::StartGame(1.0f);
    Outcome out;
    float lastX = 0;
    for (size_t s = 0; s < plan.size() && !out.carried; ++s) {
        for (int f = 0; f < SEGMENT; ++f) {
            ApplyPattern(plan[s], f, *in);
            dustrunner::RunFrame();
            const auto& b = *dustrunner::Game().buggy;
            if (b.x > dustrunner::EXIT_RECT.x && b.y > dustrunner::EXIT_RECT.y) out.carried = true;
            if (out.carried) break;
            lastX = b.x;
        }
    }
    const auto& b = *dustrunner::Game().buggy;
    out.x = out.carried ? 1e9f : lastX;
    out.y = b.chassis->GetY();
    out.rot = b.chassis->GetRotation();
    dustrunner::EndGame();
    return out;
}

float Score(const Outcome& o) {
    float upright = std::fabs(o.rot) < 60 ? 0 : 400;  // lying on the roof costs ground
    return o.x - upright;
}

void WriteScript(const std::vector<Pattern>& plan, const char* path) {
    FILE* f = std::fopen(path, "w");
    std::fprintf(f, "# A drive from the start to the exit, found by tools/drive_bot.\n");
    for (size_t s = 0; s < plan.size(); ++s) {
        int first = static_cast<int>(s) * SEGMENT + 1;
        const Pattern& p = plan[s];
        if (p.steer) std::fprintf(f, "%d-%d hold %s\n", first, first + SEGMENT - 1, p.steer > 0 ? "Right" : "Left");
        if (p.thrustTo > p.thrustFrom)
            std::fprintf(f, "%d-%d hold Up\n", first + p.thrustFrom, first + p.thrustTo - 1);
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drive_bot OUT_SCRIPT [MAX_FRAMES]\n");
        return 2;
    }
    int maxFrames = argc > 2 ? std::atoi(argv[2]) : 6000;
    std::vector<Pattern> plan;
    while (static_cast<int>(plan.size()) * SEGMENT < maxFrames) {
        Pattern best = PATTERNS[0];
        Outcome bestOutcome;
        float bestScore = -1e30f;
        for (const Pattern& p : PATTERNS) {
            plan.push_back(p);
            Outcome o = Play(plan);
            plan.pop_back();
            if (Score(o) > bestScore) {
                bestScore = Score(o);
                best = p;
                bestOutcome = o;
            }
        }
        plan.push_back(best);
        std::printf("frame %zu: x %.0f y %.0f rot %.0f\n", plan.size() * SEGMENT, bestOutcome.x, bestOutcome.y,
                    bestOutcome.rot);
        std::fflush(stdout);
        if (bestOutcome.carried) {
            WriteScript(plan, argv[1]);
            std::printf("reached the exit\n");
            return 0;
        }
    }
    WriteScript(plan, argv[1]);
    std::printf("did not reach the exit\n");
    return 1;
}
