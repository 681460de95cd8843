// A scripted headless run through the walk-through level as level 1, end to end through
// the launcher: the runner takes the stars and the heart (the store and the HUD agree), passes
// both checkpoint flags and runs into the spikes: he is flung up spinning, falls through
// the level while the screen shakes, and the level-failed popup follows the fall. The
// player continues, the attempt starts at the last flag without the heart taken before,
// and this time he jumps the spikes, the roller and the crate, bounces off the spring and
// reaches the finish flag: the camera stops, he glides on, the level is complete, and the
// level selection opened from the popup offers level 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedRun.h"

namespace {

using nlohmann::json;

// Frames tuned to the walk-through level (he runs 4.27 grid units a frame): the runner-forms walk-through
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
1150 down 1 580 422  # the level-failed popup's continue button
1151 up 1 580 422
1303 down 1 200 200  # over the spikes at 4300
1304 up 1 200 200
1379 down 1 200 200  # onto the spring at 4700
1380 up 1 200 200
1579 down 1 200 200  # over the roller
1580 up 1 200 200
1725 down 1 200 200  # over the fallen crate at 6100
1726 up 1 200 200
2060 down 1 348 412  # the level-complete popup's home button
2061 up 1 348 412
)";

std::vector<json> run(const test::TempDir& dir) {
    desktop::Options o = test::scriptedLevelRun(dir, kScript, 2100);
    o.resources = {test::kWalkThroughLevels};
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

// The runner's body in a snapshot (listed after a fatal hit too), or null.
const json* runnerBody(const json& snap) {
    for (const auto& b : snap["bodies"])
        if (b["tag"] == "Player") return &b;
    return nullptr;
}

// Where the game scene is drawn: the centre of its box, design points.
double sceneCentreX(const json& snap) {
    for (const auto& n : snap["nodes"])
        if (n["path"] == "GameScene") return n["x"].get<double>();
    ADD_FAILURE() << "no game scene";
    return 0.0;
}

TEST(LevelOneObstacles, FailAtTheSpikesContinueFromTheFlagWithoutTheHeartAndFinish) {
    test::TempDir dir;
    const auto snaps = run(dir);
    ASSERT_EQ(snaps.size(), 420u);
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

    // Flung up through everything, spinning, while the scene shakes and comes back.
    const json* flung = runnerBody(snaps[hit + 1]);
    ASSERT_NE(flung, nullptr);
    EXPECT_TRUE((*flung)["sensor"].get<bool>());
    EXPECT_GT((*flung)["y"].get<double>(), (*runnerBody(snaps[hit]))["y"].get<double>() + 25) << "up, not stopped";
    EXPECT_NEAR((*flung)["angle"].get<double>() - (*runnerBody(snaps[hit]))["angle"].get<double>(), 20.0 * 5 / 60, 0.01)
        << "20 rad/s";
    EXPECT_EQ(snaps[hit + 1]["game"]["runner"]["gravityScale"], 5.0);
    const double sceneX = sceneCentreX(snaps[hit - 1]);
    bool shaken = false;
    for (size_t i = hit; i <= hit + 2; ++i) shaken |= sceneCentreX(snaps[i]) != sceneX;
    EXPECT_TRUE(shaken);
    EXPECT_EQ(sceneCentreX(snaps[hit + 4]), sceneX) << "0.3 s later the scene is back";

    // He falls out of the level; 0.5 s later the level-failed popup, then the continue.
    size_t fell = hit;
    while (fell < snaps.size() && !snaps[fell]["game"]["paused"].get<bool>()) ++fell;
    ASSERT_LT(fell, snaps.size());
    EXPECT_LE((*runnerBody(snaps[fell]))["y"].get<double>(), -20.0);
    size_t popup = fell;
    while (popup < snaps.size() && !shows(snaps[popup], "levelfailed.png")) ++popup;
    ASSERT_LT(popup, snaps.size());
    const int wait = snaps[popup]["frame"].get<int>() - snaps[fell]["frame"].get<int>();
    EXPECT_GE(wait, 30 - 4) << "snapshots every 5 frames";
    EXPECT_LE(wait, 30 + 4);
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

    // At the flag he glides on without gravity, touches off, and the level completes.
    size_t glide = again;
    while (glide < done && !snaps[glide]["game"]["runner"]["finishing"].get<bool>()) ++glide;
    ASSERT_LT(glide, done);
    EXPECT_NEAR(snaps[glide]["game"]["runner"]["x"].get<double>(), 7000 - 15, 10);
    EXPECT_EQ(snaps[glide]["game"]["runner"]["gravityScale"], 0.0);
    EXPECT_TRUE(snaps[glide]["game"]["inputBlocked"].get<bool>());
    EXPECT_EQ(setting(snaps[glide], "CurrentLevel"), 1);
    EXPECT_EQ(setting(snaps[done], "CurrentLevel"), 2) << "level 1 is done";
    EXPECT_EQ(setting(snaps[done], "FlagsinEachLevel1"), 2) << "both flags mark the level on the level selection";
    EXPECT_EQ(setting(snaps[done], "level"), 2) << "and level 2 unlocked";
    EXPECT_FALSE(snaps[done]["game"]["runner"]["hasBody"].get<bool>());

    // The popup's home button: the level selection, where level 2 can be played now.
    const json& selection = snaps.back();
    ASSERT_EQ(selection["scene"], "LevelSceneOne");
    int locks = 0;
    for (const auto& n : selection["nodes"]) locks += n["image"] == "levelLockButton.png" && n["kind"] == "MenuItemImage";
    EXPECT_EQ(locks, 22) << "levels 1 and 2 open";
}

} // namespace
