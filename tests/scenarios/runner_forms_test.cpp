// A scripted headless run through the walk-through level (one of each thing in a row),
// end to end through the launcher: the runner jumps the gap, jumps onto the block, rolls under the low platform,
// hangs from the high rope and skates the low one, and the snapshots show each form — for
// both characters, with the images each one shows in that form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ScriptedRun.h"

namespace {

using nlohmann::json;

// Frames tuned to the walk-through level: he lands at frame 70 and runs 4.27 grid units a frame.
constexpr const char* kScript = R"(# LevelData1 walk-through
247 down 1 200 200   # jump the gap at 900
248 up 1 200 200
305 down 1 200 200   # jump onto the block at 1200
306 up 1 200 200
423 down 2 800 200   # hold the right part: roll under the platform at 1700
530 up 2 800 200
582 down 1 200 200   # jump into the high rope at 2300
583 up 1 200 200
)";

std::vector<json> run(const test::TempDir& dir, int playerType) {
    desktop::Options o = test::scriptedLevelRun(dir, kScript, 1000);
    o.resources = {test::kWalkThroughLevels};
    // The first launch writes the defaults (the first character among them); the second
    // character is a returning player's choice from the shop.
    if (playerType == 2)
        o.settings = {{"isFirstLaunch", "true"}, {"PlayerType", "2"}, {"Life", "3"}, {"sound", "true"}};
    return test::runAndReadSnapshots(o);
}

// The runner's body in a snapshot, or null.
const json* runnerBody(const json& snap) {
    for (const auto& b : snap["bodies"])
        if (b["tag"] == "Player") return &b;
    return nullptr;
}

// The visible node showing `image` on the play layer, or null.
const json* shown(const json& snap, const std::string& image) {
    for (const auto& n : snap["nodes"])
        if (n["path"] == "GameScene/Layer/Sprite" && n["image"] == image && n["visible"].get<bool>()) return &n;
    return nullptr;
}

// The image of the runner's sprite (or the roll sprite) in a snapshot, "" for none.
std::string runnerImage(const json& snap, const std::function<bool(const std::string&)>& isRunner) {
    for (const auto& n : snap["nodes"]) {
        if (n["path"] != "GameScene/Layer/Sprite" || !n["image"].is_string() || !n["visible"].get<bool>()) continue;
        const std::string image = n["image"];
        if (isRunner(image)) return image;
    }
    return "";
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

class RunnerForms : public ::testing::TestWithParam<int> {};

TEST_P(RunnerForms, TheWalkThroughLevelTakesHimThroughEveryForm) {
    const int type = GetParam();
    test::TempDir dir;
    const auto snaps = run(dir, type);
    ASSERT_EQ(snaps.size(), 200u);

    int overGap = 0, onBlock = 0, rolling = 0, hanging = 0, skating = 0;
    std::string hangImage, skateImage, rollImage;
    for (const json& s : snaps) {
        const json& r = s["game"]["runner"];
        ASSERT_FALSE(s["game"]["paused"].get<bool>()) << "frame " << s["frame"] << ": he fell";
        ASSERT_TRUE(r["hasBody"].get<bool>());
        const double x = r["x"], y = r["y"];
        const bool ground = r["onGround"], rope = r["onRope"], skate = r["skating"], roll = r["rolling"];
        if (x > 910 && x < 990) {
            ++overGap;
            EXPECT_FALSE(ground) << "in the air over the gap, frame " << s["frame"];
        }
        if (x > 1250 && x < 1490 && ground && !roll) {
            ++onBlock;
            EXPECT_NEAR(y, 110.0, 0.5) << "on the block, frame " << s["frame"];
        }
        if (x > 1700 && x < 2000) {
            EXPECT_TRUE(roll) << "under the low platform only a ball passes, frame " << s["frame"];
            EXPECT_NEAR(y, 80.0, 0.5);
            ++rolling;
            rollImage = runnerImage(s, [](const std::string& i) { return i == "rollPlayer-ipad.png"; });
            // The ball is one circle, and its sprite turns as the body does (clockwise on
            // screen for the body's counter-clockwise radians).
            const json* body = runnerBody(s);
            const json* ball = shown(s, "rollPlayer-ipad.png");
            if (body && ball) {
                EXPECT_EQ((*body)["fixtures"].size(), 1u);
                EXPECT_EQ((*body)["fixtures"][0]["shape"], "circle");
                const double turn = (*ball)["rotation"].get<double>() + (*body)["angle"].get<double>() * 57.29578;
                EXPECT_NEAR(std::remainder(turn, 360.0), 0.0, 0.2) << "frame " << s["frame"];
            } else {
                ADD_FAILURE() << "no ball or no body, frame " << s["frame"];
            }
        }
        if (rope && !skate && x > 2400 && x < 2600) {
            ++hanging;
            hangImage = runnerImage(s, [](const std::string& i) { return i == "ropePlayer1.png" || startsWith(i, "2hang/"); });
        }
        if (rope && skate && x > 3150 && x < 3300) {
            ++skating;
            skateImage = runnerImage(s, [](const std::string& i) { return i == "stick_skate.png" || startsWith(i, "2skate/"); });
        }
    }
    EXPECT_GT(overGap, 2);
    EXPECT_GT(onBlock, 5);
    EXPECT_GT(rolling, 10);
    EXPECT_GT(hanging, 5);
    EXPECT_GT(skating, 5);
    EXPECT_EQ(rollImage, "rollPlayer-ipad.png");
    if (type == 2) {
        EXPECT_TRUE(startsWith(hangImage, "2hang/2Hang")) << hangImage;
        EXPECT_TRUE(startsWith(skateImage, "2skate/2Skate")) << skateImage;
    } else {
        EXPECT_EQ(hangImage, "ropePlayer1.png");
        EXPECT_EQ(skateImage, "stick_skate.png");
    }

    const json& last = snaps.back()["game"]["runner"];
    EXPECT_GT(last["x"].get<double>(), 3800.0) << "past both ropes";
    EXPECT_TRUE(last["onGround"].get<bool>());
    EXPECT_FALSE(last["onRope"].get<bool>());
    EXPECT_NEAR(last["y"].get<double>(), 80.0, 0.5);

    int jumps = 0;
    for (const auto& a : snaps.back()["audio"])
        if (a["kind"] == "effect" && a["file"] == "ML2Jump_New.mp3") {
            ++jumps;
            EXPECT_EQ(a["loop"], false);
        }
    EXPECT_EQ(jumps, 3) << "three jumps from the ground";
    for (const auto& line : snaps.back()["log"]) EXPECT_EQ(line.get<std::string>().find("image:"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(BothCharacters, RunnerForms, ::testing::Values(1, 2));

} // namespace
