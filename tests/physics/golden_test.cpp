// Golden trajectories: a small heap of crates stepped 300 times, with the grid
// on and off, against numbers stored from a reviewed run. Any change to the
// arithmetic or the order of the step shows up here.

#include <cmath>
#include <cstdio>
#include <string>

#include "physics_test.h"

namespace {

struct Heap {
    std::vector<std::shared_ptr<TBody>> crates;
    std::vector<std::shared_ptr<TMass>> corners;  // the first corner of each crate
};

// Nine crates in three staggered rows, some turned, in a narrow box, with a
// pinned mass in the middle for them to fall around.
Heap BuildHeap(bool grid) {
    TPhysics::Create(160, 240, 0.1f, 0, 4);
    if (grid) {
        TPhysics::UseShiftedGrid(1);
        TPhysics::SetGridSize(16);
    }
    Heap heap;
    auto post = TMass::Create(80, 200, 1, 6, 0.5f, 1);
    post->Freeze();
    post->AddRef();
    heap.corners.push_back(post);
    for (int k = 0; k < 9; ++k) {
        const int row = k / 3, col = k % 3;
        const float cx = 35.0f + 45.0f * col + (row % 2 ? 12.0f : 0.0f);
        const float cy = 150.0f - 32.0f * row;
        const float turn = 15.0f * static_cast<float>(k % 4);  // degrees
        const float c = std::cos(turn * 3.14159265f / 180), s = std::sin(turn * 3.14159265f / 180);
        std::shared_ptr<TMass> m[4];
        const float ox[4] = {-8, 8, 8, -8}, oy[4] = {-8, -8, 8, 8};
        for (int q = 0; q < 4; ++q) {
            m[q] = TMass::Create(cx + ox[q] * c - oy[q] * s, cy + ox[q] * s + oy[q] * c, 1.0f + 0.5f * q, 4,
                                 0.3f + 0.1f * q, q == 0 ? -1 : static_cast<int>(m[0]->colGroup));
        }
        m[0]->SetVelocity(0.5f * (col - 1), 0);
        auto body = std::make_shared<TBody>();
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) TConstraint::Create(m[a], m[b], -1, a == 0 ? 0.8f : 1.0f)->Assign(body);
        heap.crates.push_back(body);
        heap.corners.push_back(m[0]);
    }
    return heap;
}

struct Golden {
    bool grid;
    float x[10], y[10];
    float sumX, sumY;
    float force;  // of every queued event, summed
    size_t events;
};

// A float as a C++ literal that reads back to the same value.
std::string Literal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    std::string s = buf;
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s + "f";
}

const Golden GOLDEN[] = {
#include "golden_values.inc"
};

// A callback that only looks: with it registered the step takes the path
// that allows outside code during a pass, which must not change a thing.
ObjectPtr Look(int, const ObjectPtr& data, const ObjectPtr&) { return data; }

// Steps the heap and reads what the table holds.
Golden StepHeap(bool grid) {
    Heap heap = BuildHeap(grid);
    for (int step = 0; step < 300; ++step) TPhysics::Update();
    Golden got{};
    got.grid = grid;
    for (size_t k = 0; k < heap.corners.size(); ++k) {
        got.x[k] = heap.corners[k]->posX;
        got.y[k] = heap.corners[k]->posY;
    }
    for (TMass& m : *TPhysics::massList) {
        got.sumX += m.posX;
        got.sumY += m.posY;
    }
    for (const auto& ev : TColEvent::eventQueue) got.force += ev->force;
    got.events = TColEvent::eventQueue.Count();
    TPhysics::Free();
    TColEvent::Flush();
    return got;
}

TEST(GoldenTest, HeapTrajectories) {
    KinetraInit();
    TMass::nextColGroup = -2;
    for (const Golden& g : GOLDEN) {
        for (bool watched : {false, true}) {
            if (watched) platform::AddHook(TColEvent::colHookId, Look);
            const Golden got = StepHeap(g.grid);
            if (watched) platform::RemoveHook(TColEvent::colHookId, Look);

            std::string row = std::string("{") + (g.grid ? "true" : "false") + ", {";
            for (float v : got.x) row += Literal(v) + ", ";
            row += "}, {";
            for (float v : got.y) row += Literal(v) + ", ";
            row += "}, " + Literal(got.sumX) + ", " + Literal(got.sumY) + ", " + Literal(got.force) +
                   ", " + std::to_string(got.events) + "},";
            SCOPED_TRACE(row);  // the whole row, to store after a reviewed change
            SCOPED_TRACE(watched ? "with a hook" : "without hooks");

            for (int k = 0; k < 10; ++k) {
                EXPECT_EQ(got.x[k], g.x[k]) << "corner " << k;
                EXPECT_EQ(got.y[k], g.y[k]) << "corner " << k;
            }
            EXPECT_EQ(got.sumX, g.sumX);
            EXPECT_EQ(got.sumY, g.sumY);
            EXPECT_EQ(got.force, g.force);
            EXPECT_EQ(got.events, g.events);
        }
    }
}

}  // namespace
