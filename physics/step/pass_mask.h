#pragma once
// The pair filter of the mass-mass pass (the group rule and a distance test
// that keeps every pair that may overlap), four candidates at a time.
// Candidates are given column by column: x, y, radius and group each in an
// array of their own, or as four records that start with those four.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kinetra {

constexpr int PASS_LANES = 4;

// The circle a scan tests candidates against, spread over the lanes once
// rather than for every four candidates.
struct PassProbe {
    using F4 = float __attribute__((vector_size(16)));
    F4 x, y, r, group;

    PassProbe(float px, float py, float pr, float pgroup)
        : x{px, px, px, px}, y{py, py, py, py}, r{pr, pr, pr, pr}, group{pgroup, pgroup, pgroup, pgroup} {}
};

// Bit k set: candidate k of the four passes the group rule against the
// probe's group (its group non-zero and different) and is not a sure miss.
// Every candidate that TMass::Collide would push away has its bit set; a few
// more may have (just past the box test, which Collide then makes itself).
// The comparisons are the scalar ones lane by lane, NaN included: `!=` holds
// for NaN, `>=` does not.
//
// A sure miss lies so far off that Collide finds no overlap: its squared
// distance, computed as Collide computes it, is at least the square of the
// radii's sum R (with room for the rounding of R * R). The square root of at
// least R squared, rounded, is at least R, so Collide's depth comes out at
// least 0 and it changes nothing. This rejects everything the box test does
// but a sliver at the box's edge within the room. An infinite R is never a
// sure miss (there the depth is infinity minus infinity).
inline unsigned PassMask(PassProbe::F4 X, PassProbe::F4 Y, PassProbe::F4 Rad, PassProbe::F4 G,
                         const PassProbe& probe) {
    using F4 = PassProbe::F4;
    using I4 = int32_t __attribute__((vector_size(16)));
    const F4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const F4 infinity = {INFINITY, INFINITY, INFINITY, INFINITY};
    // 1 + 2^-20: fl(R * R) is within 2^-24 of R squared, and this lifts it
    // past R squared even after its own rounding.
    constexpr float ROUNDING_ROOM = 1.0f + 1.0f / 1048576.0f;
    const F4 room = {ROUNDING_ROOM, ROUNDING_ROOM, ROUNDING_ROOM, ROUNDING_ROOM};
    const F4 R = probe.r + Rad;
    const F4 dx = X - probe.x;
    const F4 dy = Y - probe.y;
    const I4 pass = (G != zero) & (G != probe.group);
    // Collide's dx is x - X: the same square.
    const I4 sureMiss = (dx * dx + dy * dy >= (R * R) * room) & (R < infinity);
    const I4 test = pass & ~sureMiss;
#if defined(__SSE__)
    return static_cast<unsigned>(_mm_movemask_ps((__m128)test));
#else
    return static_cast<unsigned>((test[0] & 1) | (test[1] & 2) | (test[2] & 4) | (test[3] & 8));
#endif
}

// The same for candidates given column by column: x, y, radius and group
// each in an array of their own.
inline unsigned PassMask(const float* cx, const float* cy, const float* cr, const float* cg,
                         const PassProbe& probe) {
    PassProbe::F4 X, Y, Rad, G;
    std::memcpy(&X, cx, sizeof X);
    std::memcpy(&Y, cy, sizeof Y);
    std::memcpy(&Rad, cr, sizeof Rad);
    std::memcpy(&G, cg, sizeof G);
    return PassMask(X, Y, Rad, G, probe);
}

// The same for candidates given as four records that each start with x, y,
// radius and group, in that order.
template <class Record>
inline unsigned PassMask(const Record* a, const Record* b, const Record* c, const Record* d,
                         const PassProbe& probe) {
    using F4 = PassProbe::F4;
#if defined(__SSE__)
    __m128 r0 = _mm_loadu_ps(&a->posX), r1 = _mm_loadu_ps(&b->posX);
    __m128 r2 = _mm_loadu_ps(&c->posX), r3 = _mm_loadu_ps(&d->posX);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return PassMask((F4)r0, (F4)r1, (F4)r2, (F4)r3, probe);
#else
    const F4 X = {a->posX, b->posX, c->posX, d->posX};
    const F4 Y = {a->posY, b->posY, c->posY, d->posY};
    const F4 Rad = {a->radius, b->radius, c->radius, d->radius};
    const F4 G = {a->colGroup, b->colGroup, c->colGroup, d->colGroup};
    return PassMask(X, Y, Rad, G, probe);
#endif
}

}  // namespace kinetra
