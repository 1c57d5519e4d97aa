#include "platform/hooks.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
struct HookEntry {
    HookFunction fn;
    ObjectPtr context;
    int priority;
};

// Chains indexed by id; each kept sorted by descending priority, stable.
std::vector<std::vector<HookEntry>>& Chains() {
    static std::vector<std::vector<HookEntry>> chains;
    return chains;
}

std::vector<HookEntry>* Chain(int id) {
    auto& chains = Chains();
    if (id < 0 || id >= static_cast<int>(chains.size())) return nullptr;
    return &chains[id];
}
}  // namespace

int AllocHookId() {
    Chains().emplace_back();
    return static_cast<int>(Chains().size()) - 1;
}

void AddHook(int id, HookFunction fn, ObjectPtr context, int priority) {
    auto* chain = Chain(id);
    if (!chain || !fn) return;
    // After every entry of equal or higher priority: registration order holds.
    auto at = std::find_if(chain->begin(), chain->end(),
                           [&](const HookEntry& e) { return e.priority < priority; });
    chain->insert(at, HookEntry{fn, std::move(context), priority});
}

void RemoveHook(int id, HookFunction fn, const ObjectPtr& context) {
    auto* chain = Chain(id);
    if (!chain) return;
    auto it = std::find_if(chain->begin(), chain->end(), [&](const HookEntry& e) {
        return e.fn == fn && e.context == context;
    });
    if (it != chain->end()) chain->erase(it);
}

bool HasHooks(int id) {
    auto* chain = Chain(id);
    return chain && !chain->empty();
}

ObjectPtr RunHooks(int id, ObjectPtr data) {
    auto* chain = Chain(id);
    if (!chain || chain->empty()) return data;
    // A callback may add or remove hooks: walk a copy of the chain.
    std::vector<HookEntry> entries = *chain;
    for (const auto& e : entries) data = e.fn(id, data, e.context);
    return data;
}

}  // namespace platform
