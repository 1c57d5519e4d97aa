#include <gtest/gtest.h>

#include "platform/hooks.h"
#include "platform/mathx.h"

using namespace platform;

namespace {

struct Trace : TObject {
    std::string calls;
};

ObjectPtr Record(int, const ObjectPtr& data, const ObjectPtr& context) {
    if (!data) return data;  // dropped by an earlier callback
    auto* trace = static_cast<Trace*>(data.get());
    trace->calls += static_cast<Trace*>(context.get())->calls;
    return data;
}

ObjectPtr Drop(int, const ObjectPtr&, const ObjectPtr&) { return nullptr; }

ObjectPtr Named(const char* name) {
    auto t = std::make_shared<Trace>();
    t->calls = name;
    return t;
}

}  // namespace

TEST(HookChain, RunsByDescendingPriorityThenRegistrationOrder) {
    int id = AllocHookId();
    EXPECT_NE(AllocHookId(), id);
    ObjectPtr a = Named("a"), b = Named("b"), c = Named("c"), d = Named("d");
    AddHook(id, Record, a, 0);
    AddHook(id, Record, b, 5);
    AddHook(id, Record, c, 0);
    AddHook(id, Record, d, 5);
    auto data = std::make_shared<Trace>();
    EXPECT_EQ(RunHooks(id, data), data);
    EXPECT_EQ(data->calls, "bdac");

    RemoveHook(id, Record, b);
    data->calls.clear();
    RunHooks(id, data);
    EXPECT_EQ(data->calls, "dac");

    AddHook(id, Drop, nullptr, 1);  // between the priorities: d runs, then it drops
    EXPECT_EQ(RunHooks(id, data), nullptr);
}

TEST(HookChain, EmptyOrUnknownChainsHandTheDataBack) {
    auto data = std::make_shared<Trace>();
    int id = AllocHookId();
    EXPECT_FALSE(HasHooks(id));
    EXPECT_EQ(RunHooks(id, data), data);
    EXPECT_EQ(RunHooks(-5, data), data);
    AddHook(-5, Record, data);  // ignored
    EXPECT_FALSE(HasHooks(-5));
}

TEST(DegreeMath, TrigonometryTakesAndGivesDegrees) {
    EXPECT_NEAR(Sin(90), 1.0, 1e-12);
    EXPECT_NEAR(Cos(180), -1.0, 1e-12);
    EXPECT_NEAR(ATan2(1, 1), 45.0, 1e-12);
    EXPECT_EQ(ATan2(0, -1), 180.0);
    EXPECT_EQ(ATan2(0, 0), 0.0);
    EXPECT_EQ(ATan2(-0.0, -0.0), 0.0);
    EXPECT_EQ(ATan2(-0.0, -1), 180.0);  // the range is (-180, 180]
}

TEST(DegreeMath, RandomStaysInItsRangeAndRepeatsForASeed) {
    SeedRnd(7);
    double first = Rnd(-30, 30);
    for (int i = 0; i < 10000; ++i) {
        double r = Rnd(-30, 30);
        ASSERT_GE(r, -30.0);
        ASSERT_LT(r, 30.0);
    }
    SeedRnd(7);
    EXPECT_EQ(Rnd(-30, 30), first);
}
