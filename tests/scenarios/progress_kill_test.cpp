// What a kill leaves of the progress, at every single write SQLite makes while the game
// runs: a first launch, and a city level played to its end on its stored route. Each
// state a kill could leave (test::SnapshotAtEveryWrite) is then opened as the next
// launch would open it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Launcher.h"
#include "TempDir.h"
#include "WriteFaults.h"
#include "base/Log.h"
#include "storage/SettingsStore.h"

namespace {

desktop::Options launch(const std::string& dataDir, long frames) {
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dataDir;
    o.seed = 3;
    return o;
}

TEST(ProgressUnderKills, AKillAtAnyWriteOfAFirstLaunchLeavesANewPlayerTheirStart) {
    test::TempDir dir;
    int kills = 0;
    {
        test::SnapshotAtEveryWrite snapshots(dir.file("data"), dir.file("kills"));
        ASSERT_EQ(desktop::runGame(launch(dir.file("data"), 3)), 0);
        kills = snapshots.count();
    }
    ASSERT_GT(kills, 2);
    for (int n = 1; n <= kills; ++n) {
        SCOPED_TRACE("killed before write " + std::to_string(n));
        const std::string folder = dir.file("kills/" + std::to_string(n));
        ASSERT_EQ(desktop::runGame(launch(folder, 3)), 0); // the next launch
        auto store = eng::SettingsStore::open(folder);
        // What the level selection, the HUD and the pause screen then show.
        EXPECT_EQ(store->getIntegerForKey("level"), 1) << "level 1 open";
        EXPECT_EQ(store->getIntegerForKey("Life"), 3);
        EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 3);
    }
}

TEST(ProgressUnderKills, AKillAtAnyWriteOfALevelKeepsTheStarsAndTheNextLevelTogether) {
    test::TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(desktop::runGame(launch(data, 3)), 0); // a player who has launched once
    int kills = 0;
    {
        test::SnapshotAtEveryWrite snapshots(data, dir.file("kills"));
        desktop::Options o = launch(data, 60L * 60 * 5);
        o.level = 1;
        o.inputFile = MIRELOCK_RESOURCE_DIR "/replays/level1.txt";
        long completedAt = -1;
        desktop::RunHooks hooks;
        hooks.beforeFrame = [&](long frame, std::vector<desktop::ScriptEvent>&) {
            auto* store = eng::UserDefault::getInstance();
            if (completedAt < 0 && store && store->getIntegerForKey("CurrentLevel") == 2) completedAt = frame;
            return completedAt < 0 || frame < completedAt + 60; // on to the level-complete popup
        };
        ASSERT_EQ(desktop::runGame(o, &hooks), 0);
        ASSERT_GE(completedAt, 0) << "the route finishes level 1";
        kills = snapshots.count();
    }
    auto end = eng::SettingsStore::open(data);
    ASSERT_GT(end->getIntegerForKey("NewStarCount"), 0) << "the route picks up stars";
    ASSERT_EQ(end->getIntegerForKey("level"), 2);
    end.reset();
    ASSERT_GT(kills, 10);
    for (int n = 1; n <= kills; ++n) {
        SCOPED_TRACE("killed before write " + std::to_string(n));
        eng::LogCapture log;
        auto store = eng::SettingsStore::open(dir.file("kills/" + std::to_string(n)));
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        // Every star adds one to the wallet and one to the level's count (this player
        // started with neither), and each 100 of the level's count become a life at its
        // end: the two never stand apart by anything but whole hundreds.
        const int wallet = store->getIntegerForKey("NewStarCount"), level = store->getIntegerForKey("Star");
        EXPECT_GE(wallet, level);
        EXPECT_EQ((wallet - level) % 100, 0) << wallet << " in the wallet, " << level << " in the level";
        EXPECT_GE(store->getIntegerForKey("level"), store->getIntegerForKey("CurrentLevel")) << "the next level is open";
    }
}

} // namespace
