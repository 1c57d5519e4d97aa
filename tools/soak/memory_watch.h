#pragma once
// Judges memory taken at alike moments (right after each reset): the first
// samples set the baseline (containers reach their working size there),
// and no later sample may pass it by more than a small slack.

#include <cstddef>
#include <string>

namespace soak {

class MemoryWatch {
public:
    MemoryWatch(int warmUpSamples, size_t slack) : warmUp_(warmUpSamples), slack_(slack) {}
    // "" while memory keeps within the baseline, otherwise what grew.
    std::string Sample(size_t amount);
    bool WarmedUp() const { return samples_ > warmUp_; }
    size_t Baseline() const { return baseline_; }
    size_t Peak() const { return peak_; }
    size_t Last() const { return last_; }
    int Samples() const { return samples_; }

private:
    int warmUp_;
    size_t slack_;
    int samples_ = 0;
    size_t baseline_ = 0, peak_ = 0, last_ = 0;
};

}  // namespace soak
