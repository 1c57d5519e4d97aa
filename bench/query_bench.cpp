// The world's queries in the game's level with 1000 crates (the grid on, as
// the game's world with crates has it): 10 000 random rays of up to 400
// units and 10 000 random boxes of up to 100 units, through the grid and the
// zones' trees, against the brute-force loop over every mass and every zone
// edge. Each iteration runs the whole batch; per_query is the mean CPU time of one query.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/level_path.h"
#include "bench/scenes.h"
#include "physics/query/shapes.h"

namespace {

constexpr int CRATES = 1000;
constexpr int SETTLE_STEPS = 120;  // the crates fall and start to pile up
constexpr int QUERIES = 10000;
constexpr float MAX_RAY = 400.0f;
constexpr float MAX_BOX = 100.0f;

struct Batch {
    std::vector<float> rays;   // x1, y1, x2, y2 each
    std::vector<float> boxes;  // x1, y1, x2, y2 each
};

struct Level {
    scenes::LevelScene scene;
    Batch batch;
};

Level& TheLevel() {
    static Level* level = [] {
        auto* l = new Level;
        l->scene = scenes::MakeLevelWorld(CRATES, bench::LevelPath());
        for (int i = 0; i < SETTLE_STEPS; ++i) TPhysics::Update();
        std::mt19937 rng(29);
        std::uniform_real_distribution<float> x(scenes::LEVEL_MIN_X, scenes::LEVEL_MAX_X);
        std::uniform_real_distribution<float> y(scenes::LEVEL_MIN_Y, scenes::LEVEL_MAX_Y);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < QUERIES; ++i) {
            const float sx = x(rng), sy = y(rng), len = MAX_RAY * unit(rng), a = 6.2831853f * unit(rng);
            l->batch.rays.insert(l->batch.rays.end(), {sx, sy, sx + len * std::cos(a), sy + len * std::sin(a)});
            const float bx = x(rng), by = y(rng);
            l->batch.boxes.insert(l->batch.boxes.end(), {bx, by, bx + MAX_BOX * unit(rng), by + MAX_BOX * unit(rng)});
        }
        return l;
    }();
    return *level;
}

// Every mass and every zone edge, nearest first, as a user without queries
// would loop over them.
float BruteRayCast(const float* r) {
    using kinetra::query::Segment;
    const Segment s(r[0], r[1], r[2], r[3]);
    double best = 2;
    for (const TMass& m : *TPhysics::massList) {
        double t;
        if (kinetra::query::MeetCircle(s, m.posX, m.posY, m.radius, t)) best = std::min(best, t);
    }
    for (const TZone& z : *TPhysics::zoneList) {
        const size_t n = z.area.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            double t;
            if (kinetra::query::MeetEdge(s, z.area[2 * i] + z.offsetX, z.area[2 * i + 1] + z.offsetY,
                                         z.area[2 * j] + z.offsetX, z.area[2 * j + 1] + z.offsetY, t))
                best = std::min(best, t);
        }
    }
    return static_cast<float>(best);
}

size_t BruteQueryBox(const float* b) {
    size_t found = 0;
    for (const TMass& m : *TPhysics::massList)
        found += kinetra::query::CircleMeetsBox(m.posX, m.posY, m.radius, b[0], b[1], b[2], b[3]) ? 1 : 0;
    return found;
}

// Runs `query` on every entry of the batch (four floats each) per iteration.
template <class Query>
void EachQuery(benchmark::State& state, const std::vector<float>& batch, Query&& query) {
    for (auto _ : state)
        for (size_t i = 0; i < batch.size(); i += 4) benchmark::DoNotOptimize(query(&batch[i]));
    state.counters["per_query"] =
        benchmark::Counter(QUERIES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RayCast(benchmark::State& state) {
    const Batch& batch = TheLevel().batch;
    TRayHit hit;
    TPhysics::RayCast(0, 0, 1, 1, 0, hit);  // the finder looks at every mass once
    EachQuery(state, batch.rays, [&](const float* r) { return TPhysics::RayCast(r[0], r[1], r[2], r[3], 0, hit); });
}

void RayCastBrute(benchmark::State& state) { EachQuery(state, TheLevel().batch.rays, BruteRayCast); }

void QueryBox(benchmark::State& state) {
    const Batch& batch = TheLevel().batch;
    TPhysics::QueryBox(0, 0, 1, 1);
    EachQuery(state, batch.boxes, [](const float* b) { return TPhysics::QueryBox(b[0], b[1], b[2], b[3]); });
}

void QueryBoxBrute(benchmark::State& state) { EachQuery(state, TheLevel().batch.boxes, BruteQueryBox); }

}  // namespace

BENCHMARK(RayCast)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RayCastBrute)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(QueryBox)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(QueryBoxBrute)->Unit(benchmark::kMillisecond)->MinTime(1.0);
