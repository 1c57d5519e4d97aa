// Zone collision: the cost of one TZone::Collide call for masses resting on a
// long jagged ground of V vertices, as a FILL (solid below the ground) and as
// a HOLE (free above it), and of its exact test alone, by the collision index
// and by walking every edge.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "physics/colevent.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

namespace {

constexpr float STEP = 10.0f;        // ground vertices this far apart in x
constexpr float GROUND_Y = 1000.0f;  // mean height of the ground
constexpr float JAG = 20.0f;         // height range of the jags
constexpr float RADIUS = 5.0f;
constexpr int MASSES = 64;
constexpr int QT_LEVEL = 6;

// The ground height at vertex i: a fixed pseudo-random jag.
float Jag(int i) {
    uint32_t s = 2654435761u * static_cast<uint32_t>(i + 1);
    s ^= s >> 15;
    s *= 2246822519u;
    s ^= s >> 13;
    return GROUND_Y + JAG * (static_cast<float>(s & 0xFFFF) / 65535.0f - 0.5f);
}

int Ignore(TZone&, TMass&, float, float, float) { return 0; }

struct Scene {
    std::shared_ptr<TZone> zone;
    std::vector<std::shared_ptr<TMass>> masses;
};

// V vertices in all: the ground's V - 2 and two closing corners, below the
// ground for FILL and high above it for HOLE. Masses sit on the ground,
// 0.1 deep in it; the response leaves them there, so every call has a contact.
Scene MakeScene(int vertices, int style) {
    KinetraInit();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    const int groundVerts = vertices - 2;
    std::vector<float> verts;
    for (int i = 0; i < groundVerts; ++i) {
        verts.push_back(static_cast<float>(i) * STEP);
        verts.push_back(Jag(i));
    }
    const float right = static_cast<float>(groundVerts - 1) * STEP;
    const float closeY = style == TZone::FILL ? GROUND_Y + 200.0f : GROUND_Y - 800.0f;
    verts.insert(verts.end(), {right, closeY, 0.0f, closeY});
    Scene scene;
    scene.zone = TZone::Create(verts, style, 0.5f, 1, QT_LEVEL);
    scene.zone->OverrideCollision(Ignore);
    for (int k = 0; k < MASSES; ++k) {
        // Over a vertex spread along the whole ground, resting on it.
        const int i = 1 + (k * (groundVerts - 3)) / MASSES;
        scene.masses.push_back(TMass::Create(static_cast<float>(i) * STEP, Jag(i) - RADIUS + 0.1f, 1, RADIUS, 0.5f, 2));
    }
    return scene;
}

void EndScene(Scene& scene) {
    scene = {};
    TPhysics::Free();
    TColEvent::Flush();
}

void ZoneCollide(benchmark::State& state, int style) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)), style);
    size_t k = 0;
    for (auto _ : state) {
        scene.zone->Collide(*scene.masses[k]);
        k = (k + 1) % scene.masses.size();
    }
    EndScene(scene);
}

void ExactTest(benchmark::State& state, int style, bool indexed) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)), style);
    size_t k = 0;
    float cx, cy, best;
    int winding;
    scene.zone->ClosestPointByIndex(0, 0, cx, cy, best, winding);  // builds the index
    for (auto _ : state) {
        const TMass& m = *scene.masses[k];
        if (indexed)
            scene.zone->ClosestPointByIndex(m.posX, m.posY, cx, cy, best, winding);
        else
            scene.zone->ClosestPointByWalk(m.posX, m.posY, cx, cy, best, winding);
        benchmark::DoNotOptimize(best);
        k = (k + 1) % scene.masses.size();
    }
    EndScene(scene);
}

void CollideFill(benchmark::State& state) { ZoneCollide(state, TZone::FILL); }
void CollideHole(benchmark::State& state) { ZoneCollide(state, TZone::HOLE); }
void ExactByIndexFill(benchmark::State& state) { ExactTest(state, TZone::FILL, true); }
void ExactByIndexHole(benchmark::State& state) { ExactTest(state, TZone::HOLE, true); }
void ExactByWalkFill(benchmark::State& state) { ExactTest(state, TZone::FILL, false); }
void ExactByWalkHole(benchmark::State& state) { ExactTest(state, TZone::HOLE, false); }

}  // namespace

BENCHMARK(CollideFill)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kNanosecond);
BENCHMARK(CollideHole)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kNanosecond);
BENCHMARK(ExactByIndexFill)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kNanosecond);
BENCHMARK(ExactByIndexHole)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kNanosecond);
BENCHMARK(ExactByWalkFill)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kNanosecond);
BENCHMARK(ExactByWalkHole)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kNanosecond);
