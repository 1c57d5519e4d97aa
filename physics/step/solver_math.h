#pragma once
// The arithmetic of the solver, written once for everything that moves
// masses: TMass::Collide, TConstraint::Satisfy and the step. Every function
// takes the numbers it changes by reference and reads them again after each
// change, so that every caller rounds alike to the last bit, also when both
// sides of a pair are the same mass.

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kinetra {

// One side of a pair: the fields a contact or a constraint moves, and the
// ones it only reads.
struct SolverPoint {
    float& x;
    float& y;
    float& oldX;
    float& oldY;
    float radius;
    float mass;
    float friction;
    int32_t frozen;
};

// The cell of a point, clamped into cells 0 .. last on each axis: the floor
// of pos * ratio. Clamped as floats, so that infinite ratios and positions
// (and NaN, which goes to cell 0) never reach an int conversion out of range.
// Past the clamps the product lies in [0, last + 1), where truncation is the
// floor, and the floor exceeds last just when the product reaches last + 1.
inline int CellIndex(float pos, float ratio, int last) {
    const float f = pos * ratio;
    return !(f >= 0.0f) ? 0 : f >= static_cast<float>(last + 1) ? last : static_cast<int>(f);
}

// a < b ? ifLess : otherwise, without a branch: a branch on a square root's
// outcome stalls on it and is mispredicted about a third of the time where
// contacts switch between sticking and sliding.
inline float SelectLess(float a, float b, float ifLess, float otherwise) {
#if defined(__SSE__)
    const __m128 less = _mm_cmplt_ss(_mm_set_ss(a), _mm_set_ss(b));
    return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(less, _mm_set_ss(ifLess)), _mm_andnot_ps(less, _mm_set_ss(otherwise))));
#else
    return a < b ? ifLess : otherwise;
#endif
}

// One relaxation step of a distance constraint between a and b.
inline void RelaxDistance(const SolverPoint& a, const SolverPoint& b, float restLength, float stiffness) {
    if (a.frozen && b.frozen) return;
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    float d = std::sqrt(dx * dx + dy * dy);
    if (!(d >= 0.0001f)) d = 0.0001f;
    const float c = (d - restLength) * stiffness;
    const float ux = dx / d;  // from b towards a
    const float uy = dy / d;
    if (a.frozen) {
        b.x += ux * c;
        b.y += uy * c;
    } else if (b.frozen) {
        a.x -= ux * c;
        a.y -= uy * c;
    } else {
        // Weights that sum to 0 (0 and 0, or 1 and -1) give no share to
        // either side: 0/0 would make both positions NaN.
        const float M = a.mass + b.mass;
        if (M == 0.0f) return;
        a.x -= ux * c * (b.mass / M);
        a.y -= uy * c * (b.mass / M);
        b.x += ux * c * (a.mass / M);
        b.y += uy * c * (a.mass / M);
    }
}

// Tangential part of k's velocity against the unit normal n. The projection
// v.n stands for |v| * Cos(angle(v) - angle(n)): equal up to float rounding,
// and for a zero normal both leave the whole velocity tangential.
inline void TangentOf(const SolverPoint& k, float nx, float ny, float& tx, float& ty) {
    const float vx = k.x - k.oldX;
    const float vy = k.y - k.oldY;
    const float vn = vx * nx + vy * ny;
    tx = vx - nx * vn;
    ty = vy - ny * vn;
}

// Whether the circles of a and b can touch: the box test that rejects most
// pairs before the square root. A NaN position or radius meets nothing, so
// that it stays with the mass that has it.
inline bool BoxesMeet(float ax, float ay, float bx, float by, float R) {
    return std::fabs(bx - ax) <= R && std::fabs(by - ay) <= R;
}

// Resolves an overlap of a and b: pushes them apart by mass, then friction on
// their tangential motion. False when they do not overlap; otherwise the
// contact's event point and force (the overlap resolved).
inline bool ResolveContact(const SolverPoint& a, const SolverPoint& b, float& eventX, float& eventY,
                           float& force) {
    if (a.frozen && b.frozen) return false;
    const float R = a.radius + b.radius;
    if (!BoxesMeet(a.x, a.y, b.x, b.y, R)) return false;

    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    float d = std::sqrt(dx * dx + dy * dy);
    if (!(d >= 0.0001f)) d = 0.0001f;
    const float nx = dx / d;  // from b towards a
    const float ny = dy / d;
    const float pen = d - R;
    if (pen >= 0.0f) return false;  // touching circles are not in contact

    const float px = nx * pen;  // from a towards b, the overlap's length
    const float py = ny * pen;
    const float F = -pen * (a.friction + b.friction) * 0.5f;

    if (b.frozen) {
        a.x -= px;
        a.y -= py;
    } else if (a.frozen) {
        b.x += px;
        b.y += py;
    } else if (const float M = a.mass + b.mass; M != 0.0f) {  // weights summing to 0: no push, as above
        a.x -= px * (b.mass / M);
        a.y -= py * (b.mass / M);
        b.x += px * (a.mass / M);
        b.y += py * (a.mass / M);
    }

    // Friction acts on the velocities after the push; only old positions move.
    if (a.frozen || b.frozen) {
        const SolverPoint& k = a.frozen ? b : a;
        float tx, ty;
        TangentOf(k, nx, ny, tx, ty);
        const float T = std::sqrt(tx * tx + ty * ty);
        // F / T when the budget is smaller, else all of it: the same as
        // adding t itself, as t * 1 is t.
        const float share = SelectLess(F, T, F / T, 1.0f);
        k.oldX += tx * share;
        k.oldY += ty * share;
    } else {
        float tax, tay, tbx, tby;
        TangentOf(a, nx, ny, tax, tay);
        TangentOf(b, nx, ny, tbx, tby);
        // Half the difference: enough to bring both to the mean tangential
        // velocity, whatever their masses.
        const float hx = tax - (tax + tbx) * 0.5f;
        const float hy = tay - (tay + tby) * 0.5f;
        const float H = std::sqrt(hx * hx + hy * hy);
        const float share = SelectLess(F, H, F / H, 1.0f);  // as above
        a.oldX += hx * share;
        a.oldY += hy * share;
        b.oldX -= hx * share;
        b.oldY -= hy * share;
    }

    eventX = (a.x + b.x) * 0.5f;
    eventY = (a.y + b.y) * 0.5f;
    force = -pen;
    return true;
}

// Friction along a bound acts on the old position of the tangential axis t.
inline void BoundsFriction(float t, float& oldT, float depth, float massFriction, float worldFriction) {
    const float F = depth * (massFriction + worldFriction) * 0.5f;
    const float v = t - oldT;
    if (F <= std::fabs(v)) {
        const float sign = v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f;
        oldT = oldT + F * sign;
    } else {
        oldT = t;
    }
}

// Pushes a point of radius r back inside the world box, x first, then y.
// Each contact calls emit(x, y, depth) after the correction and before the
// friction. Everything is read again after each emit, for an emit that runs
// outside code: `world` (with the bounds fields and `friction`) and
// `friction` (the mass's) are references for that reason.
template <class World, class Emit>
void PushInsideBounds(const World& world, float& x, float& y, float& oldX, float& oldY, float r,
                      const float& friction, Emit&& emit) {
    if (!(x >= world.boundsMinX + r)) {
        const float depth = (world.boundsMinX + r) - x;
        x = world.boundsMinX + r;
        emit(world.boundsMinX, y, depth);
        BoundsFriction(y, oldY, depth, friction, world.friction);
    } else if (!(x <= world.boundsMaxX - r)) {
        const float depth = x - (world.boundsMaxX - r);
        x = world.boundsMaxX - r;
        emit(world.boundsMaxX, y, depth);
        BoundsFriction(y, oldY, depth, friction, world.friction);
    }
    if (!(y >= world.boundsMinY + r)) {
        const float depth = (world.boundsMinY + r) - y;
        y = world.boundsMinY + r;
        emit(x, world.boundsMinY, depth);
        BoundsFriction(x, oldX, depth, friction, world.friction);
    } else if (!(y <= world.boundsMaxY - r)) {
        const float depth = y - (world.boundsMaxY - r);
        y = world.boundsMaxY - r;
        emit(x, world.boundsMaxY, depth);
        BoundsFriction(x, oldX, depth, friction, world.friction);
    }
}

}  // namespace kinetra
