/*
 * Keeps the newest HISTORY step times in a ring that first grows, then has Add overwrite the
 * oldest entry, which next_ marks.
 */
#include "samples/step_stats.h"

#include <algorithm>
#include <numeric>

namespace samples {

void StepStats::Add(float milliseconds) {
    last_ = milliseconds;
    if (ring_.size() < HISTORY) {
        ring_.push_back(milliseconds);
    } else {
        ring_[next_] = milliseconds;
        next_ = (next_ + 1) % HISTORY;
    }
}

void StepStats::Clear() {
    ring_.clear();
    next_ = 0;
    last_ = 0;
}

float StepStats::Mean() const {
    if (ring_.empty()) return 0;
    return std::accumulate(ring_.begin(), ring_.end(), 0.0f) / static_cast<float>(ring_.size());
}

float StepStats::Max() const { return ring_.empty() ? 0 : *std::max_element(ring_.begin(), ring_.end()); }

std::vector<float> StepStats::History() const {
    // While the ring is still filling, next_ is 0 and the second insert adds nothing; once full,
    // next_ = 2 gives entries 2 to 299, then 0 and 1.
    std::vector<float> out(ring_.begin() + static_cast<long>(next_), ring_.end());
    out.insert(out.end(), ring_.begin(), ring_.begin() + static_cast<long>(next_));
    return out;
}

}  // namespace samples
