// The world's queries on small scenes whose answers are known: where a ray
// meets circles and each zone style, what it reports, the group filter, the
// order of ties, box and point queries, the free functions, and that queries
// leave the world exactly as they found it.

#include <cmath>
#include <unordered_map>

#include "bench/scenes.h"
#include "physics/api.h"
#include "physics_test.h"

namespace {

// Four corners as x, y pairs, relative to the zone's position: Zone() moves them, so a zone placed
// at (150, -50) spans (150, -50) - (250, 50).
const std::vector<float> SQUARE = {0, 0, 100, 0, 100, 100, 0, 100};

class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(1000, 1000, 0, 0, 4);
    }

    // The default group is 1, so a query with group 0 or with another group than 1 still sees the
    // zone.
    static std::shared_ptr<TZone> Zone(int style, float x = 0, float y = 0, int group = 1) {
        auto z = TZone::Create(SQUARE, style, 0.5f, group, 5);
        z->Position(x, y);
        return z;
    }
};

// One ray against one target. When hits is 0, the fields after it are not looked at and are just
// filled with zeros.
struct RayCase {
    const char* name;
    int style;  // the square's style, or -1 for a circle of radius 10 at (50, 50)
    float x1, y1, x2, y2;
    int hits;
    // The fraction is the share of the way from (x1, y1) to (x2, y2): LineAlong runs from x = -10
    // to 50 and meets the corner at 0, so 10 / 60. A ray that starts in something solid reports
    // fraction 0, its own start, and a normal against its direction: HoleFarOutside heads along
    // (1, 1) and gets -0.7071 twice. Without a direction, as in FillPointInside, that normal is
    // (0, 0).
    float fraction, x, y, normalX, normalY;
};

// The square spans (0, 0) - (100, 100).
const RayCase RAYS[] = {
    {"CircleFromLeft", -1, 0, 50, 100, 50, 1, 0.4f, 40, 50, -1, 0},
    {"CircleFromBelow", -1, 50, 100, 50, 0, 1, 0.4f, 50, 60, 0, 1},
    {"CircleGrazed", -1, 0, 40, 100, 40, 1, 0.5f, 50, 40, 0, -1},
    {"CircleMissed", -1, 0, 39, 100, 39, 0, 0, 0, 0, 0, 0},
    {"CircleFromInside", -1, 50, 50, 150, 50, 1, 0, 50, 50, -1, 0},
    {"CircleEndsOnIt", -1, 0, 50, 40, 50, 1, 1, 40, 50, -1, 0},
    {"CircleEndsShort", -1, 0, 50, 39, 50, 0, 0, 0, 0, 0, 0},
    {"CirclePointInside", -1, 55, 50, 55, 50, 1, 0, 55, 50, 0, 0},
    {"CirclePointOutside", -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"LineCrossed", TZone::LINE, 50, -10, 50, 10, 1, 0.5f, 50, 0, 0, -1},
    {"LineFromBelow", TZone::LINE, 50, 10, 50, -10, 1, 0.5f, 50, 0, 0, 1},
    {"LineAlong", TZone::LINE, -10, 0, 50, 0, 1, 10.0f / 60.0f, 0, 0, -1, 0},
    {"LineAlongApart", TZone::LINE, -10, 1, 50, 1, 0, 0, 0, 0, 0, 0},
    {"LineAtAVertex", TZone::LINE, 100, -10, 100, 10, 1, 0.5f, 100, 0, 0, -1},
    {"LinePointOnIt", TZone::LINE, 30, 0, 30, 0, 1, 0, 30, 0, 0, 1},
    {"LineInsideOfItsShapeIsFree", TZone::LINE, 50, 50, 60, 60, 0, 0, 0, 0, 0, 0},
    {"LoopInsideIsFree", TZone::LOOP, 50, 50, 50, 150, 1, 0.5f, 50, 100, 0, -1},
    {"LoopFromOutside", TZone::LOOP, -50, 50, 50, 50, 1, 0.5f, 0, 50, -1, 0},
    {"FillFromOutside", TZone::FILL, -50, 50, 50, 50, 1, 0.5f, 0, 50, -1, 0},
    {"FillFromInside", TZone::FILL, 50, 50, 50, 150, 1, 0, 50, 50, 0, -1},
    {"FillPointInside", TZone::FILL, 50, 50, 50, 50, 1, 0, 50, 50, 0, 0},
    {"FillMissed", TZone::FILL, 150, -50, 150, 150, 0, 0, 0, 0, 0, 0},
    {"HoleFromInside", TZone::HOLE, 50, 50, 50, 150, 1, 0.5f, 50, 100, 0, -1},
    {"HoleFromOutside", TZone::HOLE, 150, 50, 50, 50, 1, 0, 150, 50, 1, 0},
    {"HoleFarOutside", TZone::HOLE, 500, 500, 600, 600, 1, 0, 500, 500, -0.70710678f, -0.70710678f},
    {"HoleInsideShort", TZone::HOLE, 40, 40, 60, 60, 0, 0, 0, 0, 0, 0},
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of the
// struct's raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class RayCastTest : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

// Each row has a world with a single target, so RayCast and RayCastAll must tell the same story:
// the same object at the same fraction, or nothing from either.
TEST_P(RayCastTest, MeetsWhereExpected) {
    const RayCase& c = GetParam();
    ObjectPtr target;
    if (c.style < 0) {
        target = ActiveMass(50, 50, 10);
    } else {
        target = Zone(c.style);
    }
    TRayHit hit;
    // A value no hit can report, since fractions run from 0 to 1; if it is still there after a
    // miss, the hit was not written.
    hit.fraction = -7;
    ASSERT_EQ(TPhysics::RayCast(c.x1, c.y1, c.x2, c.y2, 0, hit), c.hits);
    if (c.hits == 0) {
        EXPECT_EQ(hit.fraction, -7) << "a miss leaves the hit alone";
        EXPECT_TRUE(TPhysics::RayCastAll(c.x1, c.y1, c.x2, c.y2, 0).empty());
        return;
    }
    EXPECT_EQ(hit.object, target);
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-6);
    // Neighbouring floats near 500 lie about 0.00003 apart, so coordinates need a wider tolerance
    // than the fraction and the normal, whose values stay within 1.
    EXPECT_NEAR(hit.x, c.x, 1e-4);
    EXPECT_NEAR(hit.y, c.y, 1e-4);
    EXPECT_NEAR(hit.normalX, c.normalX, 1e-6);
    EXPECT_NEAR(hit.normalY, c.normalY, 1e-6);
    const auto all = TPhysics::RayCastAll(c.x1, c.y1, c.x2, c.y2, 0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].object, target);
    // Compared exactly, without a tolerance: both calls have to arrive at the very same number.
    EXPECT_EQ(all[0].fraction, hit.fraction);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, RayCastTest, ::testing::ValuesIn(RAYS),
                         [](const auto& info) { return std::string(info.param.name); });

// The far mass is created first, so the list order contradicts the expected one. The fractions are
// 90 / 400 for near, 150 / 400 for the loop's left side and 290 / 400 for far.
TEST_F(QueryTest, RayCastAllListsEachObjectOnceByFraction) {
    auto far = ActiveMass(300, 0, 10);
    auto near = ActiveMass(100, 0, 10);
    auto loop = Zone(TZone::LOOP, 150, -50);  // crossed twice, reported once
    const auto all = TPhysics::RayCastAll(0, 0, 400, 0, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].object, near);
    EXPECT_EQ(all[1].object, loop);
    EXPECT_FLOAT_EQ(all[1].x, 150);
    EXPECT_EQ(all[2].object, far);
}

// Asking with group 5 passes over the first two objects although they are nearer, and leaves only
// the mass of group 6. Asking with 6 drops that one and leaves the other two.
TEST_F(QueryTest, GroupSkipsItsObjectsAndZeroSkipsNone) {
    auto inGroup = ActiveMass(100, 0, 10, 0, 5);
    auto zone = Zone(TZone::LINE, 200, -50, 5);
    auto other = ActiveMass(300, 0, 10, 0, 6);
    TRayHit hit;
    ASSERT_EQ(TPhysics::RayCast(0, 0, 400, 0, 5, hit), 1);
    EXPECT_EQ(hit.object, other);
    ASSERT_EQ(TPhysics::RayCast(0, 0, 400, 0, 0, hit), 1);
    EXPECT_EQ(hit.object, inGroup);
    EXPECT_EQ(TPhysics::RayCastAll(0, 0, 400, 0, 5).size(), 1u);
    EXPECT_EQ(TPhysics::RayCastAll(0, 0, 400, 0, 6).size(), 2u);
}

// All three are met at x = 100, fraction 0.5. The zone is created before both masses and still has
// to come last, so the kind of object decides before any order of creation.
TEST_F(QueryTest, TiesGoToMassesFirstThenListOrder) {
    auto zone = Zone(TZone::FILL, 100, -50);  // its left edge at x = 100
    auto second = ActiveMass(110, 0, 10);     // met at x = 100 too
    auto first = ActiveMass(110, 0, 10);
    // Leaving and rejoining the list puts this mass at its end. Without this step the order of
    // creation and the list order would agree, and the test could not tell which of them breaks
    // the tie.
    second->SubRef();
    second->AddRef();  // now after `first` in the list
    // The answer must not depend on whether the grid is in use, so the same ties are asked with it
    // off and on.
    for (int grid = 0; grid < 2; ++grid) {
        TPhysics::UseShiftedGrid(grid);
        TRayHit hit;
        ASSERT_EQ(TPhysics::RayCast(0, 0, 200, 0, 0, hit), 1);
        EXPECT_EQ(hit.object, first) << "grid " << grid;
        const auto all = TPhysics::RayCastAll(0, 0, 200, 0, 0);
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[1].object, second);
        EXPECT_EQ(all[2].object, zone);
    }
}

// Update files both masses in cells, and what follows changes them without another step. A search
// that trusted only the cells near the ray would miss them: the ray at x = 500 is 400 away from
// the big mass's centre, more than six cells of 64.
TEST_F(QueryTest, FindsMassesTheCallerMovedSinceTheirFiling) {
    TPhysics::UseShiftedGrid(1);
    TPhysics::SetGridSize(64);
    auto m = ActiveMass(10, 10, 5);
    auto big = ActiveMass(900, 900, 5);
    TPhysics::Update();
    TRayHit hit;
    EXPECT_EQ(TPhysics::RayCast(500, 400, 500, 600, 0, hit), 0);
    // The ray's end (500, 600) is 500 away from the centre (900, 900), which 520 covers; its start
    // (500, 400) is about 640 away and stays outside.
    big->SetRadius(520);  // now reaches the middle from its own cell
    ASSERT_EQ(TPhysics::RayCast(500, 400, 500, 600, 0, hit), 1);
    EXPECT_EQ(hit.object, big);
    // Shrunk again so that the next hit can only be the other mass.
    big->SetRadius(5);
    m->Position(500, 500);  // still filed near the corner
    ASSERT_EQ(TPhysics::RayCast(500, 400, 500, 600, 0, hit), 1);
    EXPECT_EQ(hit.object, m);
    EXPECT_EQ(TPhysics::QueryPoint(500, 500), std::vector<ObjectPtr>{m});
    EXPECT_EQ(TPhysics::QueryBox(490, 490, 510, 510), std::vector<std::shared_ptr<TMass>>{m});
}

struct MoveCase {
    const char* name;
    void (*move)(TMass& m);  // takes the mass from (10, 10) to about (500, 500)
};

// SetRadius is the one row that leaves the centre at (10, 10). It reaches the middle by size:
// (500, 500) is about 693 away, just within 700.
const MoveCase MOVES[] = {
    {"Position", [](TMass& m) { m.Position(500, 500); }},
    {"Move", [](TMass& m) { m.Move(490, 490); }},
    {"Translate", [](TMass& m) { m.Translate(490, 490); }},
    {"SetRadius", [](TMass& m) { m.SetRadius(700); }},
    {"Refiled", [](TMass& m) {
         // Moves and files at once, so the mass is found through its new cell; the other rows
         // leave the filing to the call itself or to the query.
         m.Position(500, 500);
         m.AddToGrid();
     }},
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class QueryAfterMoveTest : public QueryTest, public ::testing::WithParamInterface<MoveCase> {};

// No step runs between the move and the queries, so they have to cope with whatever filing the
// call left. Comparing whole lists also catches a mass reported twice.
TEST_P(QueryAfterMoveTest, SeesTheMassWhereTheCallLeftIt) {
    TPhysics::UseShiftedGrid(1);
    TPhysics::SetGridSize(64);
    auto m = ActiveMass(10, 10, 5);
    TPhysics::Update();  // filed near the corner
    // Shows that the middle is empty beforehand, so what is found there later is due to the move.
    ASSERT_TRUE(TPhysics::QueryPoint(500, 500).empty());
    GetParam().move(*m);
    EXPECT_EQ(TPhysics::QueryPoint(500, 500), std::vector<ObjectPtr>{m});
    EXPECT_EQ(TPhysics::QueryBox(495, 495, 505, 505), std::vector<std::shared_ptr<TMass>>{m});
    TRayHit hit;
    EXPECT_EQ(TPhysics::RayCast(500, 300, 500, 700, 0, hit), 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, QueryAfterMoveTest, ::testing::ValuesIn(MOVES),
                         [](const auto& info) { return std::string(info.param.name); });

// The distance that counts is from the circle's centre to the nearest point of the box. The mass
// at (108, 108) has a bounding square that overlaps the box, yet must be left out because the
// corner is farther than its radius of 10.
TEST_F(QueryTest, BoxFindsTouchingCirclesInListOrder) {
    auto c = ActiveMass(200, 50, 10);
    auto a = ActiveMass(50, 50, 10);
    auto edge = ActiveMass(110, 50, 10);     // touches the box's right side
    auto corner = ActiveMass(107, 107, 10);  // 9.9 from the corner
    auto outside = ActiveMass(108, 108, 10); // 11.3 from the corner
    // It lies exactly where `a` does, so only its being inactive can keep it out of the result.
    auto inactive = TMass::Create(50, 50, 1, 10, 0, -1);
    const std::vector<std::shared_ptr<TMass>> want = {a, edge, corner};
    EXPECT_EQ(TPhysics::QueryBox(0, 0, 100, 100), want);
    EXPECT_EQ(TPhysics::QueryBox(100, 100, 0, 0), want) << "corners in any order";
    EXPECT_TRUE(TPhysics::QueryBox(NAN, 0, 100, 100).empty());
}

// The mass is created last but comes first, and the zones follow in their list order. The line and
// the loop surround (50, 50) too, but have no solid inside and so never appear.
TEST_F(QueryTest, PointFindsMassesThenZonesWhoseSolidHoldsIt) {
    auto line = Zone(TZone::LINE);
    auto loop = Zone(TZone::LOOP);
    auto hole = Zone(TZone::HOLE, 300, 0);  // (50, 50) is outside it: solid
    auto fill = Zone(TZone::FILL);
    auto m = ActiveMass(55, 50, 5);         // holds (50, 50) on its boundary
    EXPECT_EQ(TPhysics::QueryPoint(50, 50), (std::vector<ObjectPtr>{m, hole, fill}));
    EXPECT_EQ(TPhysics::QueryPoint(350, 50), std::vector<ObjectPtr>{}) << "inside the hole is free";
    EXPECT_EQ(TPhysics::QueryPoint(900, 900), std::vector<ObjectPtr>{hole});
}

TEST_F(QueryTest, FreeFunctionsAnswerAsTheWorld) {
    auto m = ActiveMass(100, 0, 10);
    auto z = Zone(TZone::FILL, 200, -50);
    TRayHit hit;
    ASSERT_EQ(PhysicsRayCast(0, 0, 400, 0, 0, hit), 1);
    EXPECT_EQ(hit.object, m);
    EXPECT_EQ(PhysicsRayCastAll(0, 0, 400, 0, 0).size(), 2u);
    // The mass spans x = 90 to 110, so a box ending at 95 reaches it without holding its centre.
    EXPECT_EQ(PhysicsQueryBox(0, -5, 95, 5), std::vector<std::shared_ptr<TMass>>{m});
    EXPECT_EQ(PhysicsQueryPoint(250, 0), std::vector<ObjectPtr>{z});
}

// Everything of the masses that a step reads or leaves behind, bit for bit:
// positions, cells and the order within each cell, and the queued events.
std::vector<float> WorldState() {
    std::vector<float> state;
    // Masses are written as their index in the list, since their addresses differ between two
    // separately built worlds that should compare equal.
    std::unordered_map<const TMass*, float> place;
    for (const TMass& m : *TPhysics::massList) {
        // Since C++17 the right side of an assignment is evaluated first, so the size is taken
        // before the new entry exists and the first mass gets 0.
        place[&m] = static_cast<float>(place.size());
        state.insert(state.end(), {m.posX, m.posY, m.oldPosX, m.oldPosY, static_cast<float>(m.gridx),
                                   static_cast<float>(m.gridy)});
    }
    const TPhysics& w = *TPhysics::currentWorld;
    // Walks the whole array, not just the cells in use. A filed mass that is missing from the mass
    // list makes at() throw, which fails the test.
    for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx)
        for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy)
            for (const TMass& m : w.shiftgrid[gx][gy]) state.push_back(place.at(&m));
    for (const auto& e : TColEvent::eventQueue)
        if (e) state.insert(state.end(), {static_cast<float>(e->GetID()), e->GetX(), e->GetY(), e->GetForce()});
    return state;
}

// A pile of crates on the ground, stepped a while, then stepped once more
// with or without a batch of every query in between.
std::vector<std::vector<float>> PileRun(bool grid, bool query) {
    // Returns two states without queries, before and after the last step; with them a third lies
    // in between, taken right after the batch.
    scenes::MakeCratePileWorld(300, grid);
    auto ground = scenes::AddGroundZone();
    for (int i = 0; i < 30; ++i) TPhysics::Update();
    std::vector<std::vector<float>> states{WorldState()};
    if (query) {
        TRayHit hit;
        for (int i = 0; i < 200; ++i) {
            // x runs from 0 to 1990 and y cycles from 1300 to 1520. The rays go both ways, and the
            // group cycles through 0, 1 and 2.
            const float x = static_cast<float>(i * 10), y = 1300.0f + static_cast<float>(i % 23) * 10;
            TPhysics::RayCast(x, y, x + 300, y + 200, 0, hit);
            TPhysics::RayCastAll(x, y + 50, x - 300, y - 100, i % 3);
            TPhysics::QueryBox(x, y, x + 60, y + 40);
            TPhysics::QueryPoint(x, y);
        }
        states.push_back(WorldState());
    }
    TPhysics::Update();
    states.push_back(WorldState());
    return states;
}

TEST_F(QueryTest, QueriesChangeNothingNorTheNextStep) {
    for (bool grid : {true, false}) {
        const auto quiet = PileRun(grid, false);
        Reset();
        const auto asked = PileRun(grid, true);
        Reset();
        ASSERT_EQ(asked.size(), 3u);
        // Checked first as a control: if two runs differed before the queries began, comparing
        // their next steps would prove nothing.
        EXPECT_EQ(asked[0], quiet[0]) << "grid " << grid;
        EXPECT_EQ(asked[1], asked[0]) << "grid " << grid << ": the queries changed the world";
        EXPECT_EQ(asked[2], quiet[1]) << "grid " << grid << ": the next step differs";
    }
}

// The ray from (-5, 0) starts inside the mass, so with a finite end it would hit at fraction 0;
// the infinite end alone makes it a miss. After Free the same place is asked again, with no world
// to answer.
TEST_F(QueryTest, NothingWithoutAWorldOrWithNaN) {
    ActiveMass(0, 0, 10);
    TRayHit hit;
    EXPECT_EQ(TPhysics::RayCast(NAN, 0, 10, 0, 0, hit), 0);
    EXPECT_EQ(TPhysics::RayCast(-5, 0, INFINITY, 0, 0, hit), 0);
    TPhysics::Free();
    EXPECT_EQ(TPhysics::RayCast(-20, 0, 20, 0, 0, hit), 0);
    EXPECT_TRUE(TPhysics::RayCastAll(-20, 0, 20, 0, 0).empty());
    EXPECT_TRUE(TPhysics::QueryBox(-20, -20, 20, 20).empty());
    EXPECT_TRUE(TPhysics::QueryPoint(0, 0).empty());
}

}  // namespace
