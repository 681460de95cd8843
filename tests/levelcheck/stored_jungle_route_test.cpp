// The endless run's stored route (Resources/replays/jungle-seedS.txt, written by
// `levelcheck --jungle --seed S --stages 5 --script ...`) played through the launcher:
// five chained stages of the real levels run through without an attempt failing. The
// endless run draws from all 24 levels, so until they all exist there is nothing to
// store and the test says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameProbe.h"
#include "Launcher.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace levelcheck;

constexpr int kStages = 5;

TEST(StoredJungleRoute, RunsThroughFiveStages) {
    const fs::path resources = MIRELOCK_RESOURCE_DIR;
    for (int level = 1; level <= 24; ++level)
        if (!fs::exists(resources / ("LevelData" + std::to_string(level) + ".xml")))
            GTEST_SKIP() << "LevelData" << level << ".xml does not exist yet: the endless run needs all 24 levels";
    fs::path route;
    for (const auto& entry : fs::directory_iterator(resources / "replays"))
        if (entry.path().filename().string().rfind("jungle-seed", 0) == 0) route = entry.path();
    ASSERT_FALSE(route.empty()) << "no stored jungle route; write one with levelcheck --jungle --seed S --stages 5 "
                                   "--script Resources/replays/jungle-seedS.txt";
    const unsigned seed = unsigned(std::atol(route.stem().string().substr(11).c_str()));

    test::TempDir dir;
    desktop::Options o;
    o.headless = true;
    o.jungle = true;
    o.seed = seed;
    o.settings = {{"isFirstLaunch", "true"}};
    o.dataDir = dir.file("data");
    o.inputFile = route.string();
    o.frames = 60L * 60 * 20;
    Outcome outcome;
    const desktop::RunHooks hooks = watchOutcome(Goal{true, 0, kStages}, outcome);
    ASSERT_EQ(desktop::runGame(o, &hooks), 0);
    EXPECT_EQ(outcome, Outcome::Finished) << route.filename() << " with seed " << seed << ": " << outcomeName(outcome);
}

} // namespace
