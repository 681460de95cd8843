// A pad pulled out in the middle of a level, in a whole windowed run (the dummy video
// driver's window, a virtual pad): the level stops on its pause screen at once, and the
// roll the pad held does not go on. Plugged in again, nothing resumes by itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "ScriptedRun.h"

namespace {

using nlohmann::json;

TEST(PadUnplugRun, PausesTheLevelAndLetsGoOfTheRoll) {
    // The dummy driver's window never has the keyboard focus, and SDL would drop the pad.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    test::TempDir dir;
    desktop::Options o = test::scriptedLevelRun(dir, "", 160, 1, 10);
    o.headless = false;
    o.mute = true;
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
    desktop::RunHooks hooks;
    hooks.beforeFrame = [&](long frame, std::vector<desktop::ScriptEvent>&) {
        if (frame == 20) {
            SDL_VirtualJoystickDesc d{};
            d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            d.naxes = SDL_CONTROLLER_AXIS_MAX;
            d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            d.name = "test pad";
            padIndex = SDL_JoystickAttachVirtualEx(&d);
            pad = SDL_JoystickOpen(padIndex);
        }
        if (frame == 60) SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED); // roll, held
        if (frame == 100) {
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(padIndex);
        }
        return true;
    };
    ASSERT_EQ(desktop::runGame(o, &hooks), 0);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    ASSERT_GE(padIndex, 0) << SDL_GetError();

    std::vector<json> snaps;
    std::ifstream in(o.dumpFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) snaps.push_back(json::parse(line));
    ASSERT_EQ(snaps.size(), 16u);
    for (const json& s : snaps) {
        const long frame = s["frame"];
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(s["scene"], "GameScene");
        const json& g = s["game"];
        if (frame == 90) {
            EXPECT_TRUE(g["runner"]["rolling"].get<bool>()) << "the pad's B held rolls";
        }
        if (frame <= 100) {
            EXPECT_FALSE(g["paused"].get<bool>());
        }
        if (frame >= 110) {
            EXPECT_TRUE(g["paused"].get<bool>()) << "unplugged at frame 100";
            EXPECT_FALSE(g["runner"]["rolling"].get<bool>()) << "and the roll let go";
        }
    }
}

} // namespace
