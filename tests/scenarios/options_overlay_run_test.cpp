// The options overlay in a whole run: opened, worked and closed with keys and touches in
// the middle of a level, it changes the volumes and nothing of the game. Every snapshot
// of the run (scene, nodes, runner, settings, sounds, log) is the one of the same run
// without it.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedRun.h"

namespace {

TEST(OptionsOverlayRun, TheGameDoesNotSeeIt) {
    const std::string play = "60 down 1 200 300\n62 up 1 200 300\n150 down 1 800 300\n170 up 1 800 300\n";
    const std::string overlay = "20 key down F2\n21 key up F2\n"
                                "25 key down Left\n26 key up Left\n"
                                "30 down 1 512 384\n31 up 1 512 384\n" // inside the panel, on no button
                                "35 key down Escape\n36 key up Escape\n"
                                "100 key down F2\n101 key up F2\n"
                                "104 key down Down\n105 key up Down\n106 key down Left\n107 key up Left\n"
                                "110 down 1 10 10\n111 up 1 10 10\n"; // outside: closes
    test::TempDir plain, with;
    const auto without = test::runAndReadSnapshots(test::scriptedLevelRun(plain, play, 200, 1, 10));
    auto shown = test::runAndReadSnapshots(test::scriptedLevelRun(with, play + overlay, 200, 1, 10));
    ASSERT_EQ(without.size(), 20u);
    ASSERT_EQ(shown.size(), without.size());
    EXPECT_EQ(shown.back()["launcher"], (nlohmann::json{{"launcher.volume.effects", 90}, {"launcher.volume.music", 90}}));
    EXPECT_EQ(without.back()["launcher"], nlohmann::json::object());
    EXPECT_EQ(shown.back()["scene"], "GameScene");
    for (size_t i = 0; i < without.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(without[i]["frame"].get<long>()));
        shown[i].erase("launcher");
        nlohmann::json plainSnap = without[i];
        plainSnap.erase("launcher");
        EXPECT_EQ(shown[i], plainSnap);
    }
}

} // namespace
