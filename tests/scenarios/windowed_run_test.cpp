// A windowed run and a headless run of the same level, input and seed play the same game:
// the window paces frames by the clock, but each frame advances the game by the same
// sixtieth of a second, so a recorded or stored script replays in a window as it does
// headless. The level has what runs on frame time: a booster's speed ramp, a magnet's
// timer, a jump and the camera following. Each run has a process of its own, as a player's
// game does (the booster's frame count lives as long as the process).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "ScriptedRun.h"

namespace {

using nlohmann::json;

constexpr const char* kLevel = R"(<Level>
  <Asset AssetType="Rectangle" PosX1="0" PosY1="-60" PosX2="6000" PosY2="-60" PosX3="6000" PosY3="50" PosX4="0" PosY4="50"/>
  <Asset AssetType="Obstacle" PosX1="300" PosY1="58" Type="29"/>
  <Asset AssetType="Obstacle" PosX1="700" PosY1="66" Type="45"/>
  <Asset AssetType="Obstacle" PosX1="5600" PosY1="67.5" Type="13"/>
</Level>
)";

constexpr const char* kScript = "190 down 1 200 200\n191 up 1 200 200\n";

std::vector<json> run(const test::TempDir& dir, bool headless) {
    const std::string name = headless ? "headless" : "windowed";
    desktop::Options o = test::scriptedLevelRun(dir, kScript, 200, 1, 10);
    o.headless = headless;
    o.mute = true;
    o.clockStart = 12 * 3600;
    o.resources = {dir.path()};
    o.settings = {{"isFirstLaunch", "true"}};
    o.dataDir = dir.file(name + "-data");
    o.dumpFile = dir.file(name + ".jsonl");
    const pid_t child = fork();
    if (child == 0) _exit(desktop::runGame(o) == 0 ? 0 : 1);
    int status = -1;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the " << name << " run";
    std::vector<json> out;
    std::ifstream in(o.dumpFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

TEST(WindowedRun, PlaysFrameForFrameAsTheHeadlessRun) {
    test::TempDir dir;
    dir.write("LevelData1.xml", kLevel);
    dir.write("script.txt", kScript);
    const std::vector<json> headless = run(dir, true);
    const std::vector<json> windowed = run(dir, false);
    ASSERT_EQ(headless.size(), 20u);
    ASSERT_EQ(windowed.size(), headless.size());
    // The level did what it is there for: boosted, magnetised, jumped.
    const json& last = headless.back()["game"]["runner"];
    EXPECT_GT(last["runSpeed"].get<double>(), 8.0);
    EXPECT_TRUE(last["magnet"].get<bool>());
    EXPECT_FALSE(last["onGround"].get<bool>());
    for (size_t i = 0; i < headless.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(headless[i]["frame"].get<long>()));
        EXPECT_EQ(windowed[i]["game"]["runner"], headless[i]["game"]["runner"]);
        EXPECT_EQ(windowed[i]["game"]["camera"], headless[i]["game"]["camera"]);
    }
}

} // namespace
