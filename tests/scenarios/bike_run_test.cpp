// A scripted headless run on the bike, for both characters: the runner takes the bike,
// rides it with smoke trailing, ducks under a low platform while the right part is held
// (and stays ducked under it after the release), sits up beyond it, takes the glider back
// to running and finishes the level.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "TempDir.h"

namespace {

using nlohmann::json;

// The x ranges checked in the test follow this layout: riding from 400 to 1250 lies between the
// obstacles at 300 and 1300, ducking is checked around the platform at 700 to 900, and running
// after 1350. Moving an asset means moving its range too.
constexpr const char* kLevel = R"(<?xml version="1.0" encoding="UTF-8"?>
<Level>
  <Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="3000" PosY2="50"/>
  <Asset AssetType="Obstacle" PosX1="300" PosY1="65" Type="19"/>
  <Asset AssetType="Rectangle" PosX1="700" PosY1="75" PosX2="900" PosY2="75" PosX3="900" PosY3="115" PosX4="700" PosY4="115"/>
  <Asset AssetType="Obstacle" PosX1="1300" PosY1="65" Type="18"/>
  <Asset AssetType="Obstacle" PosX1="1700" PosY1="67.5" Type="13"/>
</Level>
)";

// The platform from 700 to 900 has its underside 25 units over the ground: he must duck.
constexpr const char* kScript = R"(# the bike level
198 down 2 800 200   # hold the right part before the platform
240 up 2 800 200     # and let go under it
)";

// With a start position of 0, rfind can only match at the beginning, so this is a prefix test that
// doesn't search the rest of the string.
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The visible image on the play layer that starts with one of `prefixes`, "" for none.
std::string shownWith(const json& snap, const std::vector<std::string>& prefixes) {
    for (const auto& n : snap["nodes"]) {
        // The image must be known to be a string before startsWith converts it, since the json
        // library throws when converting any other type.
        if (n["path"] != "GameScene/Layer/Sprite" || !n["image"].is_string() || !n["visible"].get<bool>()) continue;
        for (const auto& p : prefixes)
            if (startsWith(n["image"], p)) return n["image"];
    }
    return "";
}

// No type check is needed on the image here: a json value that isn't a string simply compares
// unequal.
bool smokeShown(const json& snap) {
    for (const auto& n : snap["nodes"])
        if (n["kind"] == "ParticleSystem" && n["image"] == "fire_lightBrown.png" && n["visible"].get<bool>()) return true;
    return false;
}

// The parameter is the character, 1 or 2; 2 is passed on as the PlayerType setting.
class BikeRun : public ::testing::TestWithParam<int> {};

TEST_P(BikeRun, TakesTheBikeDucksUnderAPlatformGlidesBackToFootAndFinishes) {
    const int type = GetParam();
    const bool second = type == 2;
    test::TempDir dir;
    dir.write("res/LevelData1.xml", kLevel);
    desktop::Options o = test::scriptedLevelRun(dir, kScript, 520, 1, 2);
    o.resources = {dir.file("res")};
    if (second) o.settings = {{"isFirstLaunch", "true"}, {"PlayerType", "2"}};
    const auto snaps = test::runAndReadSnapshots(o);

    const std::vector<std::string> riding = {second ? "2bike/2bike" : "bike_"};
    // These prefixes are narrower than the riding ones: 2bike/2bikeDuck also begins with
    // 2bike/2bike, so only a match here proves the ducked pose.
    const std::vector<std::string> ducked = {second ? "2bike/2bikeDuck" : "bikeDuck_"};
    const std::vector<std::string> running = {second ? "2run/" : "run_"};
    std::vector<std::string> ridingFrames;
    int onBike = 0, underPlatform = 0, afterGlider = 0;
    double lastX = 0.0;
    // Index of the first snapshot with the level ended. 0 stands for not reached, which is why the
    // check after the loop asks for more than 0.
    size_t done = 0;
    for (size_t i = 0; i < snaps.size() && !done; ++i) {
        const json& s = snaps[i];
        const json& r = s["game"]["runner"];
        // Tested before anything else, so the checks below apply only to snapshots taken while the
        // level is still being played.
        if (s["game"]["levelEnd"].get<bool>()) {
            done = i;
            break;
        }
        const double x = r["x"];
        ASSERT_FALSE(s["game"]["paused"].get<bool>()) << "frame " << s["frame"];
        EXPECT_GE(x, lastX) << "never held up, frame " << s["frame"];
        lastX = x;
        // The range runs on past the platform, so he must still be on the bike after ducking.
        if (x > 400 && x < 1250) {
            ++onBike;
            EXPECT_TRUE(r["onBike"].get<bool>()) << s["frame"];
            EXPECT_TRUE(smokeShown(s)) << s["frame"];
        }
        if (x > 420 && x < 600) {
            const std::string image = shownWith(s, riding);
            EXPECT_FALSE(image.empty()) << "riding, frame " << s["frame"];
            // Only a change of image is recorded, so the frames A, A, B, A count as 3. The size
            // measures how often the picture changes, not how many different pictures there are.
            if (ridingFrames.empty() || ridingFrames.back() != image) ridingFrames.push_back(image);
            // The ground line is at 50, so his position on the bike is 30 above it.
            EXPECT_NEAR(r["y"].get<double>(), 80.0, 0.5) << "the wheels on the ground";
        }
        // The range starts 10 units before the platform and ends 5 after it, so he must be down
        // before he reaches the edge and stay down until he has cleared it. On the bike, the
        // rolling flag is what reports the duck.
        if (x > 690 && x < 905) {
            ++underPlatform;
            EXPECT_TRUE(r["rolling"].get<bool>()) << "ducked, frame " << s["frame"];
            EXPECT_FALSE(shownWith(s, ducked).empty()) << s["frame"];
        }
        if (x > 1350) {
            ++afterGlider;
            EXPECT_FALSE(r["onBike"].get<bool>()) << s["frame"];
            EXPECT_FALSE(shownWith(s, running).empty()) << "on foot again, frame " << s["frame"];
        }
    }
    ASSERT_GT(done, 0u) << "the level is complete";
    // The checks in the loop run only for snapshots that fall within their ranges. These minimum
    // counts keep the test from passing when a stretch was skipped or hardly sampled.
    EXPECT_GT(onBike, 50);
    EXPECT_GT(underPlatform, 15);
    EXPECT_GT(afterGlider, 20);
    EXPECT_GE(ridingFrames.size(), 4u) << "the bike's frames play";
    // Read from the last snapshot, not from the one at index done, so that it shows the settings
    // as the run left them.
    EXPECT_EQ(snaps.back()["settings"]["CurrentLevel"], 2);
    for (const auto& line : snaps.back()["log"]) EXPECT_EQ(line.get<std::string>().find("image:"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(BothCharacters, BikeRun, ::testing::Values(1, 2));

} // namespace
