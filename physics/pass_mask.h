#pragma once
// The pair filter of the mass-mass pass (the group rule and the box test),
// four candidates at a time. Candidates are given column by column: x, y,
// radius and group each in an array of their own.

#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kinetra {

constexpr int PASS_LANES = 4;

// Bit k set: candidate k of the four passes the group rule against `group`
// (its group non-zero and different) and the box test against a circle of
// radius r at (x, y). The comparisons are the scalar ones lane by lane, NaN
// included: `!=` holds for NaN, `>` does not.
inline unsigned PassMask(const float* cx, const float* cy, const float* cr, const float* cg, float x,
                         float y, float r, float group) {
    using F4 = float __attribute__((vector_size(16)));
    using I4 = int32_t __attribute__((vector_size(16)));
    F4 X, Y, Rad, G;
    std::memcpy(&X, cx, sizeof X);
    std::memcpy(&Y, cy, sizeof Y);
    std::memcpy(&Rad, cr, sizeof Rad);
    std::memcpy(&G, cg, sizeof G);
    const F4 mx = {x, x, x, x};
    const F4 my = {y, y, y, y};
    const F4 mr = {r, r, r, r};
    const F4 mg = {group, group, group, group};
    const F4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const I4 noSign = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const F4 R = mr + Rad;
    const F4 dx = (F4)((I4)(X - mx) & noSign);  // |X - x|
    const F4 dy = (F4)((I4)(Y - my) & noSign);
    const I4 pass = (G != zero) & (G != mg) & ~(dx > R) & ~(dy > R);
#if defined(__SSE__)
    return static_cast<unsigned>(_mm_movemask_ps((__m128)pass));
#else
    return static_cast<unsigned>((pass[0] & 1) | (pass[1] & 2) | (pass[2] & 4) | (pass[3] & 8));
#endif
}

}  // namespace kinetra
