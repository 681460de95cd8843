// What the launcher hands the engine: the one choice of backends (which run gets a window,
// a sound device and the rasteriser's font metrics, and that a run without them behaves as
// one with them) and the folder the settings live in.
#include <gtest/gtest.h>

#include <string>

#include "Backends.h"
#include "Launcher.h"
#include "ScopedEnv.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"

namespace {

using test::ScopedEnv;

// Both flags default to off, so choice(false) is a plain windowed run and choice(true) a headless
// one without pictures.
desktop::BackendChoice choice(bool headless, bool pictures = false, bool mute = false) {
    desktop::BackendChoice c;
    c.platform.title = "Backend test";
    c.platform.headless = headless;
    c.pictures = pictures;
    c.mute = mute;
    return c;
}

// The cast tells the silent backend from a real one by its run-time type. A null pointer also
// gives false here and would pass for a sound device, so check that the pointer is set first.
bool isNull(const eng::AudioBackend* audio) { return dynamic_cast<const eng::NullAudioBackend*>(audio) != nullptr; }

TEST(Backends, EachRunGetsTheBackendsItNeedsAndOneLogLineForAMissingDevice) {
    struct Case {
        const char* name;
        desktop::BackendChoice choice;
        const char* audioDriver;
        bool draws, soundDevice;
        const char* logged; // the one log line's subject, or "" for none
    };
    // The headless rows name a driver that the windowed row can open, so their silence comes from
    // the choice of backends and not from a failing device, and nothing is logged. The row without
    // a usable device stops at the opening bracket, which leaves the reason that follows it open.
    const Case cases[] = {
        {"windowed", choice(false), "dummy", true, true, ""},
        {"windowed, --mute", choice(false, false, true), "dummy", true, false, "audio: no sound device (muted)"},
        {"windowed, no usable device", choice(false), "no-such-driver", true, false, "audio: no sound device ("},
        {"headless", choice(true), "dummy", false, false, ""},
        {"headless with screenshots", choice(true, true), "dummy", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SDL reads its driver names from the environment when it starts, so both must be set
        // before startBackends. The dummy video driver needs no display.
        ScopedEnv video("SDL_VIDEODRIVER", "dummy");
        ScopedEnv audio("SDL_AUDIODRIVER", c.audioDriver);
        // A new capture for each case, in place before the backends start, keeps the count of
        // lines to this case alone.
        eng::LogCapture log;
        desktop::Backends b;
        std::string error;
        ASSERT_TRUE(desktop::startBackends(c.choice, b, error)) << error;
        // Fatal, because all three pointers are used below.
        ASSERT_TRUE(b.platform && b.audio && b.fonts);
        EXPECT_EQ(b.platform->canRender(), c.draws);
        EXPECT_EQ(!isNull(b.audio.get()), c.soundDevice);
        EXPECT_FALSE(dynamic_cast<eng::NullFontBackend*>(b.fonts.get())) << "text is measured by the rasteriser";
        // An empty string has the terminator as its first character, so it takes the else branch.
        // In this branch the size check is fatal because lines()[0] is read next.
        if (*c.logged) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find("playing silently"), std::string::npos) << log.lines()[0];
        } else {
            // The message is only built when the expectation fails, so front() is never called on
            // an empty log.
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        }
    }
}

TEST(Backends, HeadlessRunsMeasureTextExactlyAsWindowedOnes) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    desktop::Backends windowed, headless;
    std::string error;
    ASSERT_TRUE(desktop::startBackends(choice(false), windowed, error)) << error;
    ASSERT_TRUE(desktop::startBackends(choice(true), headless, error)) << error;
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    for (const char* text : {"WWWW", "iiii", "Level 12", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(headless.fonts->measure(font, 36, text), windowed.fonts->measure(font, 36, text));
    }
    // Both strings have four letters. An estimate with one width per character would make them
    // equal, and equal widths can't pass a test for more than double.
    EXPECT_GT(headless.fonts->measure(font, 36, "WWWW").width, 2 * headless.fonts->measure(font, 36, "iiii").width)
        << "real glyph widths, not an estimate";
}

TEST(Backends, TheServicesOfARunAreGivenBackAfterIt) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    // The engine's backends are compared by address, so the same objects must be back at the end,
    // not merely similar ones.
    eng::FontBackend* before = &eng::FontCache::getInstance().backend();
    eng::AudioBackend* audioBefore = &eng::AudioEngine::getInstance().backend();
    desktop::Backends b;
    std::string error;
    ASSERT_TRUE(desktop::startBackends(choice(false), b, error)) << error;
    eng::AudioBackend* device = b.audio.get();
    {
        // The inner block sets the lifetime of the services: they end at its brace, while b still
        // owns the backends. The object needs its name, as an unnamed temporary would be gone
        // before the checks.
        const desktop::EngineServices services(b);
        EXPECT_EQ(&eng::AudioEngine::getInstance().backend(), device);
        EXPECT_NE(&eng::FontCache::getInstance().backend(), before);
    }
    EXPECT_EQ(&eng::FontCache::getInstance().backend(), before);
    EXPECT_EQ(&eng::AudioEngine::getInstance().backend(), audioBefore);
}

TEST(Backends, TheDataFolderFollowsTheXdgRules) {
    struct Case {
        const char* name;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // A relative, empty or unset XDG_DATA_HOME falls back to .local/share under HOME, so /home/p
    // gives /home/p/.local/share/mirelock3. With neither variable the folder is relative to the
    // working directory.
    const Case cases[] = {
        {"XDG_DATA_HOME", "/x/data", "/home/p", "/x/data/mirelock3"},
        {"a relative XDG_DATA_HOME is ignored", "rel/data", "/home/p", "/home/p/.local/share/mirelock3"},
        {"empty XDG_DATA_HOME", "", "/home/p", "/home/p/.local/share/mirelock3"},
        {"no XDG_DATA_HOME", nullptr, "/home/p", "/home/p/.local/share/mirelock3"},
        {"no home either", nullptr, nullptr, "./mirelock3-data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are overridden in every case, nullptr included, so that the values of the
        // machine running the test don't decide the result.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(desktop::defaultDataDir(), c.expected);
    }
}

} // namespace
