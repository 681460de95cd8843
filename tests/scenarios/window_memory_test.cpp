// The window as the player left it comes back in the next run: size, place and full
// screen, from the settings store, and what the command line asks for wins. Needs a
// display: ctest runs it inside a virtual X server of its own; without one it skips.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Launcher.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/sdl/SdlPlatform.h"
#include "storage/SettingsStore.h"

namespace {

struct Seen {
    int width = 0, height = 0, x = 0, y = 0;
    bool fullscreen = false;
};

class DisplayLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";
        m_driver.emplace("SDL_VIDEODRIVER", "x11");
    }
    // A windowed run of a few frames; `act` runs after frame 3 with the window. What the
    // window was after the first frame.
    Seen run(desktop::Options o, const std::function<void(eng::SdlPlatform&)>& act = {}) {
        o.headless = false;
        o.mute = true;
        o.frames = 6;
        o.seed = 1;
        o.dataDir = m_dir.file("data");
        Seen seen;
        desktop::RunHooks hooks;
        hooks.afterFrame = [&](long frame, eng::Platform& platform) {
            auto& sdl = static_cast<eng::SdlPlatform&>(platform);
            if (frame == 0) {
                SDL_GetWindowSize(sdl.window(), &seen.width, &seen.height);
                SDL_GetWindowPosition(sdl.window(), &seen.x, &seen.y);
                seen.fullscreen = sdl.isFullscreen();
            }
            if (frame == 3 && act) act(sdl);
        };
        EXPECT_EQ(desktop::runGame(o, &hooks), 0);
        return seen;
    }

    test::TempDir m_dir;
    std::optional<test::ScopedEnv> m_driver;
};

TEST_F(DisplayLauncher, TheWindowComesBackAsItWasLeft) {
    desktop::Options first;
    first.windowWidth = 800;
    first.windowHeight = 600;
    first.windowGiven = true;
    const Seen one = run(first, [](eng::SdlPlatform& p) {
        SDL_SetWindowSize(p.window(), 900, 640);
        SDL_SetWindowPosition(p.window(), 40, 30);
    });
    EXPECT_EQ(one.width, 800);
    EXPECT_EQ(one.height, 600);

    // Resized and moved: so it comes back, and goes full screen this time.
    const Seen two = run({}, [](eng::SdlPlatform& p) { p.setFullscreen(true); });
    EXPECT_EQ(two.width, 900);
    EXPECT_EQ(two.height, 640);
    EXPECT_EQ(two.x, 40);
    EXPECT_EQ(two.y, 30);
    EXPECT_FALSE(two.fullscreen);

    // Left full screen: it starts so, and leaving it gives the remembered window.
    Seen left;
    const Seen three = run({}, [&left](eng::SdlPlatform& p) {
        p.setFullscreen(false);
        SDL_GetWindowSize(p.window(), &left.width, &left.height);
    });
    EXPECT_TRUE(three.fullscreen);
    EXPECT_EQ(left.width, 900);
    EXPECT_EQ(left.height, 640);

    // What the command line asks for wins over what is remembered.
    desktop::Options asked;
    asked.windowWidth = 700;
    asked.windowHeight = 500;
    asked.windowGiven = true;
    const Seen four = run(asked);
    EXPECT_EQ(four.width, 700);
    EXPECT_EQ(four.height, 500);
    EXPECT_FALSE(four.fullscreen);
    desktop::Options full;
    full.fullscreen = full.fullscreenGiven = true;
    EXPECT_TRUE(run(full).fullscreen);

    // The keys are the launcher's own, apart from the game's.
    auto store = eng::SettingsStore::open(m_dir.file("data"));
    EXPECT_EQ(store->getIntegerForKey("launcher.window.width"), 700);
    EXPECT_EQ(store->getIntegerForKey("launcher.window.fullscreen"), 1);
}

// A damaged store's window is not the player's: a size out of reason gives the default.
TEST_F(DisplayLauncher, ASizeOutOfReasonIsNotUsed) {
    {
        auto store = eng::SettingsStore::open(m_dir.file("data"));
        store->setIntegerForKey("launcher.window.width", 5);
        store->setIntegerForKey("launcher.window.height", 1 << 30);
    }
    const Seen seen = run({});
    EXPECT_EQ(seen.width, 1024);
    EXPECT_EQ(seen.height, 768);
}

} // namespace
