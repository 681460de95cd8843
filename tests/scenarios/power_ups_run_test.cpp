// Scripted headless runs through the launcher with the power-ups: an autorun carries the
// runner over the walk-through level's gap, onto its block and under its low platform by
// itself, refuses the player's touches until its warning at 8 s and gives them back for
// the rope; a magnet picked up pulls the stars within reach and ends after 5 s; a booster
// takes the run speed to 15 m/s and leaves it at 10.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "TempDir.h"

namespace {

using nlohmann::json;

// A hidden node with the same image does not end the search, so the answer is false only when no
// node showing the image is visible.
bool shows(const json& snap, const std::string& image) {
    for (const auto& n : snap["nodes"])
        if (n["image"] == image && n["visible"].get<bool>()) return true;
    return false;
}

// Adds one for each matching entry in the snapshot's audio list. The autorun test reads the count
// from the last snapshot as the total for the whole run.
int effects(const json& snap, const std::string& file) {
    int n = 0;
    for (const auto& a : snap["audio"]) n += a["kind"] == "effect" && a["file"] == file;
    return n;
}

// Level 1 in a resource folder of its own: a long ground line at 80 and `obstacles`.
void writeLevel(const test::TempDir& dir, const std::string& obstacles) {
    // Heights in the file are 30 below those in the snapshots: PosY1 50 here is the ground at 80,
    // and a star written at 250 is reported at 280.
    dir.write("res/LevelData1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level>\n"
                                    "  <Asset AssetType=\"Line\" PosX1=\"-100\" PosY1=\"50\" PosX2=\"8000\" PosY2=\"50\"/>\n" +
                                        obstacles + "</Level>\n");
}

TEST(PowerUpsRun, AnAutorunTakesHimThroughTheWalkThroughLevelAndHandsBackTheTouchesAt8Seconds) {
    test::TempDir dir;
    constexpr const char* kScript = R"(# the walk-through level on autorun
80 down 1 917 360    # the autorun button
81 up 1 917 360
200 down 1 200 200   # a tap while the autorun holds the touches: refused
201 up 1 200 200
582 down 1 200 200   # into the high rope at 2300, the touches back
583 up 1 200 200
)";
    desktop::Options o = test::scriptedLevelRun(dir, kScript, 1000);
    o.resources = {test::kWalkThroughLevels};
    o.settings = {{"sound", "true"}, {"AutoRunCount", "3"}};
    const auto snaps = test::runAndReadSnapshots(o);
    // 1000 frames give 200 snapshots, one every 5 frames, so the checks below leave a margin
    // around each change of state.
    ASSERT_EQ(snaps.size(), 200u);

    int overGap = 0, onBlock = 0, underPlatform = 0;
    for (const json& s : snaps) {
        const int frame = s["frame"];
        const json& g = s["game"];
        const json& r = g["runner"];
        ASSERT_FALSE(g["paused"].get<bool>()) << "frame " << frame << ": he fell";
        const double x = r["x"], y = r["y"];
        // The button is pressed at frame 80. At 60 frames a second, 8 s end near frame 560 and 10
        // s near 680, so frames 555 to 565 and 675 to 685 are left out of the checks on the
        // touches and the autorun.
        if (frame > 85 && frame < 555) {
            EXPECT_TRUE(r["autorun"].get<bool>()) << frame;
            EXPECT_TRUE(g["inputBlocked"].get<bool>()) << "the autorun holds the touches, frame " << frame;
            EXPECT_TRUE(shows(s, "CircularParticle1.png")) << frame;
        }
        if (frame > 565) {
            EXPECT_FALSE(g["inputBlocked"].get<bool>()) << "given back at 8 s, frame " << frame;
        }
        if (frame > 565 && frame < 675) {
            EXPECT_TRUE(r["autorun"].get<bool>()) << frame;
        }
        if (frame > 685) {
            EXPECT_FALSE(r["autorun"].get<bool>()) << "over at 10 s, frame " << frame;
        }
        if (x > 910 && x < 990) {
            ++overGap;
            EXPECT_FALSE(r["onGround"].get<bool>()) << frame;
        }
        // The onGround condition leaves out snapshots where he is still in the air over the block;
        // the block's top is 30 above the ground at 80.
        if (x > 1250 && x < 1490 && r["onGround"].get<bool>()) {
            ++onBlock;
            EXPECT_NEAR(y, 110.0, 0.5) << frame;
        }
        // The script has no touch that would roll him here, so the roll has to come from the
        // level.
        if (x > 1700 && x < 2000) {
            ++underPlatform;
            EXPECT_TRUE(r["rolling"].get<bool>()) << "a marker rolled him, frame " << frame;
        }
    }
    // The checks in the loop pass silently if no snapshot falls in their x range, so these counts
    // prove that each stretch was really sampled.
    EXPECT_GT(overGap, 2);
    EXPECT_GT(onBlock, 5);
    EXPECT_GT(underPlatform, 10);

    const json& last = snaps.back();
    EXPECT_EQ(effects(last, "PowerUp.mp3"), 1);
    EXPECT_EQ(effects(last, "ML2Jump_New.mp3"), 3) << "two markers' jumps and the player's, not the refused tap";
    EXPECT_EQ(last["settings"]["AutoRunCount"], 2);
    EXPECT_GT(last["game"]["runner"]["x"].get<double>(), 3800.0) << "past both ropes";
}

TEST(PowerUpsRun, AMagnetPullsTheStarsWithinReachAndEndsAfterFiveSeconds) {
    test::TempDir dir;
    // A magnet on his way; stars 200 units over the ground, out of a jump's reach, near
    // him and, one, too far ahead to be reached before the magnet ends.
    std::string obstacles = "  <Asset AssetType=\"Obstacle\" PosX1=\"300\" PosY1=\"65\" Type=\"45\"/>\n";
    for (int x = 500; x <= 900; x += 100)
        obstacles += "  <Asset AssetType=\"Obstacle\" PosX1=\"" + std::to_string(x) + "\" PosY1=\"250\" Type=\"6\"/>\n";
    // At 4.27 units a frame, 300 frames of magnet carry him about 1280 units on from 300, well
    // short of 3000.
    obstacles += "  <Asset AssetType=\"Obstacle\" PosX1=\"3000\" PosY1=\"250\" Type=\"6\"/>\n";
    writeLevel(dir, obstacles);
    desktop::Options o = test::scriptedLevelRun(dir, "", 600, 1, 1);
    o.resources = {dir.file("res")};
    o.settings = {{"NewStarCount", "0"}};
    const auto snaps = test::runAndReadSnapshots(o);

    // Frames of the first snapshot with the magnet on and the first one after it with the magnet
    // off; -1 means not seen. If it never went off, the difference below would be negative and
    // fail.
    int from = -1, to = -1;
    for (const json& s : snaps) {
        const bool on = s["game"]["runner"]["magnet"];
        if (on && from < 0) from = s["frame"];
        if (!on && from >= 0 && to < 0) to = s["frame"];
        if (on) {
            EXPECT_TRUE(shows(s, "MagnetCircle.png")) << s["frame"];
        }
    }
    ASSERT_GT(from, 0);
    EXPECT_NEAR(to - from, 300, 1) << "5 s";
    const json& last = snaps.back();
    EXPECT_FALSE(shows(last, "MagnetCircle.png"));
    EXPECT_EQ(last["settings"]["NewStarCount"], 5) << "the five near stars, pulled down to him";
    bool farStar = false;
    // The position is compared exactly, so a star that was collected or shifted at all leaves this
    // false.
    for (const auto& ob : last["game"]["obstacles"])
        farStar |= ob["type"] == 6 && ob["x"] == 3000.0 && ob["y"] == 280.0;
    EXPECT_TRUE(farStar) << "out of reach: not moved";
}

TEST(PowerUpsRun, ABoosterTakesTheSpeedTo15AndLeavesItAt10) {
    test::TempDir dir;
    writeLevel(dir, "  <Asset AssetType=\"Obstacle\" PosX1=\"300\" PosY1=\"51\" Type=\"29\"/>\n");
    desktop::Options o = test::scriptedLevelRun(dir, "", 600, 1, 1);
    o.resources = {dir.file("res")};
    const auto snaps = test::runAndReadSnapshots(o);

    // `taken` is a frame number; `top` counts frames from it, and `slowed` counts from 180 frames
    // after it. Each is set once, and -1 means not reached.
    int taken = -1, top = -1, slowed = -1;
    for (const json& s : snaps) {
        const int frame = s["frame"];
        const json& r = s["game"]["runner"];
        const double speed = r["runSpeed"];
        EXPECT_LE(speed, 15.0);
        if (taken < 0 && r["booster"].get<bool>()) taken = frame;
        if (taken < 0) continue;
        if (top < 0 && speed == 15.0) top = frame - taken;
        // Once reached, the top speed must hold through frame 179 after the pick-up; frame 180
        // itself is checked for neither phase.
        if (top >= 0 && frame - taken < 180) {
            EXPECT_EQ(speed, 15.0) << frame;
        }
        if (frame - taken > 180) {
            EXPECT_GE(speed, 10.0) << frame;
        }
        // Reaching 10 at 313 frames after the pick-up gives 313 - 180 = 133, which is the 134th
        // frame when frame 180 counts as the first.
        if (slowed < 0 && frame - taken > 180 && speed == 10.0) slowed = frame - taken - 180;
    }
    ASSERT_GT(taken, 0);
    EXPECT_EQ(top, 47) << "15 m/s on the booster's 48th frame (the first is the frame he takes it)";
    EXPECT_EQ(slowed, 133) << "10 m/s on the 134th frame of slowing down";
    const json& r = snaps.back()["game"]["runner"];
    EXPECT_FALSE(r["booster"].get<bool>());
    EXPECT_EQ(r["runSpeed"], 10.0);
    EXPECT_NEAR(r["vx"].get<double>(), 10.0, 1e-4) << "and runs on at it";
}

} // namespace
