// The game played from the keyboard alone, through the launcher with a script of key
// events and the snapshots it writes: the screens' focus, the play keys and the pause
// screen, and a run that loses the window's focus.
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

// Plays the game from key scripts and follows it through a snapshot every five frames. The run
// helper fills in the fixed options on its own copy of those passed in, starts the game and
// returns the snapshots in frame order, so a test sets only its length, script and level. The
// tests look at ranges of frames, which have to move together with the events in the scripts.
std::vector<json> run(const test::TempDir& dir, desktop::Options o) {
    o.headless = true;
    o.seed = 5;
    o.dataDir = dir.file("data");
    o.resources = {MIRELOCK_TEST_DIR "/game/fixtures"};
    o.dumpFile = dir.file("dump.jsonl");
    o.dumpEvery = 5;
    EXPECT_EQ(desktop::runGame(o), 0);
    std::vector<json> out;
    std::ifstream in(dir.file("dump.jsonl"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// Asks whether the screen is drawn, by its visible play button. The game's paused flag is checked
// separately, since either could change without the other.
bool pauseScreenUp(const json& snap) {
    for (const auto& n : snap["nodes"])
        if (n["image"] == "play_normal.png" && n["visible"] == true) return true;
    return false;
}

TEST(KeyboardPlay, MenuToLevelOneJumpRollPauseResumeAndBackToTheMenuWithKeysAlone) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 860;
    o.inputFile = MIRELOCK_TEST_DIR "/scenarios/flows/keyboard_only.txt";
    const std::vector<json> snaps = run(dir, o);
    ASSERT_FALSE(snaps.empty());

    std::vector<std::string> scenes;
    bool jumped = false, rolled = false, pausedByP = false, resumed = false, pausedByBack = false;
    for (const json& s : snaps) {
        const std::string scene = s["scene"];
        // Repeats in a row are collapsed but later visits are kept, so the level screen appears
        // twice in the expected path.
        if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
        // Snapshots without a running game have no runner to look at.
        if (scene != "GameScene" || !s["game"].is_object()) continue;
        const long frame = s["frame"];
        const json& g = s["game"];
        const json& r = g["runner"];
        // Upward speed is required, so merely running off an edge does not count as a jump. One
        // matching snapshot in the range is enough.
        if (frame > 440 && frame <= 480 && r["onGround"] == false && r["vy"].get<double>() > 0) jumped = true;
        if (frame > 530 && frame <= 560 && r["rolling"] == true) rolled = true;
        if (frame > 570 && frame <= 600) {
            // Unlike the flags, this has to hold in every snapshot of the range, which starts ten
            // frames after the key is released.
            EXPECT_EQ(r["rolling"], false) << "Down let go at 560, frame " << frame;
        }
        if (frame > 610 && frame <= 640 && g["paused"] == true && pauseScreenUp(s)) pausedByP = true;
        if (frame > 650 && frame <= 680 && g["paused"] == false && !pauseScreenUp(s)) resumed = true;
        if (frame > 690 && frame <= 740 && g["paused"] == true && pauseScreenUp(s)) pausedByBack = true;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"MenuScene", "LevelSceneOne", "GameScene", "LevelSceneOne",
                                                "MenuScene"}));
    EXPECT_TRUE(jumped) << "Space jumps";
    EXPECT_TRUE(rolled) << "Down held rolls";
    EXPECT_TRUE(pausedByP) << "P pauses";
    EXPECT_TRUE(resumed) << "P resumes";
    EXPECT_TRUE(pausedByBack) << "Escape pauses";
    EXPECT_EQ(snaps.back()["settings"]["CurrentLevel"], 1);
}

TEST(KeyboardPlay, LosingTheWindowsFocusOpensThePauseScreenAndItStaysUp) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 300;
    o.level = 1;
    o.inputFile = dir.write("in.txt", "150 focus lost\n");
    const std::vector<json> snaps = run(dir, o);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(snaps.empty());
    for (const json& s : snaps) {
        const long frame = s["frame"];
        const bool paused = s["game"]["paused"] == true;
        // The snapshot of frame 150 itself still shows the game running; the pause has to be
        // visible from the next one, 155, through to the end.
        if (frame <= 150) {
            EXPECT_FALSE(paused) << frame;
        } else {
            EXPECT_TRUE(paused && pauseScreenUp(s)) << frame;
        }
    }
}

} // namespace
