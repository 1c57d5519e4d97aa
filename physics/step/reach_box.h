#pragma once
// The box that the circles of a group of masses lie in, grown as they move,
// so that a scan can pass a whole grid cell by when no mass of it can touch
// the mass taking its turn.

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kinetra {

struct alignas(16) ReachBox {
    // {left, top, -right, -bottom}, so that it grows by a minimum and is
    // tested by one comparison of four lanes.
    float edge[4] = {INFINITY, INFINITY, INFINITY, INFINITY};

    void Clear() { edge[0] = edge[1] = edge[2] = edge[3] = INFINITY; }
    void Everywhere() { edge[0] = edge[1] = edge[2] = edge[3] = -INFINITY; }

    // Grows the box over the circle box of radius r at (x, y). A NaN
    // anywhere makes it reachable from everywhere (the sum is NaN for a NaN,
    // and for opposite infinities, which do no harm).
    void Add(float x, float y, float r) {
        const float sum = x + y + r;
        if (sum != sum) {
            Everywhere();
            return;
        }
#if defined(__SSE__)
        const __m128 box = _mm_setr_ps(x - r, y - r, -(x + r), -(y + r));
        _mm_store_ps(edge, _mm_min_ps(box, _mm_load_ps(edge)));
#else
        edge[0] = std::min(edge[0], x - r);
        edge[1] = std::min(edge[1], y - r);
        edge[2] = std::min(edge[2], -(x + r));
        edge[3] = std::min(edge[3], -(y + r));
#endif
    }

    // False when no circle of the box can come within the pair filter's
    // distance test of a circle of radius r at (x, y) (see PassMask). A
    // small margin keeps the answer on the safe side of float rounding; NaN
    // anywhere answers true.
    bool MayReach(float x, float y, float r) const {
        const float margin = MARGIN + SCALE * (std::fabs(x) + std::fabs(y) + std::fabs(r));
        // Away when x + r + margin < left, y + r + margin < top,
        // r - x + margin < -right or r - y + margin < -bottom.
#if defined(__SSE__)
        const __m128 far = _mm_add_ps(_mm_add_ps(_mm_setr_ps(x, y, -x, -y), _mm_set1_ps(r)), _mm_set1_ps(margin));
        return _mm_movemask_ps(_mm_cmplt_ps(far, _mm_load_ps(edge))) == 0;
#else
        const float far[4] = {x + r + margin, y + r + margin, -x + r + margin, -y + r + margin};
        return !(far[0] < edge[0] || far[1] < edge[1] || far[2] < edge[2] || far[3] < edge[3]);
#endif
    }

    static constexpr float MARGIN = 0.0625f;
    static constexpr float SCALE = 1.0f / 4096.0f;
};

}  // namespace kinetra
