// The stored routes (Resources/replays/levelN.txt, written by levelcheck) played through
// the launcher headless, as `mirelock3 --level N --input FILE` plays them: each finishes
// its level, on different seeds and on stores of different returning players, so a change
// to the physics, the runner or a level that breaks a level fails here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Launcher.h"
#include "TempDir.h"
#include "storage/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kResources = MIRELOCK_RESOURCE_DIR;

std::string levelFile(int level) { return "LevelData" + std::to_string(level) + ".xml"; }
fs::path replayFile(int level) { return kResources / "replays" / ("level" + std::to_string(level) + ".txt"); }

std::vector<int> levelsWithFiles() {
    std::vector<int> out;
    for (int level = 1; level <= 24; ++level)
        if (fs::exists(kResources / levelFile(level))) out.push_back(level);
    return out;
}

struct Player {
    const char* name;
    unsigned seed;
    std::vector<std::pair<std::string, std::string>> settings;
};

// Returning players: the first-launch defaults in place, then what they have done since.
const Player kPlayers[] = {
    {"first character, defaults", 3, {{"isFirstLaunch", "true"}}},
    {"second character, lives and stars to spare", 77,
     {{"isFirstLaunch", "true"}, {"PlayerType", "2"}, {"Life", "9"}, {"Star", "640"}, {"MagnetUpgrade", "3"}}},
};

// Plays the replay of `level` until a second after "CurrentLevel" moved on (or ten
// minutes of play) and returns the snapshot at the end.
json replay(const test::TempDir& dir, int level, const Player& player) {
    desktop::Options o;
    o.headless = true;
    o.level = level;
    o.seed = player.seed;
    o.settings = player.settings;
    // ...who has got as far as this level: finishing it opens the next one.
    o.settings.emplace_back("level", std::to_string(level));
    o.dataDir = dir.file("data");
    o.inputFile = replayFile(level).string();
    o.dumpFile = dir.file("end.json");
    o.frames = 60L * 60 * 10;
    long completedAt = -1;
    desktop::RunHooks hooks;
    hooks.beforeFrame = [&](long frame, std::vector<desktop::ScriptEvent>&) {
        auto* store = eng::UserDefault::getInstance();
        if (completedAt < 0 && store && store->getIntegerForKey("CurrentLevel") != level) completedAt = frame;
        return completedAt < 0 || frame < completedAt + 60;
    };
    EXPECT_EQ(desktop::runGame(o, &hooks), 0);
    std::ifstream in(o.dumpFile);
    return json::parse(in, nullptr, false);
}

bool shows(const json& snap, const std::string& image) {
    for (const auto& n : snap["nodes"])
        if (n["image"] == image && n["visible"].get<bool>()) return true;
    return false;
}

class StoredReplay : public testing::TestWithParam<int> {};

TEST_P(StoredReplay, FinishesItsLevelForEveryReturningPlayer) {
    const int level = GetParam();
    ASSERT_TRUE(fs::exists(replayFile(level))) << levelFile(level) << " has no route in Resources/replays; write one with "
                                                << "levelcheck " << level << " --script " << replayFile(level).string();
    for (const Player& player : kPlayers) {
        SCOPED_TRACE(player.name);
        test::TempDir dir;
        const json end = replay(dir, level, player);
        ASSERT_TRUE(end.is_object());
        EXPECT_TRUE(shows(end, level == 24 ? "GameComplete.png" : "levelcomplete.png")) << "the level-complete popup";
        EXPECT_FALSE(shows(end, "levelfailed.png"));
        EXPECT_EQ(end["settings"]["CurrentLevel"], level + 1);
        EXPECT_GE(end["settings"]["level"].get<int>(), level + 1) << "the next level is open";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, StoredReplay, testing::ValuesIn(levelsWithFiles()),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

} // namespace
