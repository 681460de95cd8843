// The routes stored for a start at 10 m/s (Resources/replays/speed10/levelN.txt, written
// by `levelcheck --all --speed 10 --replays ...`), played through the launcher headless
// with the runner started as a booster leaves him: each finishes its level. The endless
// run goes on at 10 m/s after its first booster, so every level is a stage he may meet
// at that speed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameProbe.h"
#include "Launcher.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoutes = fs::path(MIRELOCK_RESOURCE_DIR) / "replays" / "speed10";

std::vector<int> levelsWithRoutes() {
    std::vector<int> out;
    for (int level = 1; level <= 24; ++level)
        if (fs::exists(kRoutes / ("level" + std::to_string(level) + ".txt"))) out.push_back(level);
    return out;
}

class StoredRouteAtTen : public testing::TestWithParam<int> {};

TEST_P(StoredRouteAtTen, FinishesItsLevel) {
    const int level = GetParam();
    test::TempDir dir;
    desktop::Options o;
    o.headless = true;
    o.level = level;
    o.seed = 5;
    o.settings = {{"isFirstLaunch", "true"}, {"level", std::to_string(level)}};
    o.dataDir = dir.file("data");
    o.inputFile = (kRoutes / ("level" + std::to_string(level) + ".txt")).string();
    o.frames = 60L * 60 * 10;
    levelcheck::Outcome outcome;
    desktop::RunHooks hooks = levelcheck::watchOutcome(levelcheck::Goal{false, level, 0}, outcome);
    levelcheck::startAtSpeed(hooks, levelcheck::kAfterBoosterSpeed);
    ASSERT_EQ(desktop::runGame(o, &hooks), 0);
    EXPECT_EQ(outcome, levelcheck::Outcome::Finished) << "level " << level << ": " << levelcheck::outcomeName(outcome);
}

// The start the checker and the test above give the runner: as a booster leaves him
// (10 m/s, the program's booster count back at 1, no booster running), or untouched.
TEST(StartAtSpeed, LeavesTheRunnerAsABoosterDoes) {
    for (const float speed : {levelcheck::kStartSpeed, levelcheck::kAfterBoosterSpeed}) {
        SCOPED_TRACE(speed);
        test::TempDir dir;
        desktop::Options o;
        o.headless = true;
        o.level = 2;
        o.settings = {{"isFirstLaunch", "true"}};
        o.dataDir = dir.file("data");
        o.dumpFile = dir.file("end.json");
        o.frames = 90;
        desktop::RunHooks hooks;
        levelcheck::startAtSpeed(hooks, speed);
        ASSERT_EQ(desktop::runGame(o, &hooks), 0);
        std::ifstream in(o.dumpFile);
        const auto end = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(end.is_object());
        const auto& runner = end["game"]["runner"];
        EXPECT_FLOAT_EQ(runner["runSpeed"].get<float>(), speed);
        EXPECT_EQ(runner["boosterFrame"], 1);
        EXPECT_FALSE(runner["booster"].get<bool>());
        EXPECT_NEAR(runner["vx"].get<float>(), speed, 0.01f) << "he runs at it on the floor";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, StoredRouteAtTen, testing::ValuesIn(levelsWithRoutes()),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoredRouteAtTen);

} // namespace
