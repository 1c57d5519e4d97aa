#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// What a callback does to the chain while it runs: its context names the
// chain and the hooks it takes out or puts in.
struct Editor : TObject {
    int id = -1;
    std::string mark;  // added to the trace when it runs
    bool removeSelf = false;
    std::vector<std::pair<HookFunction, ObjectPtr>> remove, add;
};

ObjectPtr Edit(int, const ObjectPtr& data, const ObjectPtr& context) {
    auto* editor = static_cast<Editor*>(context.get());
    static_cast<Trace*>(data.get())->calls += editor->mark;
    // Copies: removing a hook may end the last other reference to the editor.
    const auto remove = editor->remove;
    const auto add = editor->add;
    const int id = editor->id;
    if (editor->removeSelf) RemoveHook(id, Edit, context);
    for (const auto& [fn, ctx] : remove) RemoveHook(id, fn, ctx);
    for (const auto& [fn, ctx] : add) AddHook(id, fn, ctx);
    return data;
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

// A run goes through the chain as it was when the run began; what its
// callbacks remove or add counts from the next run on.
TEST(HookChain, CallbacksThatEditTheChainChangeOnlyLaterRuns) {
    struct Case {
        const char* what;
        bool removeSelf, removeLater, addOne;
        const char* firstRun;
        const char* secondRun;
    };
    const Case cases[] = {
        {"removes itself", true, false, false, "EL", "L"},
        {"removes a later hook", false, true, false, "EL", "E"},
        {"removes itself and a later hook", true, true, false, "EL", ""},
        {"adds a hook", false, false, true, "EL", "ELn"},
        {"removes itself and adds a hook", true, false, true, "EL", "Ln"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = AllocHookId();
        auto editor = std::make_shared<Editor>();
        editor->id = id;
        editor->mark = "E";
        ObjectPtr later = Named("L"), added = Named("n");
        editor->removeSelf = c.removeSelf;
        if (c.removeLater) editor->remove.push_back({Record, later});
        if (c.addOne) editor->add.push_back({Record, added});
        AddHook(id, Edit, editor, 1);
        AddHook(id, Record, later, 0);
        std::weak_ptr<Editor> watch = editor;
        editor.reset();  // from here on only the chain holds the editor

        auto data = std::make_shared<Trace>();
        RunHooks(id, data);
        EXPECT_EQ(data->calls, c.firstRun);
        data->calls.clear();
        RunHooks(id, data);
        EXPECT_EQ(data->calls, c.secondRun);
        EXPECT_EQ(watch.expired(), c.removeSelf);  // a removed hook lets its context go
    }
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
