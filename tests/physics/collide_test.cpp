// Mass-mass contacts: TMass::Collide, the grid and the two pair passes.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "bench/scenes.h"
#include "physics/step/solver_math.h"
#include "physics_test.h"

namespace {

class CollideTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(800, 600, 0, 0, 1);
    }
};

// a at the origin, b on the x axis; radius 5 each, friction 0, at rest.
TEST_F(CollideTest, PushApartByMassAndReport) {
    struct Case {
        float bx, massA, massB;
        bool frozenA, frozenB;
        float ax, bxAfter;
        bool event;
        float evX, force;
    };
    const Case cases[] = {
        {8, 1, 1, false, false, -1, 9, true, 4, 2},
        {8, 1, 1, false, true, -2, 8, true, 3, 2},
        {8, 1, 1, true, false, 0, 10, true, 5, 2},
        {8, 3, 1, false, false, -0.5f, 9.5f, true, 4.5f, 2},
        {10, 1, 1, false, false, 0, 10, false, 0, 0},  // touching is no contact
        {8, 1, 1, true, true, 0, 8, false, 0, 0},
        {11, 1, 1, false, false, 0, 11, false, 0, 0},  // outside the box
    };
    for (const Case& c : cases) {
        TColEvent::Flush();
        auto a = TMass::Create(0, 0, c.massA, 5, 0, 1);
        auto b = TMass::Create(c.bx, 0, c.massB, 5, 0, 1);  // same group: Collide ignores groups
        if (c.frozenA) a->Freeze();
        if (c.frozenB) b->Freeze();
        a->Collide(b);
        SCOPED_TRACE(testing::Message() << "b at " << c.bx << " frozen " << c.frozenA << c.frozenB);
        EXPECT_FLOAT_EQ(a->GetX(), c.ax);
        EXPECT_FLOAT_EQ(b->GetX(), c.bxAfter);
        auto ev = TColEvent::Peek();
        ASSERT_EQ(ev != nullptr, c.event);
        if (!ev) continue;
        EXPECT_EQ(ev->GetID(), TColEvent::MASS_MASS);
        EXPECT_EQ(ev->GetMass1(), a);
        EXPECT_EQ(ev->GetMass2(), b);
        EXPECT_FLOAT_EQ(ev->GetX(), c.evX);
        EXPECT_EQ(ev->GetY(), 0.0f);
        EXPECT_FLOAT_EQ(ev->GetForce(), c.force);
    }
}

TEST_F(CollideTest, CoincidentMassesReportWithoutPush) {
    auto a = TMass::Create(5, 5, 1, 5, 0, 1);
    auto b = TMass::Create(5, 5, 1, 5, 0, 2);
    a->Collide(b);
    EXPECT_EQ(a->GetX(), 5.0f);
    EXPECT_EQ(b->GetX(), 5.0f);
    auto ev = TColEvent::Peek();
    ASSERT_TRUE(ev);
    EXPECT_FLOAT_EQ(ev->GetForce(), 10.0f - 0.0001f);
}

TEST_F(CollideTest, FrictionAgainstAFrozenMass) {
    auto rock = TMass::Create(0, 0, 1, 5, 1, 1);
    rock->Freeze();
    struct Case { float vy, vxAfter, vyAfter; };
    // Budget 1: the tangential speed drops by 1, or stops below it.
    for (Case c : {Case{3, 1, 2}, Case{-3, 1, -2}, Case{0.5f, 1, 0}}) {
        auto m = TMass::Create(9, 0, 1, 5, 1, 2);
        m->SetVelocity(0, c.vy);
        m->Collide(rock);
        EXPECT_FLOAT_EQ(m->GetX(), 10.0f);
        EXPECT_NEAR(m->GetVX(), c.vxAfter, 1e-5) << c.vy;
        EXPECT_NEAR(m->GetVY(), c.vyAfter, 1e-5) << c.vy;
        // The same contact seen from the frozen side.
        auto n = TMass::Create(9, 0, 1, 5, 1, 2);
        n->SetVelocity(0, c.vy);
        rock->Collide(n);
        EXPECT_NEAR(n->GetVY(), c.vyAfter, 1e-5) << c.vy;
    }
    EXPECT_EQ(rock->GetX(), 0.0f);
    EXPECT_EQ(rock->GetVY(), 0.0f);
}

// The friction share picks F / T only when F < T; the quotient is computed
// either way, so it may be infinite or NaN when it is not picked.
TEST(FrictionShareTest, SelectLessPicksLikeTheComparison) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case { float a, b; };
    const Case cases[] = {{1, 2}, {2, 1}, {1, 1}, {0, 0}, {1, 0}, {-1, 0}, {nan, 1}, {1, nan},
                          {-inf, inf}, {inf, inf}, {-0.0f, 0.0f}};
    for (const Case& c : cases) {
        const float quotient = c.a / c.b;
        const float expected = c.a < c.b ? quotient : 1.0f;
        const float got = kinetra::SelectLess(c.a, c.b, quotient, 1.0f);
        EXPECT_EQ(std::isnan(got), std::isnan(expected)) << c.a << " " << c.b;
        if (!std::isnan(expected)) {
            EXPECT_EQ(got, expected) << c.a << " " << c.b;
        }
    }
}

// The cell of a position is the floor of position times ratio, clamped to
// the grid; worked out without a call to floor, it must agree everywhere,
// at the cell edges, just inside them and at the far ends included.
TEST(CellIndexTest, MatchesTheClampedFloor) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const float positions[] = {0.0f, -0.0f, 1e-30f, -1e-30f, -0.5f, -1.0f, -1.5f, 31.999998f, 32.0f, 32.000004f,
                               100.0f, 2015.9999f, 2016.0f, 2047.9999f, 2048.0f, 2048.0002f, 5000.0f, 1e30f,
                               -1e30f, inf, -inf, nan};
    const float ratios[] = {1.0f / 32.0f, 0.03125001f, 64.0f / 1536.0f, 0.0f, inf, -1.0f};
    for (int last : {0, 7, 63}) {
        for (float ratio : ratios) {
            for (float pos : positions) {
                const float f = std::floor(pos * ratio);
                const int expected = !(f >= 0.0f) ? 0 : f > static_cast<float>(last) ? last : static_cast<int>(f);
                EXPECT_EQ(kinetra::CellIndex(pos, ratio, last), expected) << pos << " * " << ratio << ", last " << last;
            }
        }
    }
}

TEST_F(CollideTest, FrictionBetweenFreeMassesMovesTowardsTheMeanTangent) {
    // Overlap 2 along x, friction 0.5 each: budget 2 x 0.5 = 1 per side.
    struct Case { float vyA, vyB, afterA, afterB; };
    const Case cases[] = {
        {1.5f, -0.5f, 0.5f, 0.5f},  // half difference 1 = budget: both at the mean
        {0.6f, 0.0f, 0.3f, 0.3f},   // below the budget: the mean
        {4.0f, -2.0f, 3.0f, -1.0f}, // above: each moves by the budget
    };
    for (const Case& c : cases) {
        auto a = TMass::Create(0, 0, 1, 5, 0.5f, 1);
        auto b = TMass::Create(8, 0, 5, 5, 0.5f, 2);  // the split ignores the masses
        a->SetVelocity(0, c.vyA);
        b->SetVelocity(0, c.vyB);
        a->Collide(b);
        EXPECT_NEAR(a->GetVY(), c.afterA, 1e-5) << c.vyA << " " << c.vyB;
        EXPECT_NEAR(b->GetVY(), c.afterB, 1e-5) << c.vyA << " " << c.vyB;
    }
}

TEST_F(CollideTest, TheWorldPassesOnlyPairsOfDifferentNonZeroGroups) {
    struct Case { int ga, gb; bool contact; };
    for (Case c : {Case{1, 2, true}, Case{-2, -3, true}, Case{1, 1, false}, Case{0, 2, false},
                   Case{2, 0, false}, Case{0, 0, false}}) {
        for (int grid = 0; grid < 2; ++grid) {
            TPhysics::Create(800, 600, 0, 0, 1);
            TPhysics::UseShiftedGrid(grid);
            auto a = ActiveMass(100, 100, 5, 0, c.ga);
            auto b = ActiveMass(108, 100, 5, 0, c.gb);
            TPhysics::Update();
            EXPECT_EQ(TColEvent::Seek(a, b) != nullptr, c.contact)
                << c.ga << " vs " << c.gb << " grid " << grid;
        }
    }
}

// Create(800, 600, ...): 8 cells of 100 x 75 until SetGridSize.
TEST_F(CollideTest, CellMappingClampsIntoTheGrid) {
    struct Case { float x, y; int gx, gy; };
    const Case cases[] = {
        {799, 10, 7, 0},  {-50, 10, 0, 0}, {900, 700, 7, 7}, {400, 300, 4, 4},
        {99.9f, 74.9f, 0, 0}, {100, 75, 1, 1}, {-0.5f, -0.5f, 0, 0},
        {NAN, INFINITY, 0, 7}, {-INFINITY, 1e30f, 0, 7},
    };
    for (const Case& c : cases) {
        auto m = TMass::Create(c.x, c.y, 1, 5, 0, 1);
        m->AddToGrid();
        EXPECT_EQ(m->gridx, c.gx) << c.x << "," << c.y;
        EXPECT_EQ(m->gridy, c.gy) << c.x << "," << c.y;
        EXPECT_TRUE(TPhysics::currentWorld->shiftgrid[c.gx][c.gy].Contains(*m));
    }
}

TEST_F(CollideTest, GridSizeIsClampedAndSizedToTheBounds) {
    auto w = TPhysics::currentWorld;
    struct Case { int n, size; };
    for (Case c : {Case{4, 8}, Case{100, 64}, Case{16, 16}}) {
        TPhysics::SetGridSize(c.n);
        EXPECT_EQ(w->gridsize, c.size);
        EXPECT_EQ(w->ratiox, c.size / 800.0f);
        EXPECT_EQ(w->ratioy, c.size / 600.0f);
    }
    TPhysics::SetBounds(-100, -100, 5024, 1636);
    TPhysics::SetGridSize(64);
    EXPECT_EQ(w->ratiox, 64.0f / 5124.0f);
    auto m = TMass::Create(-50, 10, 1, 5, 0, 1);
    m->AddToGrid();
    EXPECT_EQ(m->gridx, 0);  // the grid starts at the world origin, not the bounds
}

TEST_F(CollideTest, ZeroSizedWorldStillFilesEveryMass) {
    TPhysics::Create(0, 0, 0, 0, 1);
    auto a = ActiveMass(0, 0);
    auto b = ActiveMass(5, -5);
    EXPECT_EQ(a->gridx, 0);
    EXPECT_EQ(a->gridy, 0);
    EXPECT_EQ(b->gridx, 7);
    EXPECT_EQ(b->gridy, 0);
}

TEST_F(CollideTest, RefilingMovesAMassToTheEndOfItsCell) {
    auto a = ActiveMass(10, 10);
    auto b = ActiveMass(20, 20);
    auto& cell = TPhysics::currentWorld->shiftgrid[0][0];
    EXPECT_EQ(cell.First(), a.get());
    a->AddToGrid();
    EXPECT_EQ(cell.First(), b.get());
    EXPECT_EQ(cell.Last(), a.get());
    EXPECT_EQ(cell.Count(), 2u);
}

// A hook that puts every pair back where it was before each push, so that
// every test of the pair finds it overlapping.
struct Undo : TObject {
    int massEvents = 0;
};
ObjectPtr PushBack(int, const ObjectPtr& data, const ObjectPtr& ctx) {
    auto& ev = static_cast<TColEvent&>(*data);
    if (ev.id != TColEvent::MASS_MASS) return data;
    ++static_cast<Undo&>(*ctx).massEvents;
    ev.obj1->Position(100, 100);
    ev.GetMass2()->Position(108, 100);
    return data;
}

TEST_F(CollideTest, GridTestsEachPairFromBothSidesWithoutItOnce) {
    for (int grid = 0; grid < 2; ++grid) {
        auto undo = std::make_shared<Undo>();
        Hook(PushBack, undo);
        TPhysics::Create(800, 600, 0, 0, 1);
        TPhysics::UseShiftedGrid(grid);
        TPhysics::SetGridSize(64);
        auto a = ActiveMass(100, 100, 5, 0, 1);
        auto b = ActiveMass(108, 100, 5, 0, 2);
        TPhysics::Update();
        EXPECT_EQ(undo->massEvents, grid ? 2 : 1) << "grid " << grid;
        platform::RemoveHook(TColEvent::colHookId, PushBack, undo);
    }
}

TEST_F(CollideTest, GridMissesOverlapsMoreThanOneCellApart) {
    TPhysics::Create(64, 64, 0, 0, 1);
    TPhysics::SetGridSize(64);  // cells of one unit, narrower than the radii
    auto a = ActiveMass(10.5f, 10.5f, 5, 0, 1);
    auto b = ActiveMass(13.5f, 10.5f, 5, 0, 2);
    TPhysics::UseShiftedGrid(1);
    TPhysics::Update();
    EXPECT_FALSE(TColEvent::Seek(a, b));
    TPhysics::UseShiftedGrid(0);
    TPhysics::Update();
    EXPECT_TRUE(TColEvent::Seek(a, b));
}

// The grid finds exactly the overlapping pairs that testing all pairs finds,
// on scattered pairs that do not reach each other. Every mass has a group of
// its own, which names it across the two runs.
using GroupPair = std::pair<float, float>;

std::set<GroupPair> StepContacts(bool grid, const std::vector<std::pair<float, float>>& at,
                                 std::set<GroupPair>* overlapping) {
    TPhysics::Create(800, 600, 0, 0, 1);
    TPhysics::UseShiftedGrid(grid ? 1 : 0);
    TPhysics::SetGridSize(64);  // cells 12.5 x 9.4, wider than two radii
    std::vector<std::shared_ptr<TMass>> masses;
    for (size_t k = 0; k < at.size(); ++k) {
        masses.push_back(TMass::Create(at[k].first, at[k].second, 1, 3, 0, static_cast<int>(k + 1)));
        masses.back()->AddRef();
    }
    if (overlapping) {
        for (size_t p = 0; p < masses.size(); ++p)
            for (size_t q = p + 1; q < masses.size(); ++q) {
                const float dx = masses[p]->posX - masses[q]->posX;
                const float dy = masses[p]->posY - masses[q]->posY;
                if (std::sqrt(dx * dx + dy * dy) < 6.0f)
                    overlapping->insert({masses[p]->colGroup, masses[q]->colGroup});
            }
    }
    TPhysics::Update();
    std::set<GroupPair> found;
    while (auto ev = TColEvent::Poll()) {
        const float g1 = ev->GetMass1()->colGroup, g2 = ev->GetMass2()->colGroup;
        found.insert({std::min(g1, g2), std::max(g1, g2)});
    }
    return found;
}

TEST_F(CollideTest, GridFindsTheSamePairsAsTestingAllPairs) {
    std::vector<std::pair<float, float>> at;
    uint32_t seed = 12345;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // One pair per 40 x 40 block, overlapping or not, somewhere near its centre.
    for (float bx = 20; bx < 780; bx += 40)
        for (float by = 20; by < 580; by += 40) {
            const float x = bx + rnd(-6, 6), y = by + rnd(-6, 6);
            at.push_back({x, y});
            at.push_back({x + rnd(-7, 7), y + rnd(-7, 7)});
        }
    std::set<GroupPair> overlapping;
    const std::set<GroupPair> allPairs = StepContacts(false, at, &overlapping);
    const std::set<GroupPair> viaGrid = StepContacts(true, at, nullptr);
    EXPECT_GT(overlapping.size(), 50u);
    EXPECT_LT(overlapping.size(), at.size() / 2);
    EXPECT_EQ(allPairs, overlapping);
    EXPECT_EQ(viaGrid, overlapping);
}

// With a hook registered the step cannot rely on its copies of the masses'
// fields and reads the masses themselves; both ways give the same pile.
ObjectPtr Pass(int, const ObjectPtr& data, const ObjectPtr&) { return data; }

std::vector<float> SettlePile(bool watched) {
    if (watched) platform::AddHook(TColEvent::colHookId, Pass);
    scenes::CratePile pile = scenes::MakeCratePileWorld(300, true);
    for (int step = 0; step < 150; ++step) TPhysics::Update();
    if (watched) platform::RemoveHook(TColEvent::colHookId, Pass);
    std::vector<float> out;
    for (const auto& m : pile.masses) {
        out.push_back(m->posX);
        out.push_back(m->posY);
        out.push_back(m->oldPosX);
        out.push_back(m->oldPosY);
    }
    out.push_back(static_cast<float>(TColEvent::eventQueue.Count()));
    return out;
}

TEST_F(CollideTest, ScanningCopiesAndScanningMassesAgree) {
    const std::vector<float> plain = SettlePile(false);
    const std::vector<float> watched = SettlePile(true);
    ASSERT_EQ(plain.size(), watched.size());
    size_t differ = 0;
    for (size_t k = 0; k < plain.size(); ++k) differ += !(plain[k] == watched[k]);
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(plain.back(), 100.0f);  // a pile with plenty of contacts
}

}  // namespace
