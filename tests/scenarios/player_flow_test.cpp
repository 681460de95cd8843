// A player's way through every screen, driven through the launcher with a recorded-style
// input script, checked on the snapshots it writes every 10 frames.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "Cli.h"
#include "Launcher.h"
#include "TempDir.h"

namespace {

using nlohmann::json;

TEST(PlayerFlow, MenuLevelSelectionLevelPauseBackToMenuShopBuysALifeAndBack) {
    test::TempDir dir;
    desktop::Options o;
    o.headless = true;
    o.frames = 900;
    o.seed = 3;
    o.dataDir = dir.file("data");
    o.resources = {MIRELOCK_TEST_DIR "/game/fixtures"};
    o.inputFile = MIRELOCK_TEST_DIR "/scenarios/flows/menu_level_shop.txt";
    o.dumpFile = dir.file("dump.jsonl");
    o.dumpEvery = 10;
    // A returning player with 250 stars and 3 lives.
    o.settings = {{"isFirstLaunch", "true"}, {"sound", "true"}, {"music", "true"},
                  {"NewStarCount", "250"},   {"Life", "3"},     {"level", "1"}, {"PlayerType", "1"}};
    ASSERT_EQ(desktop::runGame(o), 0);

    std::ifstream in(dir.file("dump.jsonl"));
    std::vector<std::string> scenes; // each scene once, in the order they were running
    bool pausedInLevel = false;
    json last;
    for (std::string line; std::getline(in, line);) {
        last = json::parse(line);
        const std::string scene = last["scene"];
        if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
        if (scene == "GameScene" && last["game"].is_object() && last["game"]["paused"] == true) pausedInLevel = true;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"MenuScene", "LevelSceneOne", "GameScene", "LevelSceneOne",
                                                "MenuScene", "Shop", "MenuScene"}));
    EXPECT_TRUE(pausedInLevel) << "the pause screen was up before leaving the level";
    EXPECT_EQ(last["settings"]["Life"], 4);
    EXPECT_EQ(last["settings"]["NewStarCount"], 50);
    EXPECT_EQ(last["settings"]["CurrentLevel"], 1);
    EXPECT_EQ(last["settings"]["THEME_SELECTION"], 1);
}

} // namespace
