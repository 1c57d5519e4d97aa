// Writes the API fuzzer's seed corpus: small hand-written programs, one for
// each kind of callback the step runs (hooks that change, drop or replace the
// event, move or deactivate a mass, free the world, register another hook;
// zone responses that move a mass, add a zone, free their zone), and a few
// without callbacks (compound bodies through save and load, events posted by
// hand, a world big enough for the step to split).
//   make_api_seeds FOLDER

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz/api_ops.h"

namespace {

using namespace apifuzz;
using Bytes = std::vector<uint8_t>;

// Operand encodings of api_ops.h.
uint8_t Num(float v) { return static_cast<uint8_t>(v * 4.0f + 112.0f); }
uint8_t Crd(float v) { return static_cast<uint8_t>(v / 2.0f); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A callback's code: its length, then its bytes.
Bytes Code(const Bytes& body) {
    Bytes out = {static_cast<uint8_t>(body.size() - 1)};
    return out + body;
}

Bytes Mass(uint8_t slot, float x, float y, float radius, int8_t group) {
    return {MASS_CREATE, slot, Crd(x), Crd(y), Num(1), Num(radius), Num(0.5f), static_cast<uint8_t>(group),
            MASS_ADDREF, slot};
}

// A 400 x 300 world with the grid on, a floor zone in slot 0 (or none) and a pile of
// masses in slots 0..7 falling on it and on each other, two of them joined.
Bytes World(int masses = 8, bool floor = true) {
    Bytes b = {WORLD_CREATE, Crd(400), Crd(300), Num(0.25f), 4, GRID, 3, 16 + 8};
    if (floor)
        b = b + Bytes{ZONE_CREATE, 0, 2, 1, Crd(20), Crd(250), Crd(380), Crd(270), Crd(20), Crd(290),
                  Num(0.5f), 1, 4};
    for (int k = 0; k < masses; ++k)
        b = b + Mass(static_cast<uint8_t>(k % 8), 100.0f + 10.0f * static_cast<float>(k % 8),
                     244.0f - 10.0f * static_cast<float>(k / 8 + k % 3), 6.0f, -1);
    return b + Bytes{CON_CREATE, 0, 0, 1, Num(0), Num(0.5f), CON_REF, 0, 0};
}

Bytes Steps(int n) {
    Bytes b;
    for (int k = 0; k < n; ++k) b = b + Bytes{STEP, 2};
    return b;
}

Bytes Hook(const Bytes& body) { return Bytes{HOOK_ADD, 0} + Code(body); }
Bytes Response(const Bytes& body) { return Bytes{ZONE_RESPONSE, 0, 0} + Code(body); }

void Write(const std::string& folder, const std::string& name, const Bytes& program) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_api_seeds FOLDER\n");
        return 2;
    }
    const std::string f = argv[1];
    // Hooks.
    Write(f, "hook_changes_event", World() + Hook({CB_EVENT_CHANGE, 2, 0, Num(0.5f), CB_EVENT_CHANGE, 0, 0, Num(1)}) +
                                       Steps(4));
    Write(f, "hook_drops_event", World() + Hook({CB_EVENT_RESULT, 1, 0, 0, 0, 0, 0}) + Steps(4));
    Write(f, "hook_replaces_event", World() + Hook({CB_EVENT_RESULT, 3, 2, 3, Crd(10), Crd(20), Num(2)}) + Steps(4));
    Write(f, "hook_moves_mass", World() + Hook({MASS_SET, 3, 0, Num(0.5f), Num(-1)}) + Steps(4));
    Write(f, "hook_deactivates_mass", World() + Hook({CB_TAKE, 7, 1, 5, MASS_SUBREF, 7, MASS_DROP, 7}) + Steps(4));
    Write(f, "hook_frees_world", World() + Steps(2) + Hook({WORLD_FREE}) + Steps(2));
    Write(f, "hook_adds_hook",
          World() + Hook(Bytes{HOOK_ADD, 1} + Code({CB_EVENT_CHANGE, 2, 0, Num(2), HOOK_REMOVE, 0})) + Steps(3));
    // Zone responses.
    Write(f, "response_moves_mass",
          World() + Response({CB_RESPONSE, 1, Num(0.5f), CB_TAKE, 6, 0, 1, MASS_SET, 6, 1, Num(1), Num(-2)}) +
              Steps(5));
    Write(f, "response_adds_zone",
          World() + Response({CB_RESPONSE, 0, 0, ZONE_CREATE, 2, 0, 0, Crd(200), Crd(200), Crd(300), Crd(220),
                              Num(0.2f), 3, 2}) +
              Steps(5));
    Write(f, "response_frees_zone",
          World() + Response({CB_RESPONSE, 0, 0, CB_TAKE, 0, 0, 3, ZONE_FREE, 3, ZONE_DROP, 3, ZONE_DROP, 0}) +
              Steps(5));
    // No callbacks.
    Write(f, "compound_body",
          World(4) +
              Bytes{ADV_CREATE, 0, ADV_MASSADD, 0, Crd(250), Crd(100), Num(1), Num(5), Num(0.3f), 0xFF,
                    ADV_MASSADD, 0, Crd(270), Crd(100), Num(1), Num(5), Num(0.3f), 0xFF,
                    ADV_MASSADD, 0, Crd(260), Crd(120), Num(1), Num(5), Num(0.3f), 0xFF,
                    ADV_CONADD, 0, 255, 0, Num(0), Num(1),
                    ADV_RIG, 0, 0, 0, 0, 0, Num(0), ADV_RIG, 0, 1, 1, 1, 1, Num(10),
                    ADV_ACTIVATE, 0, 0, ADV_SAVELOAD, 0, 0, 0, ADV_SAVELOAD, 1, 0, 3,
                    ADV_COPY, 2, 0, ADV_ACTIVATE, 2, 0, ADV_TRANSFORM, 2, 3, Num(20), 0, DRAW, 4} +
              Steps(4) + Bytes{ADV_COLLIDE, 0, 1, 0, ADV_REMOVE, 0, 0, 1, 0, ADV_DROP, 0});
    Write(f, "events_by_hand",
          World(4) + Bytes{EVENT_CREATE, 0, 0, 0, 1, Crd(10), Crd(20), Num(3), EVENT_SEND, 0, 2,
                           EVENT_CREATE, 1, 2, 3, 0, Crd(30), Crd(40), Num(1), EVENT_SEND, 1, 0,
                           EVENT_MODE, 2, STEP, 0, EVENT_QUERY, 2, 2, 0, 2, 0, EVENT_QUERY, 0, 0, 0, 0, 0,
                           CB_EVENT_CHANGE, 2, 0, Num(4), EVENT_QUERY, 3, 5, 0, 0, 0, EVENT_QUERY, 1, 3, 0, 0, 0});
    // No zone, no hook, nothing posted: the step may split.
    Write(f, "many_masses_split",
          World(0, false) + [] {
              Bytes b;
              for (int k = 0; k < 48; ++k)
                  b = b + Mass(static_cast<uint8_t>(k % 8), 30.0f + 7.0f * static_cast<float>(k % 48),
                               276.0f + 3.0f * static_cast<float>(k % 5), 4.0f, -1);
              return b;
          }() + Steps(6));
    // Saved, changed in every way a state holds, restored and replayed;
    // then saved by a hook in the middle of a step and restored after it.
    Write(f, "save_restore",
          World() + Steps(3) +
              Bytes{EVENT_CREATE, 0, 0, 0, 1, Crd(10), Crd(20), Num(3), EVENT_SEND, 0, 2, EVENT_QUERY, 0, 0, 0, 0,
                    0, STATE_SAVE, 0, WORLD_SET, 0, Num(1), Num(-1), MASS_SET, 2, 6, Num(3), Num(-2), MASS_SUBREF,
                    1, MASS_CREATE, 5, Crd(50), Crd(60), Num(1), Num(4), Num(0.5f), 0xFF, MASS_ADDREF, 5,
                    ZONE_SET, 0, 1, Num(4), Num(2), 0, ZONE_FREE, 0, EVENT_MODE, 0} +
              Steps(3) + Bytes{STATE_RESTORE, 0, STATE_SAVE, 1} + Steps(2) +
              Hook({STATE_SAVE, 1}) + Steps(2) + Bytes{STATE_RESTORE, 1} + Steps(2));
    return 0;
}
