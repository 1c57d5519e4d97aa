#pragma once
// The cost of the world step: this frame's, and the mean and maximum over
// the last few seconds, kept for the plot.

#include <cstddef>
#include <vector>

namespace samples {

class StepStats {
public:
    static constexpr size_t HISTORY = 300;  // five seconds at 60 frames a second

    // One frame's stepping time in milliseconds (all its steps together).
    void Add(float milliseconds);
    void Clear();
    float Last() const { return last_; }
    float Mean() const;
    float Max() const;
    // Oldest first, at most HISTORY entries.
    std::vector<float> History() const;

private:
    std::vector<float> ring_;
    size_t next_ = 0;
    float last_ = 0;
};

}  // namespace samples
