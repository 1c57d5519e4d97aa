#pragma once
// Helpers shared by the parts of TAdvBody that bring masses into being from
// stored or copied values.

#include <cmath>
#include <limits>
#include <map>

#include "physics/mass.h"

namespace kinetra::detail {

// A mass's group as an int, for groups of any float value: the group is
// held as a float, and a group near the int limits (or a damaged one) must
// not make the conversion undefined.
inline int GroupOf(const TMass& m) {
    const float g = m.colGroup;
    if (!(g == g)) return 0;
    if (g >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (g <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(g);
}

// Negative groups are local to one body: every body brought into being gets
// a fresh group for each negative group it uses, the same one for masses
// that shared a group.
class LocalGroups {
public:
    // `stored` is the group the mass had in its source.
    void Apply(TMass& m, int stored) {
        if (stored >= 0) return;
        auto it = fresh_.find(stored);
        if (it != fresh_.end()) {
            m.SetColGroup(it->second);
            return;
        }
        m.SetColGroup(-1);
        fresh_.emplace(stored, GroupOf(m));
    }

private:
    std::map<int, int> fresh_;
};

}  // namespace kinetra::detail
