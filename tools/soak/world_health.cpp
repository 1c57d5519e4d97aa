/*
 * Compares the running world with the counts taken when the checker was built, so it must be built
 * after the game has started and before any drive. Check goes from the cheap tests to the dearer
 * ones and stops at the first failure: crates and buggy present, then each mass's position, then
 * the totals, then the owner of each mass. The name table is built only for a message or for that
 * last step.
 */
#include "tools/soak/world_health.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "game/buggy.h"
#include "game/game.h"
#include "physics/advbody.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

namespace soak {

namespace {

constexpr size_t CRATE_COUNT = 11;

// A list that doesn't exist counts as empty, so this can be called without a world.
size_t Count(const auto& list) { return list ? list->Count() : 0; }

// Names each mass of the crates and the buggy, for the messages.
std::unordered_map<const TMass*, std::string> MassNames() {
    // Keys are addresses, so the table holds only until the crates or the buggy are replaced;
    // build it afresh for each check.
    std::unordered_map<const TMass*, std::string> names;
    auto add = [&](const TAdvBody& body, const std::string& what) {
        // MassMaxIndex is itself a valid slot, and a slot may be empty.
        for (int slot = 0; slot <= body.MassMaxIndex(); ++slot)
            if (auto m = body.MassGet(slot)) names[m.get()] = what + " mass " + std::to_string(slot);
    };
    const auto& g = dustrunner::Game();
    int k = 0;
    for (const auto& crate : g.crateList) add(*crate, "crate " + std::to_string(k++));
    if (g.buggy) {
        add(*g.buggy->chassis, "chassis");
        add(*g.buggy->wheel[0], "wheel 0");
        add(*g.buggy->wheel[1], "wheel 1");
    }
    return names;
}

std::string Describe(const TMass& m, const std::unordered_map<const TMass*, std::string>& names) {
    auto it = names.find(&m);
    char where[96];
    std::snprintf(where, sizeof where, " at (%g, %g), before (%g, %g)", m.posX, m.posY, m.oldPosX, m.oldPosY);
    return (it != names.end() ? it->second : std::string("a mass of no crate and not of the buggy")) + where;
}

}  // namespace

WorldHealth::WorldHealth()
    : masses_(Count(TPhysics::massList)),
      constraints_(Count(TPhysics::constraintList)),
      zones_(Count(TPhysics::zoneList)) {}

std::string WorldHealth::Check() const {
    const auto& g = dustrunner::Game();
    if (g.crateList.size() != CRATE_COUNT)
        return "there are " + std::to_string(g.crateList.size()) + " crates, not 11";
    if (!g.buggy) return "there is no buggy";
    // Must come before the loop below, which dereferences the list.
    if (!TPhysics::massList) return "there is no world";

    float minX, minY, maxX, maxY;
    TPhysics::GetBounds(minX, minY, maxX, maxY);
    for (const TMass& m : *TPhysics::massList) {
        const bool finite = std::isfinite(m.posX) && std::isfinite(m.posY) && std::isfinite(m.oldPosX) &&
                            std::isfinite(m.oldPosY);
        if (!finite) return "not finite: " + Describe(m, MassNames());
        // Only the current position is held to the bounds, edges included; the old one need only
        // be finite.
        if (!(m.posX >= minX && m.posX <= maxX && m.posY >= minY && m.posY <= maxY))
            return "outside the world bounds: " + Describe(m, MassNames());
    }

    auto counted = [](const char* what, size_t now, size_t start) {
        return std::string("the world holds ") + std::to_string(now) + " " + what + ", not " +
               std::to_string(start) + " as at the start";
    };
    if (Count(TPhysics::massList) != masses_) return counted("masses", Count(TPhysics::massList), masses_);
    if (Count(TPhysics::constraintList) != constraints_)
        return counted("constraints", Count(TPhysics::constraintList), constraints_);
    if (Count(TPhysics::zoneList) != zones_) return counted("zones", Count(TPhysics::zoneList), zones_);
    // Every mass of the world belongs to a crate of the list or to the buggy.
    const auto names = MassNames();
    // Equal totals can hide a swap: if a crate's mass is missing from the world while a stale one
    // remains, the count still matches, but the stale address has no name here.
    for (const TMass& m : *TPhysics::massList)
        if (!names.count(&m)) return "left over in the world: " + Describe(m, names);
    return "";
}

}  // namespace soak
