// The step's contact log against a plain map of pairs: one record per pair in
// order of first contact, later contacts merged into it, for points with a
// few partners and for points with hundreds (a dense heap), whose partners
// the log finds through a table of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "physics/step/contact_log.h"

namespace {

using kinetra::ContactLog;

// What the log should hold: records in order of first contact, found by the
// pair (unordered for two points, as the log lists a pair with both).
class PlainLog {
public:
    explicit PlainLog(bool replace) : replace_(replace) {}
    void Contact(int32_t a, int32_t b, float x, float y, float force) {
        const std::pair<int32_t, int32_t> key = b >= 0 ? std::pair(std::min(a, b), std::max(a, b)) : std::pair(a, b);
        const auto [it, fresh] = index_.try_emplace(key, records_.size());
        if (fresh) {
            records_.push_back({a, b, x, y, force});
            return;
        }
        ContactLog::Record& r = records_[it->second];
        r.x = x;
        r.y = y;
        r.force = replace_ ? force : r.force + force;
    }
    const std::vector<ContactLog::Record>& Records() const { return records_; }

private:
    bool replace_;
    std::map<std::pair<int32_t, int32_t>, size_t> index_;
    std::vector<ContactLog::Record> records_;
};

void ExpectSame(std::span<const ContactLog::Record> got, const std::vector<ContactLog::Record>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_EQ(got[k].a, want[k].a);
        EXPECT_EQ(got[k].b, want[k].b);
        EXPECT_EQ(got[k].x, want[k].x);
        EXPECT_EQ(got[k].y, want[k].y);
        EXPECT_EQ(got[k].force, want[k].force);
    }
}

// Random contacts among `points` points, some of which (the first `heavy`)
// meet nearly every other point, over several rounds as the solver's
// iterations meet the same pairs again; with the bounds and two objects that
// are no point (below BOUNDS).
TEST(ContactLogTest, EveryPairHasOneRecordHoweverManyPartnersItsPointsHave) {
    struct Case {
        int32_t points, heavy;
        bool replace;
    };
    for (Case c : {Case{12, 0, false}, Case{40, 3, false}, Case{300, 300, true}, Case{600, 20, false}}) {
        SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.heavy) + " heavy");
        std::mt19937 rng(static_cast<uint32_t>(c.points));
        ContactLog log;
        PlainLog plain(c.replace);
        std::vector<ContactLog::Record> bounds;
        log.Reset(c.points, c.replace);
        std::uniform_int_distribution<int32_t> point(0, c.points - 1);
        std::uniform_real_distribution<float> value(-100, 100);
        for (int round = 0; round < 4; ++round) {
            for (int k = 0; k < 8 * c.points; ++k) {
                const int32_t a = c.heavy > 0 && k % 2 ? point(rng) % c.heavy : point(rng);
                const int kind = static_cast<int>(rng() % 16);
                const int32_t b = kind == 0 ? ContactLog::BOUNDS - 1 - static_cast<int32_t>(rng() % 2)
                                            : kind == 1 ? a : point(rng);
                const float x = value(rng), y = value(rng), force = value(rng);
                log.Pair(a, b, x, y, force);
                plain.Contact(a, b, x, y, force);
            }
        }
        ExpectSame(log.Records(), plain.Records());
        EXPECT_FALSE(log.Failed(0));
    }
}

// A log used again for another step forgets every pair, tables included.
TEST(ContactLogTest, ResetForgetsThePairsOfTheStepBefore) {
    ContactLog log;
    for (int step = 0; step < 3; ++step) {
        log.Reset(50, false);
        PlainLog plain(false);
        for (int32_t b = 1; b < 50; ++b) {
            log.Pair(0, b, 1, 2, static_cast<float>(step));
            plain.Contact(0, b, 1, 2, static_cast<float>(step));
        }
        log.Bounds(3, 5, 6, 1);
        ExpectSame(log.Records().first(49), plain.Records());
        EXPECT_EQ(log.Records().size(), 50u);
    }
}

// Split, each side's tables come from a share fixed in advance: a side whose
// heavy point outgrows it fails instead of writing past it, and the other
// side is unharmed.
TEST(ContactLogTest, ASplitSideWhoseShareRunsOutFails) {
    ContactLog log;
    log.Reset(2000, false);
    log.Split(2, 100000, 1);
    log.BeginIteration();
    for (int32_t b = 1; b < 1000; ++b) log.Pair(0, b, 0, 0, 1, 0);
    EXPECT_TRUE(log.Failed(0));
    log.Pair(1500, 1501, 0, 0, 1, 1);
    EXPECT_FALSE(log.Failed(1));
}

}  // namespace
