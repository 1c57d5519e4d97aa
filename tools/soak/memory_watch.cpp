/*
 * Takes the largest warm-up sample as the baseline, then holds each later sample to that fixed
 * baseline plus the slack.
 */
#include "tools/soak/memory_watch.h"

#include <algorithm>

namespace soak {

std::string MemoryWatch::Sample(size_t amount) {
    ++samples_;
    last_ = amount;
    peak_ = std::max(peak_, amount);
    if (samples_ <= warmUp_) {
        baseline_ = std::max(baseline_, amount);
        return "";
    }
    // The limit itself passes: baseline 100 with slack 10 accepts 110 and reports 111.
    if (amount <= baseline_ + slack_) return "";
    return "grew to " + std::to_string(amount) + " at sample " + std::to_string(samples_) +
           ", past the baseline of " + std::to_string(baseline_) + " + " + std::to_string(slack_);
}

}  // namespace soak
