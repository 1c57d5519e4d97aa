#include "platform/hooks.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {
struct HookEntry {
    HookFunction fn;
    ObjectPtr context;
    int priority;
};

// A chain is kept sorted by descending priority, stable. It is never changed
// in place: adding or removing a hook makes a new chain. A run holds the
// chain it started with, so callbacks that add or remove hooks (their own
// among them) change what later runs see, not the run they are in, and the
// common run needs no copy of its own.
using Chain = std::shared_ptr<const std::vector<HookEntry>>;

std::vector<Chain>& Chains() {
    static std::vector<Chain> chains;
    return chains;
}

Chain* ChainOf(int id) {
    auto& chains = Chains();
    if (id < 0 || id >= static_cast<int>(chains.size())) return nullptr;
    return &chains[static_cast<size_t>(id)];
}
}  // namespace

int AllocHookId() {
    Chains().push_back(std::make_shared<const std::vector<HookEntry>>());
    return static_cast<int>(Chains().size()) - 1;
}

void AddHook(int id, HookFunction fn, ObjectPtr context, int priority) {
    Chain* chain = ChainOf(id);
    if (!chain || !fn) return;
    auto entries = std::make_shared<std::vector<HookEntry>>(**chain);
    // After every entry of equal or higher priority: registration order holds.
    auto at = std::find_if(entries->begin(), entries->end(),
                           [&](const HookEntry& e) { return e.priority < priority; });
    entries->insert(at, HookEntry{fn, std::move(context), priority});
    *chain = std::move(entries);
}

void RemoveHook(int id, HookFunction fn, const ObjectPtr& context) {
    Chain* chain = ChainOf(id);
    if (!chain) return;
    auto it = std::find_if((*chain)->begin(), (*chain)->end(),
                           [&](const HookEntry& e) { return e.fn == fn && e.context == context; });
    if (it == (*chain)->end()) return;
    auto entries = std::make_shared<std::vector<HookEntry>>(**chain);
    entries->erase(entries->begin() + (it - (*chain)->begin()));
    *chain = std::move(entries);
}

bool HasHooks(int id) {
    Chain* chain = ChainOf(id);
    return chain && !(*chain)->empty();
}

ObjectPtr RunHooks(int id, ObjectPtr data) {
    Chain* chain = ChainOf(id);
    if (!chain || (*chain)->empty()) return data;
    const Chain running = *chain;  // a reference, not a copy of the entries
    for (const HookEntry& e : *running) data = e.fn(id, data, e.context);
    return data;
}

}  // namespace platform
