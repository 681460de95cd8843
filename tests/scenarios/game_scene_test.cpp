// The launcher's --level and --jungle over the small stage fixtures, end to end: the
// runner lands on a fixture level's ground with the camera 50 units behind him and the
// HUD in place, and the endless run chains stages end to end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "Launcher.h"
#include "TempDir.h"

namespace {

using nlohmann::json;

// Runs the game headless through desktop::runGame and checks the JSON it dumps. The run helper
// builds the options the tests share, cityLevelOne opens the level and parses the single snapshot,
// and the endless test dumps every frame and reads one JSON document per line. Each test has its
// own temporary directory for data and dump, so saved progress does not pass from one to another.
// The two factors here scale positions from a 480 by 320 layout to 1024 by 768, so x 30 becomes 64
// and y 260 becomes 624.
constexpr double kFx = 1024.0 / 480;
constexpr double kFy = 768.0 / 320;

// The fixed seed makes the random choices of a run repeatable. The dump name has to stay in step
// with the readers below, which open out.json in the same directory.
desktop::Options run(const test::TempDir& dir, long frames) {
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dir.file("data");
    o.seed = 11;
    o.dumpFile = dir.file("out.json");
    o.resources = {MIRELOCK_TEST_DIR "/game/fixtures"};
    return o;
}

// json::parse throws on a missing or truncated file, so a run that wrote no snapshot fails the
// test here instead of comparing empty values.
json readJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// The dump as a whole is not one JSON document, so it is parsed line by line, in frame order.
std::vector<json> readLines(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// Returns the first match in snapshot order, or null. An empty image matches any node at the path.
// The pointer refers into snap, so the snapshot has to outlive it.
const json* findNode(const json& snap, const std::string& path, const std::string& image) {
    for (const auto& n : snap["nodes"])
        if (n["path"] == path && (image.empty() || n["image"] == image)) return &n;
    return nullptr;
}

// The snapshot after `frames` frames of the fixture's city level 1, opened by --level.
json cityLevelOne(const test::TempDir& dir, long frames) {
    auto o = run(dir, frames);
    o.level = 1;
    // EXPECT, not ASSERT: a fatal gtest assertion returns without a value and does not compile in
    // a function that returns one.
    EXPECT_EQ(desktop::runGame(o), 0);
    return readJson(dir.file("out.json"));
}

// These widths have to match the fixture stages. Level 1 is the exception at 2000; level 4, for
// example, is 1200 + 200 = 1400.
double fixtureWidth(int level) { return level == 1 ? 2000.0 : 1200.0 + 50.0 * level; }

TEST(GameSceneRun, SnapshotShowsTheRunnersBodyTheRedLevelNumberAndTheLevelMusicLooping) {
    test::TempDir dir;
    const json d = cityLevelOne(dir, 120);
    ASSERT_EQ(d["scene"], "GameScene");

    // The runner's body, where the game section says he is, with his foot and chest.
    const json& r = d["game"]["runner"];
    const json* body = nullptr;
    int ground = 0;
    for (const auto& b : d["bodies"]) {
        if (b["tag"] == "Player") body = &b;
        if (b["tag"] == "Line") {
            ++ground;
            EXPECT_EQ(b["type"], "static");
            EXPECT_EQ(b["sensor"], false);
        }
    }
    // The checks below dereference body, so a snapshot without a runner has to end the test here.
    ASSERT_NE(body, nullptr);
    EXPECT_GT(ground, 0);
    EXPECT_EQ((*body)["type"], "dynamic");
    EXPECT_EQ((*body)["enabled"], true);
    EXPECT_EQ((*body)["sensor"], false);
    EXPECT_NEAR((*body)["x"].get<double>(), r["x"].get<double>(), 1e-2);
    EXPECT_NEAR((*body)["vx"].get<double>(), r["vx"].get<double>(), 1e-2);
    ASSERT_EQ((*body)["fixtures"].size(), 2u);
    // The two fixtures are told apart by shape, not by position, so the order in which the body
    // lists them does not matter.
    for (const auto& f : (*body)["fixtures"]) {
        EXPECT_EQ(f["sensor"], false);
        if (f["shape"] == "polygon") {
            EXPECT_GT(f["size"][1].get<double>(), f["size"][0].get<double>()) << "the chest";
        } else {
            EXPECT_EQ(f["shape"], "circle") << "the foot";
        }
    }

    // The level number, tinted red, with its label.
    int red = 0;
    for (const auto& n : d["nodes"]) {
        // rfind with position 0 is a starts-with test. It accepts the menu item itself and nodes
        // below it, which is why two nodes are expected.
        if (n["text"] == "1" && n["path"].get<std::string>().rfind("GameScene/HudLayer/Menu/MenuItemLabel", 0) == 0) {
            EXPECT_EQ(n["color"], json::array({255, 0, 0})) << n["path"];
            ++red;
        }
    }
    EXPECT_EQ(red, 2) << "the item and its label";

    // The level's music loops; its preload does not.
    const json* music = nullptr;
    for (const auto& a : d["audio"]) {
        // The kind is compared whole, so a preload entry is not taken for the playing track. With
        // several tracks the last one is kept.
        if (a["kind"] == "music") music = &a;
        if (a["kind"] == "preload-music") {
            EXPECT_EQ(a["loop"], false) << a["file"];
        }
    }
    ASSERT_NE(music, nullptr);
    EXPECT_EQ((*music)["file"], "GT1.mp3");
    EXPECT_EQ((*music)["loop"], true);
}

TEST(GameSceneRun, CityLevelOneStandsTheRunnerOnTheGroundWithTheCameraBehindAndTheHud) {
    test::TempDir dir;
    const json d = cityLevelOne(dir, 300);
    ASSERT_EQ(d["scene"], "GameScene");
    EXPECT_EQ(d["settings"]["THEME_SELECTION"], 1);
    EXPECT_EQ(d["settings"]["CurrentLevel"], 1);

    const json& g = d["game"];
    EXPECT_EQ(g["theme"], 1);
    EXPECT_EQ(g["level"], 1);
    EXPECT_EQ(g["paused"], false);
    EXPECT_EQ(g["firstTouch"], true);
    EXPECT_EQ(g["trackEnd"], 2000.0);
    EXPECT_EQ(g["resetPos"], json::array({80.0, 400.0}));
    const json& r = g["runner"];
    EXPECT_EQ(r["hasBody"], true);
    EXPECT_EQ(r["onGround"], true);
    EXPECT_NEAR(r["y"].get<double>(), 80.0, 0.5) << "on the fixture's ground line";
    EXPECT_NEAR(r["vx"].get<double>(), 8.0, 1e-4);
    EXPECT_GT(r["x"].get<double>(), 1000.0);
    // Compared almost to the last bit: the camera has to follow the runner's x of the same frame.
    // One frame of lag at his speed would already fail.
    EXPECT_DOUBLE_EQ(g["camera"][0].get<double>(), r["x"].get<double>() - 50.0);

    // With the scale factors the button belongs at 64, 624.
    const json* pause = findNode(d, "GameScene/HudLayer/Menu/MenuItemImage", "1pause_normal1.png");
    ASSERT_NE(pause, nullptr);
    EXPECT_NEAR((*pause)["x"].get<double>(), 30 * kFx, 0.01);
    EXPECT_NEAR((*pause)["y"].get<double>(), 260 * kFy, 0.01);
    EXPECT_EQ((*pause)["visible"], true);
    const json* icon = findNode(d, "GameScene/HudLayer/Menu/MenuItemImage", "newStar_Lifelevel.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_NEAR((*icon)["x"].get<double>(), 405 * kFx, 0.01);
    const json* autorun = findNode(d, "GameScene/HudLayer/Sprite", "autorun.png");
    ASSERT_NE(autorun, nullptr);
    EXPECT_EQ((*autorun)["visible"], true);
    bool levelShown = false, livesShown = false;
    for (const auto& n : d["nodes"]) {
        if (n["path"] == "GameScene/HudLayer/Menu/MenuItemLabel" && n["text"] == "1") levelShown = n["visible"];
        if (n["path"] == "GameScene/HudLayer/Label" && n["text"] == "3") livesShown = n["visible"];
    }
    EXPECT_TRUE(levelShown);
    EXPECT_TRUE(livesShown) << "three lives from the first launch";
    // Running, the sprite shows a frame of the run animation ("run_1-ipad.png" to "run_14-ipad.png").
    const json* runnerSprite = nullptr;
    for (const auto& n : d["nodes"]) {
        // A node's image need not be a string, and converting a null would throw, so such nodes
        // get an empty name that matches nothing.
        const std::string image = n["image"].is_string() ? n["image"].get<std::string>() : "";
        if (n["path"] == "GameScene/Layer/Sprite" && image.rfind("run_", 0) == 0 && image.find("-ipad.png") != std::string::npos)
            runnerSprite = &n;
    }
    ASSERT_NE(runnerSprite, nullptr);
    EXPECT_EQ((*runnerSprite)["visible"], true);

    bool music = false;
    for (const auto& a : d["audio"]) music = music || (a["kind"] == "music" && a["file"] == "GT1.mp3");
    EXPECT_TRUE(music);
    // Searching from position 0 can only match a line's start, so npos means the line does not
    // begin with "level:".
    for (const auto& line : d["log"]) EXPECT_EQ(line.get<std::string>().rfind("level:", 0), std::string::npos) << line;
}

TEST(GameSceneRun, JungleRunChainsStagesEndToEnd) {
    test::TempDir dir;
    auto o = run(dir, 1800);
    o.jungle = true;
    // A snapshot for every frame shows each stage change in the frame it happens, before the
    // runner has moved on.
    o.dumpEvery = 1;
    ASSERT_EQ(desktop::runGame(o), 0);
    const auto snaps = readLines(dir.file("out.json"));
    ASSERT_EQ(snaps.size(), 1800u);
    const json& first = snaps.front();
    ASSERT_EQ(first["scene"], "GameScene");
    EXPECT_EQ(first["settings"]["THEME_SELECTION"], 2);
    EXPECT_EQ(first["settings"]["CurrentLevel"], 1);
    EXPECT_EQ(first["settings"]["JungleFirstTime"], true) << "the stages were measured";
    // The seed decides the first stage, so the test reads it from the snapshot and derives the
    // expected width from it.
    const int start = first["game"]["endlessLevel"];
    EXPECT_EQ(first["settings"]["StoredLevel"], start);
    EXPECT_EQ(first["game"]["trackEnd"].get<double>(), fixtureWidth(start));
    // The starting count for the check in the loop: each chained stage takes one from the bag, so
    // after the third 20 are left.
    EXPECT_EQ(first["game"]["bagSize"], 23);

    // The expected end of the track, kept apart from the game's own value. If stage 4 comes first
    // it is 1400; chaining stage 2 then has to report an offset of 1400 and an end of 2700.
    double trackEnd = fixtureWidth(start);
    int chained = 0;
    for (size_t i = 1; i < snaps.size(); ++i) {
        const json& g = snaps[i]["game"];
        // The widths are whole numbers, so their sums are exact in a double and plain equality
        // detects an unchanged track.
        if (g["trackEnd"].get<double>() == trackEnd) continue;
        ++chained;
        const int level = g["endlessLevel"];
        EXPECT_EQ(g["chainedOffset"].get<double>(), trackEnd) << "stage " << chained << " starts at the old end";
        trackEnd += fixtureWidth(level);
        EXPECT_EQ(g["trackEnd"].get<double>(), trackEnd) << "grows by level " << level << "'s width";
        EXPECT_EQ(g["bagSize"], 23 - chained);
        // trackEnd has already grown here, so the new width is taken off again to get the old end.
        // A screen is 480 * kFx = 1024 units.
        EXPECT_LT(trackEnd - fixtureWidth(level) - g["runner"]["x"].get<double>(), 480 * kFx)
            << "chained once the runner is within a screen of the old end";
    }
    EXPECT_GE(chained, 3);
    const json& last = snaps.back()["game"];
    // Of 1800 frames, the bound leaves just under 300 for the fall before the score starts to
    // count.
    EXPECT_GT(last["score"].get<double>(), 1500.0) << "a point per frame since the landing";
}

} // namespace
