// The endless run through ten chained stages for a handful of seeds besides the stored
// route's: the checker finds a route for each, from the run's own start (8 m/s, 10 after
// the first booster) and from a start at 10 m/s. More seeds where there are more cores:
// each search is one core's work for a minute or two.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "LevelCheck.h"

namespace {

using namespace levelcheck;

constexpr int kStages = 10;

struct Run {
    unsigned seed;
    float speed;
};

std::vector<Run> runsToCheck() {
    // Not the stored route's seed (1): stage orders a player meets without it.
    const std::vector<Run> runs = {{2, kStartSpeed}, {4, kAfterBoosterSpeed}, {3, kStartSpeed},
                                   {6, kAfterBoosterSpeed}, {7, kStartSpeed}, {5, kAfterBoosterSpeed}};
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t n = cores >= 12 ? runs.size() : cores >= 4 ? 3 : 2;
    return {runs.begin(), runs.begin() + long(n)};
}

class JungleSeed : public testing::TestWithParam<Run> {};

TEST_P(JungleSeed, FindsARouteThroughTenStages) {
    CheckOptions o;
    o.speed = GetParam().speed;
    o.margins = false;
    const CheckResult r = checkJungle(GetParam().seed, kStages, o);
    ASSERT_TRUE(r.finished()) << describe(r, false);
    ASSERT_EQ(r.stages.size(), size_t(kStages)) << describe(r, false);
    for (size_t i = 1; i < r.stages.size(); ++i) EXPECT_GT(r.stages[i].start, r.stages[i - 1].start);
}

INSTANTIATE_TEST_SUITE_P(Seeds, JungleSeed, testing::ValuesIn(runsToCheck()),
                         [](const testing::TestParamInfo<Run>& info) {
                             return "Seed" + std::to_string(info.param.seed) + "At" +
                                    std::to_string(int(info.param.speed));
                         });

} // namespace
