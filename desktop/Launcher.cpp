#include "Launcher.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "services/DesktopInterfaceManager.h"
#include "ExitPrompt.h"
#include "app/GameApp.h"
#include "InputScript.h"
#include "app/LevelShortcuts.h"
#include "Snapshot.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/Platform.h"
#include "storage/SettingsStore.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using eng::Director;
using eng::Log;

bool writeSetting(eng::SettingsStore& store, const std::string& key, const std::string& value, std::string& error) {
    if (value == "true" || value == "false") {
        store.setBoolForKey(key, value == "true");
        return true;
    }
    char* end = nullptr;
    errno = 0;
    long i = std::strtol(value.c_str(), &end, 10);
    if (!value.empty() && *end == '\0' && errno == 0 && i >= INT32_MIN && i <= INT32_MAX) {
        store.setIntegerForKey(key, int32_t(i));
        return true;
    }
    float f = std::strtof(value.c_str(), &end);
    if (!value.empty() && *end == '\0' && std::isfinite(f)) {
        store.setFloatForKey(key, f);
        return true;
    }
    error = "--set " + key + "=" + value + ": the value must be true, false, a whole number or a decimal number";
    return false;
}

class JsonLinesWriter {
public:
    bool open(const std::string& path) {
        m_out.open(path, std::ios::binary | std::ios::trunc);
        return bool(m_out);
    }
    void write(const nlohmann::json& j) { m_out << j.dump() << '\n'; m_out.flush(); }

private:
    std::ofstream m_out;
};

// The platform's exit dialog on the desktop: the engine-drawn "Quit Mirelock3?" prompt;
// its yes ends the run.
void installExitHandler() {
    DesktopInterfaceManager::shared().setExitHandler([] { ExitPrompt::show(); });
}

} // namespace

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/mirelock3";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/mirelock3";
    return "./mirelock3-data";
}

int runGame(const Options& opt) {
    // ---- resources
    std::vector<std::string> roots = opt.resources;
    roots.emplace_back(MIRELOCK_RESOURCE_DIR);
    for (const auto& r : opt.resources) {
        std::error_code ec;
        if (!fs::is_directory(r, ec)) {
            std::fprintf(stderr, "mirelock3: --resources %s: not a folder\n", r.c_str());
            return 1;
        }
    }
    eng::FileUtils::getInstance().setSearchRoots(roots);
    eng::FontCache::getInstance().clear();

    // ---- settings store (before the first frame). A data folder that cannot hold it
    // still gives a store: the game runs with progress kept in memory, and says so once.
    const std::string dataDir = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
    std::string error;
    std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::open(dataDir, &error);
    eng::FileUtils::getInstance().setWritablePath(dataDir);
    eng::UserDefault::setInstance(store.get());
    for (const auto& [key, value] : opt.settings) {
        if (!writeSetting(*store, key, value, error)) {
            std::fprintf(stderr, "mirelock3: %s\n", error.c_str());
            eng::UserDefault::setInstance(nullptr);
            return 2;
        }
    }

    // ---- scripted input
    std::vector<ScriptEvent> script;
    if (!opt.inputFile.empty() && !loadInputScript(opt.inputFile, script, error)) {
        std::fprintf(stderr, "mirelock3: %s\n", error.c_str());
        eng::UserDefault::setInstance(nullptr);
        return 1;
    }
    std::ofstream record;
    if (!opt.recordFile.empty()) {
        record.open(opt.recordFile, std::ios::binary | std::ios::trunc);
        if (!record) {
            std::fprintf(stderr, "mirelock3: --record %s: cannot be written\n", opt.recordFile.c_str());
            eng::UserDefault::setInstance(nullptr);
            return 1;
        }
        record << "# mirelock3 input recording\n";
    }

    // ---- platform
    const bool wantPictures = !opt.screenshotFile.empty() || opt.screenshotEvery > 0;
    std::unique_ptr<eng::Platform> platform;
    if (!opt.headless || wantPictures) platform = eng::createSdlPlatform();
    if (!platform) {
        if (!opt.headless) {
            std::fprintf(stderr, "mirelock3: this build has no window backend; run with --headless\n");
            eng::UserDefault::setInstance(nullptr);
            return 1;
        }
        if (wantPictures)
            std::fprintf(stderr, "mirelock3: this build cannot draw; screenshots will not be written\n");
        platform = std::make_unique<eng::NullPlatform>();
    }
    eng::PlatformConfig config;
    config.headless = opt.headless;
    config.windowWidth = opt.windowWidth;
    config.windowHeight = opt.windowHeight;
    config.fullscreen = opt.fullscreen;
    config.mute = opt.mute || opt.headless;
    config.softwareRender = opt.software;
    if (!platform->init(config, &error)) {
        std::fprintf(stderr, "mirelock3: the %s could not start: %s\n", opt.headless ? "off-screen renderer" : "window",
                     error.c_str());
        eng::UserDefault::setInstance(nullptr);
        return 1;
    }

    auto& audio = eng::AudioEngine::getInstance();
    audio.clearRequests();
    audio.setFrame(0);
    audio.setBackend(platform->createAudioBackend());
    DesktopInterfaceManager::shared().clearCalls();
    installExitHandler();

    ::srandom(opt.seed ? *opt.seed : unsigned(std::time(nullptr)));

    Director* director = Director::getInstance();
    director->setCurrentFrame(0);
    director->setDebugDrawEnabled(opt.debugDraw);

    GameApp app;
    bool quit = false;
    eng::PlatformCallbacks callbacks;
    long frame = 0;
    callbacks.onQuit = [&] { quit = true; };
    callbacks.onEnterBackground = [&] {
        if (record) record << formatScriptEvent({ScriptEvent::Kind::Background, frame}) << '\n';
        app.applicationDidEnterBackground();
    };
    callbacks.onEnterForeground = [&] {
        if (record) record << formatScriptEvent({ScriptEvent::Kind::Foreground, frame}) << '\n';
        app.applicationWillEnterForeground();
    };
    callbacks.onToggleDebugDraw = [director] { director->setDebugDrawEnabled(!director->isDebugDrawEnabled()); };
    platform->setCallbacks(callbacks);

    if (record) {
        director->setInputObserver([&](const eng::InputEvent& e) {
            ScriptEvent s{};
            s.frame = frame;
            s.id = e.id;
            s.x = e.point.x;
            s.y = e.point.y;
            switch (e.type) {
            case eng::InputEvent::Type::TouchDown: s.kind = ScriptEvent::Kind::Down; break;
            case eng::InputEvent::Type::TouchMove: s.kind = ScriptEvent::Kind::Move; break;
            case eng::InputEvent::Type::TouchUp:
            case eng::InputEvent::Type::TouchCancel: s.kind = ScriptEvent::Kind::Up; break;
            case eng::InputEvent::Type::KeyDown:
                if (e.key != eng::KeyCode::KEY_BACK) return;
                s.kind = ScriptEvent::Kind::Back;
                break;
            case eng::InputEvent::Type::KeyUp: return; // "back" replays as press and release
            }
            record << formatScriptEvent(s) << '\n';
        });
    }

    app.initGLContextAttrs();
    if (!app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "mirelock3: launching failed\n");
        return 1;
    }
    if (opt.level > 0 || opt.jungle) {
        if (!openLevelShortcut(opt.level, opt.jungle)) {
            std::fprintf(stderr, "mirelock3: --level/--jungle: the game scene is not available in this build\n");
        }
    }

    JsonLinesWriter dumpLines;
    if (opt.dumpEvery > 0 && !dumpLines.open(opt.dumpFile)) {
        std::fprintf(stderr, "mirelock3: --dump %s: cannot be written\n", opt.dumpFile.c_str());
        return 1;
    }
    if (opt.screenshotEvery > 0) {
        std::error_code ec;
        fs::create_directories(opt.screenshotDir, ec);
    }

    // ---- the frame loop
    const double interval = director->getAnimationInterval();
    size_t nextScripted = 0;
    int status = 0;
    for (frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
        const float dt = opt.headless ? float(interval) : platform->waitForNextFrame(interval);
        director->setCurrentFrame(frame);
        audio.setFrame(frame);
        // Scripted events of this frame go first, then the device's.
        while (nextScripted < script.size() && script[nextScripted].frame <= frame) {
            const ScriptEvent& e = script[nextScripted++];
            using K = ScriptEvent::Kind;
            using T = eng::InputEvent::Type;
            switch (e.kind) {
            case K::Down: director->queueInput({T::TouchDown, e.id, {e.x, e.y}}); break;
            case K::Move: director->queueInput({T::TouchMove, e.id, {e.x, e.y}}); break;
            case K::Up: director->queueInput({T::TouchUp, e.id, {e.x, e.y}}); break;
            case K::Back:
                director->queueInput({T::KeyDown, 0, {}, eng::KeyCode::KEY_BACK});
                director->queueInput({T::KeyUp, 0, {}, eng::KeyCode::KEY_BACK});
                break;
            case K::Background:
                if (record) record << formatScriptEvent(e) << '\n';
                app.applicationDidEnterBackground();
                break;
            case K::Foreground:
                if (record) record << formatScriptEvent(e) << '\n';
                app.applicationWillEnterForeground();
                break;
            }
        }
        platform->pollEvents(*director);
        if (quit) break;
        director->mainLoop(dt);

        const bool last = opt.frames >= 0 && frame + 1 == opt.frames;
        const bool everyShot = opt.screenshotEvery > 0 && (frame + 1) % opt.screenshotEvery == 0;
        const bool draw = platform->canRender() && (!opt.headless || everyShot || (last && !opt.screenshotFile.empty()));
        if (draw && director->isAnimating()) {
            platform->beginFrame();
            director->drawScene(*platform->renderer());
            platform->endFrame();
        }
        if (everyShot && platform->canRender()) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame-%06ld.png", frame + 1);
            if (!platform->saveScreenshot(opt.screenshotDir + name, &error))
                Log::write("screenshot: " + opt.screenshotDir + name + ": " + error);
        }
        if (opt.dumpEvery > 0 && (frame + 1) % opt.dumpEvery == 0) dumpLines.write(makeSnapshot(frame + 1, store.get()));
        if (director->isQuitRequested()) {
            ++frame;
            break;
        }
    }

    // ---- the end of the run
    if (!opt.screenshotFile.empty()) {
        if (!platform->canRender()) {
            status = 1;
        } else {
            if (opt.frames < 0 || !opt.headless) {
                // Windowed runs drew every frame; make sure the last one is there.
                platform->beginFrame();
                director->drawScene(*platform->renderer());
                platform->endFrame();
            }
            if (!platform->saveScreenshot(opt.screenshotFile, &error)) {
                std::fprintf(stderr, "mirelock3: --screenshot %s: %s\n", opt.screenshotFile.c_str(), error.c_str());
                status = 1;
            }
        }
    }
    if (!opt.dumpFile.empty()) {
        if (opt.dumpEvery > 0) {
            if (frame % opt.dumpEvery != 0) dumpLines.write(makeSnapshot(frame, store.get()));
        } else {
            std::ofstream out(opt.dumpFile, std::ios::binary | std::ios::trunc);
            if (!out) {
                std::fprintf(stderr, "mirelock3: --dump %s: cannot be written\n", opt.dumpFile.c_str());
                status = 1;
            } else {
                out << makeSnapshot(frame, store.get()).dump(2) << '\n';
            }
        }
    }

    director->setInputObserver(nullptr);
    eng::Director::purge();
    audio.setBackend(nullptr);
    store->flush();
    eng::UserDefault::setInstance(nullptr);
    return status;
}

} // namespace desktop
