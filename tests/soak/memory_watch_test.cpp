// The soak's memory judge: samples during the warm-up set the baseline,
// later ones may not pass it by more than the slack.

#include <gtest/gtest.h>

#include <vector>

#include "tools/soak/memory_watch.h"

TEST(MemoryWatch, FlagsTheFirstSampleThatGrowsPastTheBaseline) {
    struct Case {
        const char* what;
        std::vector<size_t> samples;
        int flagged;  // 1-based sample that fails; 0 for none
    } cases[] = {
        {"flat", {1000, 1000, 1000, 1000, 1000}, 0},
        {"up and down within the slack", {1000, 1000, 1000, 1100, 1050, 1100}, 0},
        {"warm-up growth sets the baseline", {100, 900, 1000, 1100, 1100}, 0},
        {"steady leak", {1000, 1000, 1000, 1060, 1120, 1180}, 5},
        {"one jump", {1000, 1000, 1000, 1000, 1101}, 5},
        {"exactly the slack", {1000, 1000, 1000, 1100}, 0},
    };
    for (const Case& c : cases) {
        soak::MemoryWatch watch(3, 100);
        int flagged = 0;
        for (size_t k = 0; k < c.samples.size() && !flagged; ++k)
            if (!watch.Sample(c.samples[k]).empty()) flagged = static_cast<int>(k) + 1;
        EXPECT_EQ(flagged, c.flagged) << c.what;
    }
}

TEST(MemoryWatch, IsWarmedUpOnlyPastTheWarmUpSamples) {
    soak::MemoryWatch watch(3, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(watch.WarmedUp());
        watch.Sample(10);
    }
    EXPECT_FALSE(watch.WarmedUp());
    watch.Sample(10);
    EXPECT_TRUE(watch.WarmedUp());
    EXPECT_EQ(watch.Baseline(), 10u);
}
