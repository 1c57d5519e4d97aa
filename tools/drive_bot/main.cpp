// drive_bot OUT_SCRIPT [FRAMES]: drives Dustrunner from the start to the
// exit by a simple search and writes the inputs it used as an input script.
// The game is deterministic, so the script replays the same drive.
//
// It goes forward in segments of SEGMENT frames; for each segment it tries
// a few control patterns, replaying the drive so far from the start each
// time, and keeps the pattern that gets the buggy furthest along the level
// while it stays the right way up, charging each frame of thrust a little
// ground so that it drives where it can. When the buggy stalls it goes back
// a few segments and tries the next-best pattern there.
//
// Rerun it whenever the media or the physics change the drive, and keep its
// script in tests/data/drive_to_exit.txt (with the hand-written lines at the
// end that drive on from the entry).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    {1, 0, 0},  {0, 0, 0},  {-1, 0, 0}, {1, 0, 10},       {1, 0, 20}, {1, 20, SEGMENT},
    {0, 0, 10}, {0, 0, 20}, {-1, 0, 20}, {1, 0, SEGMENT},
};
// Ground a frame of thrust has to win to be worth it: the bot drives on its
// wheels where it can and uses the thruster where driving does not get on.
constexpr float THRUST_COST = 1;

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
    if (std::string problem = dustrunner::LoadMedia(dustrunner::Game().media); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::exit(1);
    }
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

int ThrustFrames(const std::vector<Pattern>& plan) {
    int frames = 0;
    for (const Pattern& p : plan) frames += p.thrustTo - p.thrustFrom;
    return frames;
}

float Score(const Outcome& o, const std::vector<Pattern>& plan) {
    float upright = std::fabs(o.rot) < 60 ? 0 : 400;  // lying on the roof costs ground
    return o.x - upright - THRUST_COST * ThrustFrames(plan);
}

// False when the file could not be written whole.
bool WriteScript(const std::vector<Pattern>& plan, const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::fprintf(f, "# A drive from the start to the exit, found by tools/drive_bot.\n");
    for (size_t s = 0; s < plan.size(); ++s) {
        int first = static_cast<int>(s) * SEGMENT + 1;
        const Pattern& p = plan[s];
        if (p.steer) std::fprintf(f, "%d-%d hold %s\n", first, first + SEGMENT - 1, p.steer > 0 ? "Right" : "Left");
        if (p.thrustTo > p.thrustFrom)
            std::fprintf(f, "%d-%d hold Up\n", first + p.thrustFrom, first + p.thrustTo - 1);
    }
    const bool written = !std::ferror(f);
    return std::fclose(f) == 0 && written;
}

// Writes the script and says so when it could not.
bool Written(const std::vector<Pattern>& plan, const char* path) {
    if (WriteScript(plan, path)) return true;
    std::fprintf(stderr, "drive_bot: cannot write %s\n", path);
    return false;
}

// What a pattern for the next segment leads to.
struct Candidate {
    float score;
    Pattern pattern;
    Outcome outcome;
};

// The patterns for the next segment, best first, and which one the plan took.
struct Choice {
    std::vector<Candidate> ranked;
    size_t taken = 0;
};

Choice Rank(std::vector<Pattern>& plan) {
    Choice c;
    for (const Pattern& p : PATTERNS) {
        plan.push_back(p);
        Outcome o = Play(plan);
        c.ranked.push_back({Score(o, plan), p, o});
        plan.pop_back();
    }
    std::stable_sort(c.ranked.begin(), c.ranked.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drive_bot OUT_SCRIPT [MAX_FRAMES]\n");
        return 2;
    }
    const int maxFrames = argc > 2 ? std::atoi(argv[2]) : 6000;
    // Greedy, with backtracking: when the buggy has not got on over the last
    // STALL segments, the search goes back BACKTRACK segments and takes the
    // next-best pattern there.
    constexpr size_t STALL = 5, BACKTRACK = 3;
    constexpr float PROGRESS = 40;
    std::vector<Pattern> plan;
    std::vector<Choice> choices;
    std::vector<float> reached;  // x after each segment of the plan
    int budget = 400;            // rankings before giving up
    while (static_cast<int>(plan.size()) * SEGMENT < maxFrames && budget-- > 0) {
        choices.push_back(Rank(plan));
        const Candidate& best = choices.back().ranked[0];
        plan.push_back(best.pattern);
        reached.push_back(best.outcome.x);
        const Outcome& o = best.outcome;
        std::printf("frame %zu: x %.0f y %.0f rot %.0f thrust %d\n", plan.size() * SEGMENT, o.x, o.y, o.rot,
                    ThrustFrames(plan));
        std::fflush(stdout);
        if (o.carried) {
            std::printf("reached the exit\n");
            return Written(plan, argv[1]) ? 0 : 1;
        }
        const size_t n = plan.size();
        if (n <= STALL || reached[n - 1] > reached[n - 1 - STALL] + PROGRESS) continue;
        // Stalled: go back and take the next choice that is left.
        size_t keep = n > BACKTRACK ? n - BACKTRACK : 0;
        while (keep > 0 && choices[keep - 1].taken + 1 >= choices[keep - 1].ranked.size()) --keep;
        if (keep == 0) break;
        plan.resize(keep);
        choices.resize(keep);
        reached.resize(keep);
        Choice& back = choices[keep - 1];
        ++back.taken;
        plan[keep - 1] = back.ranked[back.taken].pattern;
        reached[keep - 1] = back.ranked[back.taken].outcome.x;
        std::printf("stalled: back to frame %zu, choice %zu\n", keep * SEGMENT, back.taken);
    }
    std::printf("did not reach the exit\n");
    Written(plan, argv[1]);
    return 1;
}
