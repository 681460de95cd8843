// A scripted headless run through the game's own level 1, end to end through the
// launcher: the runner takes the stars and the heart (the store and the HUD agree), passes
// both checkpoint flags, runs into the spikes and fails; the player continues, the attempt
// starts at the last flag without the heart taken before, and this time he jumps the
// spikes, the roller and the crate, bounces off the spring and reaches the finish flag:
// the camera stops and the level is complete.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedRun.h"

namespace {

using nlohmann::json;

// Frames tuned to level 1 (he runs 4.27 grid units a frame): the runner-forms walk-through
// to the second flag, no jump at the spikes; then, after the popup, continue, and the
// jumps of the second attempt.
constexpr const char* kScript = R"(# LevelData1: fail at the spikes, continue, finish
247 down 1 200 200   # jump the gap at 900
248 up 1 200 200
305 down 1 200 200   # onto the block at 1200
306 up 1 200 200
423 down 2 800 200   # roll under the platform at 1700
530 up 2 800 200
582 down 1 200 200   # into the high rope at 2300
583 up 1 200 200
1120 down 1 580 422  # the level-failed popup's continue button
1121 up 1 580 422
1273 down 1 200 200  # over the spikes at 4300
1274 up 1 200 200
1349 down 1 200 200  # onto the spring at 4700
1350 up 1 200 200
1549 down 1 200 200  # over the roller
1550 up 1 200 200
1695 down 1 200 200  # over the fallen crate at 6100
1696 up 1 200 200
)";

std::vector<json> run(const test::TempDir& dir) {
    desktop::Options o = test::scriptedLevelRun(dir, kScript, 2000);
    o.settings = {{"sound", "true"}};
    return test::runAndReadSnapshots(o);
}

bool shows(const json& snap, const std::string& image) {
    for (const auto& n : snap["nodes"])
        if (n["image"] == image && n["visible"].get<bool>()) return true;
    return false;
}

// The HUD's counters, top to bottom: lives, then the star wallet.
std::vector<std::string> hudCounters(const json& snap) {
    std::vector<std::pair<double, std::string>> labels;
    for (const auto& n : snap["nodes"])
        if (n["path"] == "GameScene/HudLayer/Label" && n["text"].is_string() && n["visible"].get<bool>())
            labels.emplace_back(-n["y"].get<double>(), n["text"].get<std::string>());
    std::sort(labels.begin(), labels.end());
    std::vector<std::string> out;
    for (const auto& l : labels) out.push_back(l.second);
    return out;
}

int setting(const json& snap, const char* key) { return snap["settings"].value(key, 0); }

TEST(LevelOneObstacles, FailAtTheSpikesContinueFromTheFlagWithoutTheHeartAndFinish) {
    test::TempDir dir;
    const auto snaps = run(dir);
    ASSERT_EQ(snaps.size(), 400u);
    const int lives = setting(snaps.front(), "Life");

    // The first attempt, up to the hit.
    size_t hit = 0;
    for (size_t i = 0; i < snaps.size() && !hit; ++i)
        if (snaps[i]["game"]["runner"]["touchObstacle"].get<bool>()) hit = i;
    ASSERT_GT(hit, 0u);
    const json& before = snaps[hit - 1];
    const json& runnerAtHit = snaps[hit]["game"]["runner"];
    EXPECT_NEAR(runnerAtHit["x"].get<double>(), 4300 - 17 - 5.4, 3.0) << "stopped by the spikes' left side";
    EXPECT_EQ(setting(before, "NewStarCount"), 15) << "every star on the way";
    EXPECT_EQ(setting(before, "Star"), 15);
    EXPECT_EQ(setting(before, "Life"), lives + 1) << "and the heart";
    EXPECT_EQ(hudCounters(before), (std::vector<std::string>{std::to_string(lives + 1), "15"}))
        << "the HUD shows what the store holds";
    EXPECT_EQ(before["game"]["flagsCollected"], 2);
    EXPECT_NEAR(before["game"]["resetPos"][0].get<double>(), 3600, 0.01);
    EXPECT_NEAR(before["game"]["resetPos"][1].get<double>(), 110, 0.01);
    // What the snapshot lists of the level's objects near him.
    bool spikes = false;
    for (const auto& o : before["game"]["obstacles"]) {
        for (const char* key : {"type", "x", "y", "visible", "hasBody", "removed"}) ASSERT_TRUE(o.contains(key));
        spikes |= o["type"] == 10 && o["hasBody"].get<bool>() && o["visible"].get<bool>();
    }
    EXPECT_TRUE(spikes);

    // The level-failed popup, then the continue.
    size_t popup = hit;
    while (popup < snaps.size() && !shows(snaps[popup], "levelfailed.png")) ++popup;
    ASSERT_LT(popup, snaps.size());
    EXPECT_LE(snaps[popup]["frame"].get<int>() - snaps[hit]["frame"].get<int>(), 45);
    size_t again = popup;
    while (again < snaps.size() && snaps[again]["game"]["paused"].get<bool>()) ++again;
    ASSERT_LT(again, snaps.size());
    const json& restart = snaps[again];
    EXPECT_EQ(setting(restart, "Life"), lives) << "the continue cost the heart's life";
    EXPECT_EQ(setting(restart, "Star"), 13) << "back to the stars held at the flag";
    EXPECT_EQ(setting(restart, "NewStarCount"), 15) << "the wallet keeps them";
    EXPECT_NEAR(restart["game"]["runner"]["x"].get<double>(), 3600, 25) << "from the last flag";

    // The second attempt: the heart taken before the hit is not offered again.
    size_t done = again;
    for (; done < snaps.size() && !shows(snaps[done], "1next_normal.png"); ++done) {
        const json& g = snaps[done]["game"];
        EXPECT_FALSE(g["runner"]["touchObstacle"].get<bool>()) << "frame " << snaps[done]["frame"];
        for (const auto& o : g["obstacles"])
            EXPECT_TRUE(o["type"] != 12 || o["removed"].get<bool>()) << "frame " << snaps[done]["frame"];
        if (g["runner"]["x"].get<double>() < 6000) {
            EXPECT_EQ(setting(snaps[done], "Life"), lives);
        }
    }
    ASSERT_LT(done, snaps.size()) << "the level-complete popup";

    // Within 200 of the finish flag the camera stopped while he ran on.
    const json* stoppedAt = nullptr;
    for (size_t i = again + 1; i < done; ++i) {
        const json& a = snaps[i - 1]["game"];
        const json& b = snaps[i]["game"];
        if (b["paused"].get<bool>()) break;
        if (a["camera"][0] == b["camera"][0] && b["runner"]["x"].get<double>() > a["runner"]["x"].get<double>()) {
            stoppedAt = &snaps[i - 1];
            break;
        }
    }
    ASSERT_NE(stoppedAt, nullptr);
    EXPECT_NEAR((*stoppedAt)["game"]["runner"]["x"].get<double>(), 7000 - 200, 25);
    EXPECT_EQ(setting(snaps[done], "CurrentLevel"), 2) << "level 1 is done";
    EXPECT_EQ(setting(snaps[done], "FlagsinEachLevel1"), 2) << "both flags mark the level on the level selection";
}

} // namespace
