// Zone collision: the contact found for each style, the default response with
// its friction, replaced responses, the events, zones without a tree, the
// world's step, and the collision index against the plain walk.

#include <bit>
#include <cmath>
#include <random>

#include "physics/quadtree.h"
#include "physics/zone_index.h"
#include "physics_test.h"

namespace {

// Most tests here follow one path: a zone and a mass are created, Collide finds the contact and
// calls the zone's response, and the outcome is read from the recorded arguments, the mass's
// position and the drained events. The last two tests skip the response and compare two ways of
// finding the closest point. In the square itself y grows downwards, so the edge from (0, 0) to
// (100, 0) is the top one. The edge from (0, 100) back to (0, 0) is not in the list: a LINE lacks
// it, the closed styles add it.
const std::vector<float> SQUARE = {0, 0, 100, 0, 100, 100, 0, 100};

// What the last response was handed.
struct Seen {
    int calls = 0;
    float nx = 0, ny = 0, depth = 0;
};
// A response is a plain function without a context argument, so it can report only through a
// global. It outlives each test, hence the resets in SetUp and in the table loops.
Seen seen;

// Passing the same arguments on to the default response lets one Collide show both what the
// contact search found and where the default push leaves the mass.
int RecordThenDefault(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    ++seen.calls;
    seen.nx = nx;
    seen.ny = ny;
    seen.depth = depth;
    return TZone::ColDefault(zone, mass, nx, ny, depth);
}

int DoNothing(TZone&, TMass&, float, float, float) {
    ++seen.calls;
    return 0;
}

int FreeTheZone(TZone& zone, TMass&, float, float, float) {
    ++seen.calls;
    return zone.Free();
}

class ZoneCollideTest : public PhysicsTest {
protected:
    // The world is created after the base fixture's own set-up. The third argument is 0 here and
    // 0.1 in the world-step test, where masses have to fall.
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(2048, 1536, 0, 0, 1);
        seen = Seen{};
    }
    // Zones get collision group 1 and tree level 5, while the masses that should collide are
    // created with group 2: the world's step skips pairs of the same group.
    static std::shared_ptr<TZone> Zone(const std::vector<float>& verts, int style, float friction = 0) {
        auto z = TZone::Create(verts, style, friction, 1, 5);
        z->OverrideCollision(RecordThenDefault);
        return z;
    }
};

TEST_F(ZoneCollideTest, ContactPerStyle) {
    // Positions are relative to the zone. With d the distance from centre to contact, depth is r -
    // d on the free side and r + d on the wrong one, where n also turns round to point back to the
    // free side. Inside a FILL at (50, 10) with r 5, the top edge is 10 away, so depth is 15 and n
    // is (0, -1). For a HOLE the free side is the inside: at (1000, 50) the right edge is 900
    // away, giving 905. A depth of exactly 0, "just touching", is no contact.
    struct Case {
        const char* what;
        int style;
        std::vector<float> verts;
        float x, y, r;
        bool contact;
        float cx = 0, cy = 0, nx = 0, ny = 0, depth = 0;  // the contact
    };
    const std::vector<float> line = {0, 0, 100, 0};
    const Case cases[] = {
        {"line, above", TZone::LINE, line, 50, 3, 5, true, 50, 0, 0, 1, 2},
        {"line, below", TZone::LINE, line, 50, -3, 5, true, 50, 0, 0, -1, 2},
        {"line, just touching", TZone::LINE, line, 50, 5, 5, false},
        {"line, past its end", TZone::LINE, line, 103, 0, 5, true, 100, 0, 1, 0, 2},
        {"loop, inside near an edge", TZone::LOOP, SQUARE, 50, 3, 5, true, 50, 0, 0, 1, 2},
        {"loop, inside", TZone::LOOP, SQUARE, 50, 50, 5, false},
        {"loop, the closing edge", TZone::LOOP, SQUARE, 2, 50, 5, true, 0, 50, 1, 0, 3},
        {"line lacks the closing edge", TZone::LINE, SQUARE, 2, 50, 5, false},
        {"fill, inside", TZone::FILL, SQUARE, 50, 10, 5, true, 50, 0, 0, -1, 15},
        {"fill, outside", TZone::FILL, SQUARE, 50, -3, 5, true, 50, 0, 0, -1, 2},
        {"fill, deep inside", TZone::FILL, SQUARE, 40, 50, 5, true, 0, 50, -1, 0, 45},
        {"hole, inside near an edge", TZone::HOLE, SQUARE, 50, 2, 5, true, 50, 0, 0, 1, 3},
        {"hole, outside its box", TZone::HOLE, SQUARE, 50, -10, 5, true, 50, 0, 0, 1, 15},
        {"hole, far outside", TZone::HOLE, SQUARE, 1000, 50, 5, true, 100, 50, -1, 0, 905},
        {"hole, inside", TZone::HOLE, SQUARE, 50, 50, 5, false},
        {"zero-length segment", TZone::LINE, {50, 0, 50, 0}, 50, 3, 5, true, 50, 0, 0, 1, 2},
        {"repeated vertex", TZone::FILL, {0, 0, 100, 0, 100, 0, 100, 100, 0, 100}, 50, 10, 5, true, 50, 0, 0, -1, 15},
    };
    for (const Case& c : cases) {
        // Events of the same pair merge and stay queued, so the queue is emptied before each case
        // to make the count of one below meaningful.
        TColEvent::Flush();
        seen = Seen{};
        auto z = Zone(c.verts, c.style);
        z->Position(1000, 500);  // the zone's position moves all of it
        auto m = TMass::Create(1000 + c.x, 500 + c.y, 1, c.r, 0, 2);
        // The return value is 0 with and without a contact, so it cannot tell the two apart; the
        // recorded calls do.
        EXPECT_EQ(z->Collide(m), 0);
        auto events = Drain();
        if (!c.contact) {
            EXPECT_EQ(seen.calls, 0) << c.what;
            EXPECT_TRUE(events.empty()) << c.what;
            EXPECT_EQ(m->GetX(), 1000 + c.x) << c.what;
            z->Free();
            continue;
        }
        ASSERT_EQ(seen.calls, 1) << c.what;
        EXPECT_NEAR(seen.nx, c.nx, 1e-6) << c.what;
        EXPECT_NEAR(seen.ny, c.ny, 1e-6) << c.what;
        EXPECT_NEAR(seen.depth, c.depth, 1e-4) << c.what;
        // The default push leaves the centre r away on the free side.
        EXPECT_NEAR(m->GetX(), 1000 + c.cx + c.nx * c.r, 1e-3) << c.what;
        // For "fill, inside" the centre starts at y 510, the contact is at 500 and n is -1, so it
        // ends at 500 - 5 = 495. The tolerance is wider than for the normal because floats near
        // 1000 are coarser.
        EXPECT_NEAR(m->GetY(), 500 + c.cy + c.ny * c.r, 1e-3) << c.what;
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0]->GetID(), TColEvent::MASS_ZONE);
        EXPECT_EQ(events[0]->GetMass1(), m);
        EXPECT_EQ(events[0]->GetZone(), z);
        EXPECT_NEAR(events[0]->GetX(), 1000 + c.cx, 1e-3) << c.what;
        EXPECT_NEAR(events[0]->GetY(), 500 + c.cy, 1e-3) << c.what;
        EXPECT_NEAR(events[0]->GetForce(), c.depth, 1e-4) << c.what;
        z->Free();
    }
}

// With the centre on the boundary, centre minus contact is zero and so is n. The distance still
// counts as 0.0001 instead of 0, and its sign in the depth shows which side the centre was put on:
// r - 0.0001 for the free side, r + 0.0001 for the wrong one. At y 0 the point counts as outside
// the square, which is free for a FILL and wrong for a HOLE.
TEST_F(ZoneCollideTest, CentreOnTheBoundaryHasNoDirection) {
    struct Case {
        int style;
        float x, y;
        float depth;
    };
    const Case cases[] = {
        {TZone::LINE, 50, 0, 5 - 0.0001f},
        {TZone::FILL, 50, 0, 5 - 0.0001f},    // the top edge counts as outside
        {TZone::FILL, 50, 100, 5 + 0.0001f},  // the bottom edge as inside
        {TZone::HOLE, 50, 0, 5 + 0.0001f},
    };
    for (const Case& c : cases) {
        TColEvent::Flush();
        seen = Seen{};
        auto z = Zone(SQUARE, c.style);
        auto m = TMass::Create(c.x, c.y, 1, 5, 0, 2);
        z->Collide(m);
        ASSERT_EQ(seen.calls, 1) << c.style;
        EXPECT_EQ(seen.nx, 0.0f);
        EXPECT_EQ(seen.ny, 0.0f);
        EXPECT_EQ(seen.depth, c.depth) << c.style << " at " << c.y;
        EXPECT_EQ(m->GetX(), c.x);  // no push, and no motion to brake
        EXPECT_EQ(m->GetY(), c.y);
        auto events = Drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]->GetForce(), c.depth);
        z->Free();
    }
}

// Velocity is the current position minus the old one, taken after the push, which is why its y
// part is 0.5. F is depth times the two frictions' sum times 0.5, here 0.25. A slide of 3 is
// shortened by it, 50 - 0.25 = 49.75; a slide of 0.1 is less than F, so it is cancelled whole and
// x returns to 49.9, never past it.
TEST_F(ZoneCollideTest, FrictionBrakesOrStopsTheSliding) {
    struct Case {
        float oldX;
        float x, y;  // afterwards
    };
    // Pushed from y 3.5 to 4; v = (3 or 0.1, 0.5); F = 0.5 x (0.5 + 0.5) x 0.5.
    for (Case c : {Case{47, 49.75f, 4}, Case{49.9f, 49.9f, 4}}) {
        auto z = Zone({0, 0, 100, 0}, TZone::LINE, 0.5f);
        auto m = TMass::Create(50, 3.5f, 1, 4, 0.5f, 2);
        m->oldPosX = c.oldX;
        z->Collide(m);
        EXPECT_NEAR(seen.depth, 0.5f, 1e-6);
        EXPECT_NEAR(m->GetX(), c.x, 1e-5) << c.oldX;
        EXPECT_NEAR(m->GetY(), c.y, 1e-5) << c.oldX;
        // Moving the old position as well would change the velocity a second time, since it is the
        // difference of the two.
        EXPECT_EQ(m->oldPosX, c.oldX);  // only the current position moves
        z->Free();
    }
}

TEST_F(ZoneCollideTest, ColDefaultTakesTheNormalPartAlongTheDirectionOfN) {
    // A normal shorter than 1 (a centre within 0.0001 of the boundary): the
    // normal part of v is measured along n's direction, v . n / |n|.
    auto z = Zone({0, 0, 100, 0}, TZone::LINE, 1.0f);
    auto m = TMass::Create(0, 0, 1, 4, 1.0f, 2);
    m->oldPosX = -3;
    m->oldPosY = -1;
    // The response is called directly, because a normal of length 0.5 is easier to check than the
    // tiny ones a near-boundary centre produces. Taking n as a unit vector would give a normal
    // part of 0.75 and t = (3, 1.125), so x and y would both miss the values below.
    TZone::ColDefault(*z, *m, 0, 0.5f, 1);
    // Pushed to (0, 0.5); v = (3, 1.5); normal component 1.5; t = (3, 0.75); F = 1.
    const float tl = std::sqrt(3.0f * 3.0f + 0.75f * 0.75f);
    EXPECT_NEAR(m->GetX(), -3.0f / tl, 1e-5);
    EXPECT_NEAR(m->GetY(), 0.5f - 0.75f / tl, 1e-5);
}

// The event does not depend on the response: it is recorded even when the response leaves the mass
// alone. Each Collide here has depth 5 - 3 = 2, and merging adds them up, so two calls give one
// event of force 4.
TEST_F(ZoneCollideTest, ReplacedResponsesAndTheDefaultBack) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 4);
    z->OverrideCollision(DoNothing);
    auto m = TMass::Create(50, 3, 1, 5, 0, 2);
    z->Collide(m);
    z->Collide(m);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(m->GetY(), 3.0f);  // passes through
    auto events = Drain();
    ASSERT_EQ(events.size(), 1u);  // merged per pair
    EXPECT_EQ(events[0]->GetForce(), 4.0f);

    // A null response stands for the default one, so the pointer in the zone is never left empty
    // and Collide has something to call.
    z->OverrideCollision(nullptr);
    EXPECT_EQ(z->ColResponse, &TZone::ColDefault);
    z->Collide(m);
    EXPECT_EQ(m->GetY(), 5.0f);
}

// The response drops the list's reference, the last one, while Collide is still running on the
// zone. The zone must survive until the call returns, and after that for as long as its event
// refers to it.
TEST_F(ZoneCollideTest, AResponseMayFreeTheZone) {
    std::weak_ptr<TZone> watch;
    TZone* raw;
    {
        auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 4);
        z->OverrideCollision(FreeTheZone);
        watch = z;
        raw = z.get();
    }  // held by the list alone
    auto m = TMass::Create(50, 3, 1, 5, 0, 2);
    raw->Collide(m);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(TPhysics::zoneList->IsEmpty());
    auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    // The raw pointer may still be compared because the event keeps the zone alive, although the
    // list is already empty.
    EXPECT_EQ(events[0]->GetZone().get(), raw);
    // Both the drained events and the queue have to let go before the weak pointer can expire; a
    // zone that lives on after this has an owner left over somewhere.
    events.clear();
    TColEvent::Flush();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ZoneCollideTest, WithoutATreeTheExactTestDecides) {
    auto z = Zone({0, 0, 100, 0}, 7);
    ASSERT_FALSE(z->quadTree);
    auto m = TMass::Create(50, 3, 1, 5, 0, 2);
    z->Collide(m);
    EXPECT_EQ(seen.calls, 0);  // a style without a shape touches nothing
    z->SetStyle(TZone::LINE);  // a shape, still no tree
    // The first call left the mass at y 3, so this one finds depth 2 and pushes it to 5. A missing
    // tree therefore means "not filtered", not "no hit".
    z->Collide(m);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(m->GetY(), 5.0f);
}

TEST_F(ZoneCollideTest, TheTreeFiltersByTheStyleItWasBuiltWith) {
    // Built as a LINE, then made a HOLE: outside the tree's root box the
    // square counts as a hit (the style's low bits), inside it the leaves of
    // the line decide.
    auto z = Zone(SQUARE, TZone::LINE);
    z->SetStyle(TZone::HOLE);
    auto far = TMass::Create(50, -10, 1, 5, 0, 2);
    // At 10 above the square the centre is on the wrong side for a HOLE, so the mass must be
    // caught even though no edge is within its radius of 5.
    z->Collide(far);
    EXPECT_EQ(seen.calls, 1);
    auto inside = TMass::Create(30, 30, 1, 5, 0, 2);
    z->Collide(inside);
    // The count is cumulative: still 1 means that the second mass got no response.
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(ZoneCollideTest, TheWorldStepRestsMassesOnZones) {
    // This replaces the world from SetUp with one in which masses fall, before any zone or mass is
    // made.
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    auto ground = TZone::Create({0, 1000, 2048, 1000, 2048, 1200, 0, 1200}, TZone::FILL, 0.5f, 1, 6);
    auto resting = ActiveMass(500, 900, 5, 0.5f, 2);
    auto sameGroup = ActiveMass(600, 900, 5, 0.5f, 1);
    auto frozen = ActiveMass(700, 1100, 5, 0.5f, 2);
    frozen->Freeze();
    // The steps must be enough for the mass of the zone's own group to fall from 900 past the
    // ground's bottom at 1200. The other one has long come to rest by then, its centre one radius
    // above the top edge: 1000 - 5 = 995.
    for (int step = 0; step < 300; ++step) TPhysics::Update();
    EXPECT_NEAR(resting->GetY(), 995.0f, 0.5f);
    EXPECT_NEAR(resting->GetX(), 500.0f, 1e-3);
    EXPECT_TRUE(TColEvent::Seek(resting, ground));
    EXPECT_GT(sameGroup->GetY(), 1200.0f);  // fell through its own group's zone
    EXPECT_FALSE(TColEvent::Seek(sameGroup, ground));
    EXPECT_EQ(frozen->GetY(), 1100.0f);  // buried, and never tested
    EXPECT_FALSE(TColEvent::Seek(frozen, ground));
}

// ---- the collision index against the walk ----

bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Random zones of many shapes, in many places, queried at random points and
// at the awkward ones (vertices, edge midpoints, the lines through vertices):
// the index must give the walk's closest point, distance and winding sum,
// bit for bit.
TEST_F(ZoneCollideTest, IndexAgreesWithTheWalk) {
    // The fixed seed makes runs repeatable, but the standard leaves the distribution's algorithm
    // to the library, so the numbers can differ between platforms. Each draw also shifts all later
    // ones: adding a call changes every following zone.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // These counters guard against a test that passes because it compared nothing, or never
    // reached the interesting cases.
    int indexed = 0, queries = 0, inside = 0, farOutside = 0;
    for (int zoneNo = 0; zoneNo < 400; ++zoneNo) {
        // Shape, size, style, repeated vertices and rotation cycle with periods 5, 3, 4, 7 and 11.
        // These share no factor, so the combinations keep changing instead of one shape always
        // meeting the same style.
        const int shape = zoneNo % 5;
        const int n = 16 + static_cast<int>(unit(rng) * (zoneNo % 3 == 0 ? 600 : 80));
        std::vector<float> verts;
        for (int i = 0; i < n; ++i) {
            float x, y;
            if (shape == 0) {  // jagged ground, left to right
                x = static_cast<float>(i) * 10.0f + unit(rng) * 8.0f;
                y = unit(rng) * 40.0f;
            } else if (shape == 1) {  // star-shaped polygon
                const float a = 360.0f * static_cast<float>(i) / static_cast<float>(n);
                const float r = 50.0f + unit(rng) * 150.0f;
                x = r * std::cos(a * 3.14159265f / 180.0f);
                y = r * std::sin(a * 3.14159265f / 180.0f);
            } else if (shape == 2) {  // whole numbers on a small grid: many ties
                // There are only 12 x 12 places, so vertices coincide and many edges are equally
                // near. The index must then choose the same edge as the walk, not just one at the
                // same distance.
                x = std::floor(unit(rng) * 12.0f) * 5.0f;
                y = std::floor(unit(rng) * 12.0f) * 5.0f;
            } else if (shape == 3) {  // a self-crossing scribble
                x = unit(rng) * 300.0f;
                y = unit(rng) * 300.0f;
            } else {  // a comb: long thin teeth
                // Vertices come in pairs sharing i / 2: 4 and 5 are (14, about 200) and (17, about
                // 200), 6 and 7 are (21, 0) and (24, 0). Long steep edges lie side by side, with
                // many of them crossing the same height.
                x = static_cast<float>(i / 2) * 7.0f;
                y = (i / 2) % 2 ? 0.0f : 200.0f + unit(rng);
                if (i % 2) x += 3.0f;
            }
            verts.push_back(x);
            verts.push_back(y);
        }
        if (zoneNo % 7 == 0) {  // repeated vertices: zero-length edges
            // The second vertex is copied out first, since a vector's insert must not be given a
            // range from the vector itself.
            const std::vector<float> again(verts.begin() + 2, verts.begin() + 4);
            verts.insert(verts.begin() + 4, again.begin(), again.end());
        }
        const int style = zoneNo % 4;
        auto z = TZone::Create(verts, style, 0, 1, 1);
        // The large offset leaves floats a spacing of about 0.008, and -0.1 has no exact float. An
        // index that applied the offset in another order than the walk would round differently and
        // fail the bitwise comparison.
        const float offsets[] = {0.0f, 1234.5678f, -0.1f, 98765.0f};
        z->Position(offsets[zoneNo % 4], offsets[(zoneNo / 4) % 4] * 0.5f);
        if (zoneNo % 11 == 0) z->Rotate(unit(rng) * 360.0f);
        // Build gives none for an area it does not index; there is nothing to compare then, and
        // the zone is not counted.
        if (!TZoneIndex::Build(z->area, style)) continue;
        ++indexed;

        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (size_t i = 0; i < z->area.size(); i += 2) {
            minX = std::min(minX, z->area[i]);
            maxX = std::max(maxX, z->area[i]);
            minY = std::min(minY, z->area[i + 1]);
            maxY = std::max(maxY, z->area[i + 1]);
        }
        std::vector<std::pair<float, float>> points;
        for (int q = 0; q < 150; ++q) {
            const float x = minX - 60 + unit(rng) * (maxX - minX + 120);
            const float y = minY - 60 + unit(rng) * (maxY - minY + 120);
            // The area is stored without the zone's offset, while the queries take world
            // positions, so the offset is added to every point.
            points.emplace_back(x + z->offsetX, y + z->offsetY);
        }
        // A step of 14 floats takes every seventh vertex, and the bound keeps the following
        // vertex, the edge's other end, inside the array.
        for (size_t i = 0; i + 3 < z->area.size(); i += 14) {
            const float ax = z->area[i] + z->offsetX, ay = z->area[i + 1] + z->offsetY;
            const float bx = z->area[i + 2] + z->offsetX, by = z->area[i + 3] + z->offsetY;
            points.emplace_back(ax, ay);
            points.emplace_back((ax + bx) * 0.5f, (ay + by) * 0.5f);
            points.emplace_back(ax, ay + unit(rng) * 30.0f);  // straight below a vertex
            points.emplace_back(ax - unit(rng) * 30.0f, ay);  // level with it
        }
        points.emplace_back(-1e7f, 3.0f);  // far away
        // Several distances straddle the radii tried below, such as 4 and 4.01 or 30 and 30.01,
        // where a wrong comparison in FarOutside would show.
        for (float d : {0.5f, 1.0f, 4.0f, 4.01f, 5.0f, 30.0f, 30.01f, 31.0f, 60.0f}) {  // just off the box
            const float midX = (minX + maxX) * 0.5f + z->offsetX, midY = (minY + maxY) * 0.5f + z->offsetY;
            points.emplace_back(minX + z->offsetX - d, midY);
            points.emplace_back(maxX + z->offsetX + d, midY);
            points.emplace_back(midX, minY + z->offsetY - d);
            points.emplace_back(midX, maxY + z->offsetY + d);
        }
        const std::shared_ptr<const TZoneIndex> index = TZoneIndex::Build(z->area, style);
        for (auto [x, y] : points) {
            float wx, wy, wBest, ix, iy, iBest;
            int wWind, iWind;
            z->ClosestPointByWalk(x, y, wx, wy, wBest, wWind);
            z->ClosestPointByIndex(x, y, ix, iy, iBest, iWind);
            ++queries;
            inside += (wWind == 4 || wWind == -4);
            // Far outside the box: outside the polygon, no boundary point within r.
            for (float r : {0.5f, 4.0f, 30.0f}) {
                // Only a yes is checked. FarOutside may say no for a point that is in fact far
                // away, which costs time but not correctness; a wrong yes would lose a contact.
                if (!index->FarOutside(*z, x, y, r)) continue;
                ++farOutside;
                // The distance is squared, hence the root. The condition mirrors the contact rule:
                // with r 4 and a squared distance of 16 the depth is 0, which is not a contact, so
                // a yes is still right.
                ASSERT_TRUE(wWind != 4 && wWind != -4 && !(r - std::sqrt(wBest) > 0.0f))
                    << "zone " << zoneNo << " at " << x << "," << y << " radius " << r;
            }
            // Comparing bits is stricter than ==: it also tells 0 from -0.
            ASSERT_TRUE(Same(wBest, iBest) && Same(wx, ix) && Same(wy, iy) && wWind == iWind)
                << "zone " << zoneNo << " style " << style << " at " << x << "," << y << ": walk (" << wx
                << "," << wy << ") d2 " << wBest << " winding " << wWind << ", index (" << ix << "," << iy
                << ") d2 " << iBest << " winding " << iWind;
        }
        z->Free();
    }
    // The limits are loose floors, not exact counts. Each indexed zone adds at least 150 random
    // points, 1 far one and 36 off the box, so 301 zones already give over 56000 queries.
    EXPECT_GT(indexed, 300);
    EXPECT_GT(queries, 50000);
    EXPECT_GT(inside, 5000);
    EXPECT_GT(farOutside, 10000);
}

// The top is a zigzag of 40 vertices with y 0 and 10 in turn, closed by two bottom corners. After
// each edit the walk, which reads the current area, shows up an index still describing the old
// one.
TEST_F(ZoneCollideTest, IndexFollowsEveryChangeOfTheArea) {
    std::vector<float> verts;
    for (int i = 0; i < 40; ++i) {
        verts.push_back(static_cast<float>(i) * 10.0f);
        verts.push_back(static_cast<float>(i % 2) * 10.0f);
    }
    verts.insert(verts.end(), {390, 100, 0, 100});
    auto z = TZone::Create(verts, TZone::FILL, 0, 1, 5);
    // It captures z by reference, so it tests whatever zone z holds at the time of the call, as
    // the last check needs. A failed ASSERT leaves only this lambda; the later checks still run.
    auto check = [&](const char* what) {
        // The steps of 7.3 and 6.1 do not fit the vertex spacing of 10, so the points fall at
        // varying places along the edges, and the grid reaches beyond the shape as created on
        // every side.
        for (float x = -20; x < 420; x += 7.3f) {
            for (float y = -20; y < 130; y += 6.1f) {
                float wx, wy, wb, ix, iy, ib;
                int ww, iw;
                z->ClosestPointByWalk(x + z->offsetX, y + z->offsetY, wx, wy, wb, ww);
                z->ClosestPointByIndex(x + z->offsetX, y + z->offsetY, ix, iy, ib, iw);
                ASSERT_TRUE(Same(wx, ix) && Same(wy, iy) && ww == iw) << what << " at " << x << "," << y;
            }
        }
    };
    check("created");
    // Copied before the first edit, so that the final check can tell whether any later change to
    // the original reached the copy's index.
    auto copy = z->Copy();
    z->VertPosition(5, 50, 80);
    check("vertex moved");
    z->VertRemove(7);
    check("vertex removed");
    z->VertInsert(3, 25, 60);
    check("vertex inserted");
    z->Rotate(10);
    check("rotated");
    z->SetScale(1.5f, 0.5f);
    check("scaled");
    z->SetStyle(TZone::HOLE);
    check("style changed");
    z->Position(-300, 40);
    check("moved");
    z.swap(copy);
    check("the copy, untouched");
}

}  // namespace
