// How fast could a world step be? Two stripped kernels on the bench's own
// crate pile, timed like the pile benchmark (median of steps 300-600), that
// bound the library's step from below:
// - LeastWork: the work the step must do by its definition, and nothing
//   else: the same integration, relaxation, bounds and contact arithmetic
//   (the library's own inline functions), every pair in neighbouring cells
//   met from both sides, in plain arrays with a grid sorted once per
//   iteration. No events, no cell lists kept in filing order, no shared
//   objects, no outside code.
// - VerletOnPile: the yardstick's kernel (each pair once, no friction, half
//   shares) on the same pile, to tell the yardstick's scene from its
//   arithmetic.
// Their ratios to the pile benchmark and to the yardstick show how much of
// the step's time its definition asks for, and how much the library adds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bench/scenes.h"
#include "bench/timing.h"
#include "physics/kinetra.h"
#include "physics/step/solver_math.h"
#include "physics/world.h"

namespace {

constexpr int FORMING_STEPS = 300;
constexpr int MEASURED_STEPS = 300;

struct Bounds {
    float boundsMinX, boundsMinY, boundsMaxX, boundsMaxY, friction;
};

// The pile's masses and constraints in the world's list order, as plain arrays.
struct Pile {
    std::vector<float> x, y, oldX, oldY, radius, mass, friction, group;
    std::vector<int32_t> frozen;
    std::vector<int32_t> a, b;
    std::vector<float> rest, stiffness;
    Bounds bounds{};
    float gravityX = 0, gravityY = 0;
    float ratioX = 0, ratioY = 0;
    int gridSize = 0, iterations = 0;

    // Cells sorted by a counting sort: the masses of cell c are
    // sorted[start[c] .. start[c + 1]).
    std::vector<int32_t> cellOf, start, cursor, sorted;
    int64_t contacts = 0;  // pairs pushed apart, all steps

    size_t Count() const { return x.size(); }
    int CellOf(float px, float py) const {
        const int gx = kinetra::CellIndex(px, ratioX, gridSize - 1);
        const int gy = kinetra::CellIndex(py, ratioY, gridSize - 1);
        return gy * gridSize + gx;
    }
    void SortIntoCells() {
        std::fill(start.begin(), start.end(), 0);
        for (size_t i = 0; i < Count(); ++i) {
            cellOf[i] = CellOf(x[i], y[i]);
            ++start[static_cast<size_t>(cellOf[i]) + 1];
        }
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        cursor.assign(start.begin(), start.end() - 1);  // kept: no allocation in the timed step
        for (size_t i = 0; i < Count(); ++i) sorted[static_cast<size_t>(cursor[cellOf[i]]++)] = static_cast<int32_t>(i);
    }
    kinetra::SolverPoint Point(size_t i) {
        return {x[i], y[i], oldX[i], oldY[i], radius[i], mass[i], friction[i], frozen[i]};
    }
    void Integrate() {
        for (size_t i = 0; i < Count(); ++i) {
            if (frozen[i]) continue;
            const float px = x[i], py = y[i];
            x[i] = px + (px - oldX[i]) + gravityX;
            y[i] = py + (py - oldY[i]) + gravityY;
            oldX[i] = px;
            oldY[i] = py;
        }
    }
};

// The pile of `crates` as the pile benchmark builds it, read out of the world.
Pile ReadPile(int crates) {
    KinetraInit();
    scenes::CratePile scene = scenes::MakeCratePileWorld(crates, true);
    Pile p;
    std::unordered_map<const TMass*, int32_t> indexOf;
    for (TMass* m = TPhysics::massList->First(); m; m = TMassList::Next(*m)) {
        indexOf[m] = static_cast<int32_t>(p.x.size());
        p.x.push_back(m->posX);
        p.y.push_back(m->posY);
        p.oldX.push_back(m->oldPosX);
        p.oldY.push_back(m->oldPosY);
        p.radius.push_back(m->radius);
        p.mass.push_back(m->mass);
        p.friction.push_back(m->friction);
        p.group.push_back(m->colGroup);
        p.frozen.push_back(m->frozen);
    }
    for (TConstraint* c = TPhysics::constraintList->First(); c; c = TConstraintList::Next(*c)) {
        p.a.push_back(indexOf.at(c->GetMass1().get()));
        p.b.push_back(indexOf.at(c->GetMass2().get()));
        p.rest.push_back(c->GetRestLength());
        p.stiffness.push_back(c->GetStiffness());
    }
    const TPhysics& w = *TPhysics::currentWorld;
    p.bounds = {w.boundsMinX, w.boundsMinY, w.boundsMaxX, w.boundsMaxY, w.friction};
    p.gravityX = w.gravityX;
    p.gravityY = w.gravityY;
    p.ratioX = w.ratiox;
    p.ratioY = w.ratioy;
    p.gridSize = w.gridsize;
    p.iterations = w.i;
    p.cellOf.resize(p.Count());
    p.sorted.resize(p.Count());
    p.start.resize(static_cast<size_t>(p.gridSize * p.gridSize) + 1);
    scene = {};
    TPhysics::Free();
    return p;
}

// The step as defined, without its bookkeeping.
void LeastWorkStep(Pile& p) {
    p.Integrate();
    const auto noEvent = [](float, float, float) {};
    for (int it = 0; it < p.iterations; ++it) {
        for (size_t k = 0; k < p.a.size(); ++k)
            kinetra::RelaxDistance(p.Point(static_cast<size_t>(p.a[k])), p.Point(static_cast<size_t>(p.b[k])),
                                   p.rest[k], p.stiffness[k]);
        p.SortIntoCells();
        const int last = p.gridSize - 1;
        for (size_t i = 0; i < p.Count(); ++i) {
            kinetra::PushInsideBounds(p.bounds, p.x[i], p.y[i], p.oldX[i], p.oldY[i], p.radius[i], p.friction[i],
                                      noEvent);
            const int cx = kinetra::CellIndex(p.x[i], p.ratioX, last);
            const int cy = kinetra::CellIndex(p.y[i], p.ratioY, last);
            for (int gx = std::max(cx - 1, 0); gx <= std::min(cx + 1, last); ++gx)
                for (int gy = std::max(cy - 1, 0); gy <= std::min(cy + 1, last); ++gy) {
                    const int c = gy * p.gridSize + gx;
                    for (int32_t s = p.start[static_cast<size_t>(c)]; s < p.start[static_cast<size_t>(c) + 1]; ++s) {
                        const size_t j = static_cast<size_t>(p.sorted[static_cast<size_t>(s)]);
                        const float gi = p.group[i], gj = p.group[j];
                        if (gi == 0.0f || gj == 0.0f || gi == gj) continue;
                        float ex, ey, force;
                        if (kinetra::ResolveContact(p.Point(i), p.Point(j), ex, ey, force)) ++p.contacts;
                    }
                }
        }
    }
}

// The yardstick's step on the same pile: its constraint and contact
// arithmetic, each pair once, the box a plain clamp.
void VerletStep(Pile& p) {
    p.Integrate();
    p.SortIntoCells();
    const int last = p.gridSize - 1;
    for (int it = 0; it < p.iterations; ++it) {
        for (size_t k = 0; k < p.a.size(); ++k) {
            const size_t a = static_cast<size_t>(p.a[k]), b = static_cast<size_t>(p.b[k]);
            const float dx = p.x[b] - p.x[a], dy = p.y[b] - p.y[a];
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 1e-6f) continue;
            const float s = 0.5f * (d - p.rest[k]) / d;
            p.x[a] += dx * s;
            p.y[a] += dy * s;
            p.x[b] -= dx * s;
            p.y[b] -= dy * s;
        }
        for (size_t i = 0; i < p.Count(); ++i) {
            const float r = p.radius[i];
            p.x[i] = std::clamp(p.x[i], p.bounds.boundsMinX + r, p.bounds.boundsMaxX - r);
            p.y[i] = std::clamp(p.y[i], p.bounds.boundsMinY + r, p.bounds.boundsMaxY - r);
            const int c0 = p.cellOf[i], cx = c0 % p.gridSize, cy = c0 / p.gridSize;
            for (int gy = std::max(cy - 1, 0); gy <= std::min(cy + 1, last); ++gy) {
                const int row = gy * p.gridSize;
                const int32_t from = p.start[static_cast<size_t>(row + std::max(cx - 1, 0))];
                const int32_t to = p.start[static_cast<size_t>(row + std::min(cx + 1, last)) + 1];
                for (int32_t s = from; s < to; ++s) {
                    const size_t j = static_cast<size_t>(p.sorted[static_cast<size_t>(s)]);
                    if (j <= i) continue;
                    const float dx = p.x[j] - p.x[i], dy = p.y[j] - p.y[i];
                    const float d2 = dx * dx + dy * dy;
                    const float D = p.radius[i] + p.radius[j];
                    if (d2 >= D * D || d2 < 1e-12f) continue;
                    const float d = std::sqrt(d2);
                    const float sh = 0.5f * (D - d) / d;
                    ++p.contacts;
                    p.x[i] -= dx * sh;
                    p.y[i] -= dy * sh;
                    p.x[j] += dx * sh;
                    p.y[j] += dy * sh;
                }
            }
        }
    }
}

template <void (*Step)(Pile&)>
void Kernel(benchmark::State& state) {
    Pile p = ReadPile(static_cast<int>(state.range(0)));
    for (int s = 0; s < FORMING_STEPS; ++s) Step(p);
    std::vector<double> ms;
    ms.reserve(MEASURED_STEPS);
    const int64_t formed = p.contacts;
    for (auto _ : state) ms.push_back(bench::TimedMs(state, [&] { Step(p); }));
    state.counters["median_ms"] = bench::Median(ms);
    state.counters["contacts"] = static_cast<double>(p.contacts - formed) / static_cast<double>(ms.size());
}

void LeastWork(benchmark::State& state) { Kernel<LeastWorkStep>(state); }
void VerletOnPile(benchmark::State& state) { Kernel<VerletStep>(state); }

}  // namespace

BENCHMARK(LeastWork)->Arg(250)->Arg(1000)->Arg(4000)->Iterations(MEASURED_STEPS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(VerletOnPile)->Arg(250)->Arg(1000)->Arg(4000)->Iterations(MEASURED_STEPS)->UseManualTime()->Unit(benchmark::kMillisecond);
