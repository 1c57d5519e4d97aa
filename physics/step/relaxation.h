#pragma once
// The constraints as the solver iterations relax them: in list order, their
// masses' slots and their numbers side by side, so that an iteration walks
// short arrays rather than the constraints over the heap. Read when a step's
// iterations begin and again after outside code ran, which may change any
// of them.

#include <cstdint>
#include <vector>

#include "physics/constraint.h"
#include "physics/step/outside_code.h"
#include "physics/step/parallel_for.h"

namespace kinetra {

class Relaxation {
public:
    // Reads the constraints, in pieces on up to `threads` threads.
    void Read(const std::vector<TConstraint*>& items, int threads = 1) {
        const size_t count = items.size();
        a_.resize(count);
        b_.resize(count);
        restLength_.resize(count);
        stiffness_.resize(count);
        ParallelFor(threads, count, PIECE, [&](size_t begin, size_t end) {
            constexpr size_t AHEAD = 8;
            for (size_t k = begin; k < end; ++k) {
                // The constraints lie about the heap, each over several lines.
                if (k + AHEAD < end) {
                    const char* ahead = reinterpret_cast<const char*>(items[k + AHEAD]);
                    for (size_t at = 0; at < sizeof(TConstraint); at += 64) __builtin_prefetch(ahead + at);
                }
                TConstraint& c = *items[k];
                a_[k] = c.MassSlot(0);
                b_[k] = c.MassSlot(1);
                restLength_[k] = c.restLength;
                stiffness_[k] = c.stiffness;
            }
        });
        runs_ = OutsideCode::runs;
    }
    // No outside code ran since Read.
    bool Current() const { return runs_ == OutsideCode::runs; }
    // The list it was read from, as it was then (see TObjectList::Stamp).
    void NoteSource(const void* list, uint64_t stamp) {
        list_ = list;
        listStamp_ = stamp;
    }
    bool ReadFrom(const void* list, uint64_t stamp) const { return list && list == list_ && stamp == listStamp_; }

    size_t Count() const { return a_.size(); }
    // The slots of constraint k's masses.
    int32_t A(size_t k) const { return a_[k]; }
    int32_t B(size_t k) const { return b_[k]; }
    const std::vector<int32_t>& As() const { return a_; }
    const std::vector<int32_t>& Bs() const { return b_; }

    void RelaxOne(size_t k) const { RelaxSlots(a_[k], b_[k], restLength_[k], stiffness_[k]); }
    void Relax() const {
        for (size_t k = 0; k < a_.size(); ++k) RelaxOne(k);
    }

private:
    static constexpr size_t PIECE = 2048;  // constraints a thread reads at a time
    std::vector<int32_t> a_, b_;
    std::vector<float> restLength_, stiffness_;
    uint64_t runs_ = 0;
    const void* list_ = nullptr;
    uint64_t listStamp_ = 0;
};

// The constraints of the last step as it relaxed them, if the constraint
// list is still the one they were read from, unchanged; otherwise none. A
// constraint's masses are fixed when it is made, so their slots still hold.
const Relaxation* LastRelaxation();

}  // namespace kinetra
