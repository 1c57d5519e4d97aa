#pragma once
// The API fuzzer's interpreter: runs a byte-coded program (api_ops.h) against
// the library, with hooks and zone responses whose bodies are slices of the
// same program, and keeps every object the program came to hold in
// registries, by order of creation, so that two runs of one program can be
// compared object by object whatever their addresses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "physics/advbody.h"
#include "physics/body.h"
#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/rig.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/hooks.h"

namespace apifuzz {

// The bounds that keep a program fast: an input runs in milliseconds.
constexpr int MAX_MASSES = 64;         // masses made per run, body masses included
constexpr int MAX_STEPS = 50;          // world steps per run, nested ones included
constexpr int MAX_DEPTH = 2;           // callbacks running inside callbacks
constexpr int MAX_OPS = 20000;         // operations per run, callbacks' included
constexpr int MAX_HOOKS = 16;          // hook registrations per run: every event runs them all
constexpr int MAX_WORLDS = 4;          // worlds made per run: each is a big object
constexpr int MAX_ZONES = 24;          // zones made per run, copies and loads included
constexpr int MAX_ZONE_VERTICES = 64;  // per zone, after vertex additions
constexpr int MAX_DRAWS = 40;          // drawing calls per run: each may fill the whole display

// Objects of one kind in order of first sight; a name is "<prefix><index>".
template <class T>
class Registry {
public:
    explicit Registry(char prefix) : prefix_(prefix) {}
    // Index of the object, registered now if it is new.
    size_t Add(const std::shared_ptr<T>& object) {
        const TObject* key = object.get();
        auto at = index_.find(key);
        if (at != index_.end() && items_[at->second].lock() == object) return at->second;
        index_[key] = items_.size();
        items_.push_back(object);
        return items_.size() - 1;
    }
    // "-" for none, "?" for an object never registered.
    std::string Name(const TObject* object) const {
        if (!object) return "-";
        auto at = index_.find(object);
        if (at == index_.end()) return "?";
        auto alive = items_[at->second].lock();
        if (!alive || static_cast<const TObject*>(alive.get()) != object) return "?";
        return prefix_ + std::to_string(at->second);
    }
    const std::vector<std::weak_ptr<T>>& Items() const { return items_; }

private:
    char prefix_;
    std::vector<std::weak_ptr<T>> items_;
    std::unordered_map<const TObject*, size_t> index_;
};

// The program's slots for objects, copied whole when the program saves the
// world, so that a replay after the restore starts from the same slots.
struct Slots {
    std::shared_ptr<TPhysics> worlds[2];
    std::shared_ptr<TMass> masses[8];
    std::shared_ptr<TConstraint> cons[6];
    std::shared_ptr<TBody> bodies[2];
    std::shared_ptr<TAdvBody> advs[3];
    std::shared_ptr<TRig> rigs[2];
    std::shared_ptr<TZone> zones[6];
    std::shared_ptr<TColEvent> events[4];
};

// A world the program saved, and where a replay of what followed starts.
struct SavedWorld {
    std::shared_ptr<TWorldState> state;
    const uint8_t* program = nullptr;  // the top-level program, and the place
    size_t at = 0;                     // after the save in it
    Slots slots;
    int counters[6] = {};  // masses, zones, worlds made, steps, draws, operations
    uint64_t trace = 0;
    // The slots' objects the state does not hold, and their numbers then.
    std::vector<bool> outside;
    std::vector<std::string> outsideLines;
    // Only operations on what a state holds followed, and no callback ran.
    bool replayable = false;
};

// The program's slots and everything one run of it keeps.
struct Session : Slots {
    using Step = int (*)();
    Step step = nullptr;  // the step under test: the library's or the reference

    std::vector<uint8_t> savedBodies[2];
    int savedBodyMasses[2] = {};
    bool savedZones[2] = {};
    ObjectPtr custom = std::make_shared<TObject>();  // the other object of custom events

    Registry<TPhysics> worldNames{'W'};
    Registry<TMass> massNames{'m'};
    Registry<TConstraint> conNames{'c'};
    Registry<TZone> zoneNames{'z'};
    Registry<TAdvBody> advNames{'a'};
    Registry<TBody> bodyNames{'b'};
    Registry<TRig> rigNames{'r'};
    Registry<TColEvent> eventNames{'e'};

    // Hooks registered, in order, by their contexts; kept to the end of the
    // run, which removes them all.
    std::vector<ObjectPtr> hooks;
    int massesMade = 0;
    int zonesMade = 0;
    int worldsMade = 0;
    int steps = 0;
    int draws = 0;
    int ops = 0;
    int depth = 0;
    int hookCalls = 0;
    int responseCalls = 0;
    uint64_t trace = 0;  // what the program read, folded

    SavedWorld savedWorlds[2];
    bool replaying = false;
    std::string replayMismatch;  // what a replay after a restore found otherwise

    void Fold(uint64_t v) { trace = (trace ^ v) * 1099511628211ull; }
    void FoldFloat(float f);
};

// Runs the program on the session; the session is the current one until the
// call returns (callbacks find it there).
void RunProgram(Session& session, const uint8_t* data, size_t size);

// Lets go of every object the program's slots hold.
void DropSlots(Session& session);

// The function every hook of a program is registered with, for removing them.
platform::HookFunction RunHookFunction();

// A folder for the files the program saves and loads; made by the caller.
void SetFileFolder(const std::string& folder);

}  // namespace apifuzz
