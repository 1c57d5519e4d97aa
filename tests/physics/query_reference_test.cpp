// The world's queries against the brute-force reference (query_reference.h)
// on a table of random scenes: every zone style, the grid on and off, masses
// that have moved on from their cells, rays along grid lines and through
// cell corners, rays of no length and rays that start inside things.

#include <cmath>
#include <random>
#include <string>

#include "bench/scenes.h"
#include "physics_test.h"
#include "query_reference.h"

namespace {

struct SceneCase {
    const char* name;
    uint32_t seed;
    bool grid;
    int gridSize;
    int steps;   // world steps before the queries: masses move on from their cells
    int strays;  // masses then placed elsewhere by the caller
    bool level;  // the game's level and crates instead of random zones
};

const SceneCase SCENES[] = {
    {"GridOnAtRest", 1, true, 32, 0, 0, false},
    {"GridOnStepped", 2, true, 64, 20, 0, false},
    {"GridOnStrays", 3, true, 16, 5, 40, false},
    {"GridOffStepped", 4, false, 8, 20, 10, false},
    {"CoarseGridStepped", 5, true, 8, 30, 5, false},
    {"LevelWithCrates", 6, true, 64, 40, 10, true},
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

float Uniform(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// A star-shaped outline of n vertices around the origin, radii lo..hi.
std::vector<float> Star(std::mt19937& rng, int n, float lo, float hi) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const float r = Uniform(rng, lo, hi);
        v.push_back(static_cast<float>(r * std::cos(a)));
        v.push_back(static_cast<float>(r * std::sin(a)));
    }
    return v;
}

struct Scene {
    std::vector<std::shared_ptr<TZone>> zones;
    std::vector<std::shared_ptr<TMass>> masses;
    std::vector<std::shared_ptr<TBody>> bodies;
    scenes::LevelScene level;
};

// Zones of every style, small (walked edge by edge) and large (searched
// through their index), one of each turned; loose masses of mixed sizes and
// groups, some frozen; crates that fall and settle while the world steps.
Scene BuildRandom(std::mt19937& rng, const SceneCase& c) {
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    TPhysics::SetBounds(-100, -100, 2148, 1636);
    TPhysics::UseShiftedGrid(c.grid ? 1 : 0);
    TPhysics::SetGridSize(c.gridSize);
    Scene s;
    for (int style = TZone::LINE; style <= TZone::HOLE; ++style) {
        for (int big = 0; big < 2; ++big) {
            const int n = big ? 40 : 7;
            std::vector<float> v = style == TZone::HOLE && big ? Star(rng, n, 900, 1000) : Star(rng, n, 40, 160);
            auto z = TZone::Create(v, style, 0.5f, style == TZone::LINE ? 3 : 1, 6);
            if (style == TZone::HOLE && big)
                z->Position(1024, 768);
            else
                z->Position(Uniform(rng, 100, 1900), Uniform(rng, 100, 1400));
            if (big) z->Rotate(Uniform(rng, 0, 90));
            s.zones.push_back(z);
        }
    }
    for (int i = 0; i < 400; ++i) {
        const int group = i % 5 == 0 ? 3 : i % 7 == 0 ? 0 : -1;
        auto m = TMass::Create(Uniform(rng, 0, 2048), Uniform(rng, 0, 1536), 1, Uniform(rng, 1, 14), 0.5f, group);
        m->AddRef();
        if (i % 11 == 0) m->Freeze();
        s.masses.push_back(m);
    }
    for (int i = 0; i < 60; ++i)
        s.bodies.push_back(scenes::AddCrate(Uniform(rng, 200, 1800), Uniform(rng, 100, 1200), s.masses));
    return s;
}

Scene Build(std::mt19937& rng, const SceneCase& c) {
    Scene s;
    if (c.level) {
        s.level = scenes::MakeLevelWorld(200, "media/level.knz");
        s.masses = s.level.masses;
    } else {
        s = BuildRandom(rng, c);
    }
    for (int i = 0; i < c.steps; ++i) TPhysics::Update();
    for (int i = 0; i < c.strays; ++i)
        s.masses[rng() % s.masses.size()]->Position(Uniform(rng, -50, 2100), Uniform(rng, -50, 1600));
    return s;
}

struct Ray {
    float x1, y1, x2, y2;
};

// Random rays of up to 400 units and a few across the world; rays along the
// grid's lines and through its cell corners; rays of no length; rays from
// the centres of masses and zones.
std::vector<Ray> Rays(std::mt19937& rng, const Scene& s) {
    std::vector<Ray> rays;
    float minX, minY, maxX, maxY;
    TPhysics::GetBounds(minX, minY, maxX, maxY);
    for (int i = 0; i < 400; ++i) {
        const float x = Uniform(rng, minX, maxX), y = Uniform(rng, minY, maxY);
        const float len = i % 20 == 0 ? 3000.0f : Uniform(rng, 0, 400);
        const float a = Uniform(rng, 0, 6.2832f);
        rays.push_back({x, y, x + len * std::cos(a), y + len * std::sin(a)});
    }
    const TPhysics& w = *TPhysics::currentWorld;
    for (int k = 0; k <= w.gridsize; k += 3) {
        const float gx = static_cast<float>(k) / w.ratiox, gy = static_cast<float>(k) / w.ratioy;
        rays.push_back({gx, minY, gx, maxY});                  // along a column line
        rays.push_back({minX, gy, maxX, gy});                  // along a row line
        rays.push_back({gx, 0, gx + 5 / w.ratiox, 5 / w.ratioy});  // through cell corners
        rays.push_back({gx, gy, gx - 2 / w.ratiox, gy + 2 / w.ratioy});
    }
    for (int i = 0; i < 60; ++i) {
        const auto& m = s.masses[rng() % s.masses.size()];
        const float x = i % 2 ? m->posX : Uniform(rng, minX, maxX), y = i % 2 ? m->posY : Uniform(rng, minY, maxY);
        rays.push_back({x, y, x, y});                                                  // no length
        rays.push_back({m->posX, m->posY, m->posX + Uniform(rng, -300, 300), m->posY + Uniform(rng, -300, 300)});
    }
    for (const auto& z : s.zones)
        rays.push_back({z->offsetX, z->offsetY, z->offsetX + Uniform(rng, -500, 500), z->offsetY + 200});
    return rays;
}

class QueryReferenceTest : public PhysicsTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(QueryReferenceTest, RaysBoxesAndPointsAgreeWithTheReference) {
    const SceneCase& c = GetParam();
    std::mt19937 rng(c.seed);
    const Scene scene = Build(rng, c);
    ASSERT_FALSE(TPhysics::massList->IsEmpty());
    if (c.level) {
        ASSERT_TRUE(scene.level.level) << "media/level.knz";
    }
    const int groups[] = {0, 3, 1};
    int hits = 0;
    for (const Ray& r : Rays(rng, scene)) {
        const int group = groups[rng() % 3];
        SCOPED_TRACE(testing::Message() << "ray (" << r.x1 << ", " << r.y1 << ") - (" << r.x2 << ", " << r.y2
                                        << ") group " << group);
        const auto want = reference::RayCastAll(r.x1, r.y1, r.x2, r.y2, group);
        TRayHit hit;
        const int got = TPhysics::RayCast(r.x1, r.y1, r.x2, r.y2, group, hit);
        ASSERT_EQ(got, want.empty() ? 0 : 1);
        const auto all = TPhysics::RayCastAll(r.x1, r.y1, r.x2, r.y2, group);
        ASSERT_EQ(all.size(), want.size());
        if (want.empty()) continue;
        ++hits;

        // The nearest: the same object, unless another is met as soon.
        EXPECT_NEAR(hit.fraction, want[0].t, 1e-6);
        bool tied = false;
        for (const auto& h : want)
            if (h.object == hit.object.get() && h.t - want[0].t <= 1e-6) tied = true;
        EXPECT_TRUE(tied) << "nearest hit on another object";
        EXPECT_NEAR(hit.x, r.x1 + (static_cast<double>(r.x2) - r.x1) * hit.fraction, 1e-3);
        EXPECT_NEAR(hit.y, r.y1 + (static_cast<double>(r.y2) - r.y1) * hit.fraction, 1e-3);
        const float len = std::hypot(hit.normalX, hit.normalY);
        if (len != 0) {
            EXPECT_NEAR(len, 1.0f, 1e-5f);
        }
        EXPECT_LE(hit.normalX * (r.x2 - r.x1) + hit.normalY * (r.y2 - r.y1), 1e-3f) << "normal faces away";

        // Every hit, once per object, each at its own fraction, in order.
        for (size_t k = 0; k < all.size(); ++k) {
            if (k > 0) {
                EXPECT_LE(all[k - 1].fraction, all[k].fraction);
            }
            auto same = std::find_if(want.begin(), want.end(),
                                     [&](const reference::Hit& h) { return h.object == all[k].object.get(); });
            ASSERT_NE(same, want.end()) << "hit on an object the reference does not meet";
            EXPECT_NEAR(all[k].fraction, same->t, 1e-6);
        }
    }
    EXPECT_GT(hits, 100) << "too few rays meet anything to tell";

    for (int i = 0; i < 300; ++i) {
        const float x = Uniform(rng, -100, 2148), y = Uniform(rng, -100, 1636);
        const float w = i % 10 == 0 ? 0.0f : Uniform(rng, 0, 100), h = Uniform(rng, 0, 100);
        const auto box = TPhysics::QueryBox(x + w, y + h, x, y);
        std::vector<const TObject*> gotBox;
        for (const auto& m : box) gotBox.push_back(m.get());
        EXPECT_EQ(gotBox, reference::QueryBox(x, y, x + w, y + h)) << "box at " << x << ", " << y;

        std::vector<const TObject*> gotPoint;
        for (const auto& o : TPhysics::QueryPoint(x, y)) gotPoint.push_back(o.get());
        EXPECT_EQ(gotPoint, reference::QueryPoint(x, y)) << "point " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, QueryReferenceTest, ::testing::ValuesIn(SCENES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
