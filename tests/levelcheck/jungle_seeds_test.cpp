// The endless run through ten chained stages for a handful of seeds besides the stored
// route's: the checker finds a route for each, from the run's own start (8 m/s, 10 after
// the first booster) and from a start at 10 m/s, and no press on it may start in fewer
// than six neighbouring frames (a rope grab, a bar, a spring landing at 10 m/s). More
// seeds where there are more cores: each check is one core's work for a minute or two.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "LevelCheck.h"

namespace {

using namespace levelcheck;

constexpr int kStages = 10;
constexpr long kWideEnough = 6; // frames a press may start in, at the least

struct Run {
    unsigned seed;
    float speed;
};

std::vector<Run> runsToCheck() {
    // Not the stored route's seed (1): stage orders a player meets without it (between
    // them 22 of the 24 levels, most of them met both from 8 and from 10 m/s).
    const std::vector<Run> runs = {{2, kStartSpeed}, {15, kAfterBoosterSpeed}, {3, kStartSpeed},
                                   {8, kAfterBoosterSpeed}, {5, kStartSpeed}};
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t n = cores >= 12 ? runs.size() : cores >= 4 ? 3 : 2;
    return {runs.begin(), runs.begin() + long(n)};
}

class JungleSeed : public testing::TestWithParam<Run> {};

TEST_P(JungleSeed, FindsAWideRouteThroughTenStages) {
    CheckOptions o;
    o.speed = GetParam().speed;
    // Enough to tell a window of six frames from a narrower one, and quicker than the
    // command line's thirty frames either way.
    o.limits.marginCap = kWideEnough;
    const CheckResult r = checkJungle(GetParam().seed, kStages, o);
    ASSERT_TRUE(r.finished()) << describe(r, false);
    ASSERT_EQ(r.stages.size(), size_t(kStages)) << describe(r, false);
    for (size_t i = 1; i < r.stages.size(); ++i) EXPECT_GT(r.stages[i].start, r.stages[i - 1].start);
    ASSERT_EQ(r.margins.size(), r.search.route.size());
    for (size_t i = 0; i < r.margins.size(); ++i)
        EXPECT_GE(r.margins[i].window(), kWideEnough)
            << "press " << i << " at frame " << r.search.route[i].down << "\n"
            << describe(r, false);
}

INSTANTIATE_TEST_SUITE_P(Seeds, JungleSeed, testing::ValuesIn(runsToCheck()),
                         [](const testing::TestParamInfo<Run>& info) {
                             return "Seed" + std::to_string(info.param.seed) + "At" +
                                    std::to_string(int(info.param.speed));
                         });

} // namespace
