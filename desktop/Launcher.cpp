#include "Launcher.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdlib.h>
#include <filesystem>
#include <memory>
#include <optional>

#include "services/AdsPrioritywrapper.h"
#include "services/DesktopInterfaceManager.h"
#include "ExitPrompt.h"
#include "app/GameApp.h"
#include "Backends.h"
#include "InputScript.h"
#include "LevelFile.h"
#include "LevelPreview.h"
#include "LogFile.h"
#include "OptionsOverlay.h"
#include "app/LevelShortcuts.h"
#include "Product.h"
#include "ResourceCheck.h"
#include "RunOutput.h"
#include "Signals.h"
#include "Snapshot.h"
#include "WindowMemory.h"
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

// Whether `path` lies in the folder `dir` (both made absolute and normal first).
bool isInside(const fs::path& path, const fs::path& dir) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec).lexically_normal();
    const fs::path d = fs::weakly_canonical(dir, ec).lexically_normal();
    const auto rel = p.lexically_relative(d);
    return !d.empty() && !rel.empty() && *rel.begin() != "..";
}

// A --set value as the store's typed value: true/false a bool, a whole number an int, any
// other decimal a float.
bool parseSetting(const std::string& key, const std::string& value, eng::SettingsStore::Value& out,
                  std::string& error) {
    if (value == "true" || value == "false") {
        out = value == "true";
        return true;
    }
    char* end = nullptr;
    errno = 0;
    long i = std::strtol(value.c_str(), &end, 10);
    if (!value.empty() && *end == '\0' && errno == 0 && i >= INT32_MIN && i <= INT32_MAX) {
        out = int32_t(i);
        return true;
    }
    float f = std::strtof(value.c_str(), &end);
    if (!value.empty() && *end == '\0' && std::isfinite(f)) {
        out = f;
        return true;
    }
    error = "--set " + key + "=" + value + ": the value must be true, false, a whole number or a decimal number";
    return false;
}

void writeSetting(eng::SettingsStore& store, const std::string& key, const eng::SettingsStore::Value& value) {
    if (const bool* b = std::get_if<bool>(&value))
        store.setBoolForKey(key, *b);
    else if (const int32_t* i = std::get_if<int32_t>(&value))
        store.setIntegerForKey(key, *i);
    else
        store.setFloatForKey(key, std::get<float>(value));
}

// A snapshot as text. Keys and log lines may carry bytes from outside (a damaged store's
// keys, a file name) that are not UTF-8; they are written as U+FFFD instead of failing.
std::string dumpText(const nlohmann::json& j, int indent) {
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// SDL's gamepad mapping databases, read in this order (a later one wins): the resource
// folders' (the last searched first), then the player's own in the data folder.
std::vector<std::string> gamepadMappingFiles(const Options& opt) {
    std::vector<std::string> files;
    const auto roots = eng::FileUtils::getInstance().searchRoots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) files.push_back(*it + "/" + kGamepadMappingFile);
    files.push_back((opt.dataDir.empty() ? defaultDataDir() : opt.dataDir) + "/" + kGamepadMappingFile);
    return files;
}

// The platform's exit dialog on the desktop: the engine-drawn "Quit Mirelock3?" prompt;
// its yes ends the run.
void installExitHandler() {
    DesktopInterfaceManager::shared().setExitHandler([] { ExitPrompt::show(); });
}

} // namespace

// The user's data directory as the XDG base directory rules have it: $XDG_DATA_HOME when
// it is an absolute path (a relative one is ignored), else ~/.local/share.
std::string defaultResourceDir() {
#ifdef __EMSCRIPTEN__
    // The browser and node builds are no installed program: the node build's
    // /proc/self/exe is node's own, and the page names its preloaded folder itself.
    return kResourceDir;
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return kResourceDir; // no way to tell where the program lies: the build's
    if (isInside(exe, kBuildTree)) return kResourceDir;
    // An installed program's data: kInstalledResources leads from the binary's folder to
    // it (an absolute path is taken as it is). Never the build tree's.
    const fs::path installed = kInstalledResources;
    if (installed.is_absolute()) return installed.lexically_normal().string();
    return (exe.parent_path() / installed).lexically_normal().string();
#endif
}

std::string defaultDataDir() {
    const std::string folder = kDataFolderName;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/" + folder;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + folder;
    return "./" + folder + "-data";
}

namespace {

// One run of the game and everything it sets up. However the run ends (an option that
// cannot be honoured, a file that cannot be written, the last frame, the player quitting),
// the destructor tears down in the reverse order of setUp: the input observer and the
// scenes first (their clean-up may still write settings and stop sounds), then the audio
// and font backends (the engine gets back the ones it had), the platform, and last the
// settings store, flushed, with the process-wide pointer to it cleared.
class GameRun {
public:
    GameRun(const Options& opt, const RunHooks* hooks, const StopSignals* signals)
        : m_opt(opt), m_hooks(hooks), m_signals(signals) {}
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;
    ~GameRun();

    // The process exit status.
    int run();

    // The same run for a host loop that calls one frame at a time (the browser's
    // animation ticks): start (0, or the exit status of a run that cannot start), then
    // stepFrame until it returns false, then finish (the exit status). A host-paced run
    // does not wait for a frame's turn itself: the host calls it when the turn has come.
    int start(bool hostPaced) {
        m_hostPaced = hostPaced;
        return setUp();
    }
    // One frame; false when the run has ended (its last frame, a quit) and no frame was
    // or will be played by this call.
    bool stepFrame();
    // The end-of-run screenshot and dump; the exit status.
    int finish();

private:
    struct Setting {
        std::string key;
        eng::SettingsStore::Value value;
    };

    // 0, or the exit status of a run that cannot start.
    int setUp();
    void openStore();
    int openInput();
    int startBackends();
    void connectCallbacks();
    void playFrames();
    void deliverScripted(Director& director);
    void deliver(Director& director, const ScriptEvent& e);
    void recordInput(const eng::InputEvent& e);
    // The app goes to the background: the game is told, and the settings are put on the
    // disk itself (a checkpoint, without waiting for it), as a phone may end a
    // backgrounded app without notice.
    void enterBackground();

    const Options& m_opt;
    const RunHooks* m_hooks = nullptr; // not owned; may be null
    const StopSignals* m_signals = nullptr; // not owned; null: signals keep their default course
    std::unique_ptr<LevelFileRoot> m_levelFile; // --level-file: level 1's file, while the run lasts
    std::vector<ScriptEvent> m_hookEvents;
    std::vector<Setting> m_settings;
    std::unique_ptr<eng::SettingsStore> m_store;
    std::vector<ScriptEvent> m_script;
    size_t m_nextScripted = 0;
    RunOutput m_record;
    Backends m_backends;
    std::unique_ptr<eng::Platform>& m_platform = m_backends.platform;
    std::optional<EngineServices> m_services; // the run's audio and font backends, in the engine
    GameApp m_app;
    std::optional<OptionsOverlay> m_overlay; // F2, over every screen
    RunOutput m_dumpLines;
    bool m_shotsFailed = false; // --screenshot-every stopped after its one message
    bool m_quit = false;
    bool m_hostPaced = false;
    long m_frame = 0;
};

GameRun::~GameRun() {
    eng::WindowGeometry window;
    if (m_store && m_platform && m_platform->windowGeometry(window)) rememberWindow(*m_store, window);
    AdsPrioritywrapper::setClock(nullptr);
    if (Director::hasInstance()) Director::getInstance()->setInputObserver(nullptr);
    if (Director::hasInstance()) Director::getInstance()->setInputFilter(nullptr);
    Director::purge();
    m_services.reset();
    m_platform.reset();
    if (m_store) m_store->flush();
    eng::UserDefault::setInstance(nullptr);
}

int GameRun::run() {
    if (int status = setUp()) return status;
    playFrames();
    return finish();
}

int GameRun::setUp() {
    // The snapshot's log is this run's, as its sound and platform records are.
    Log::resetRepeats();
    Log::clearLines();

    // ---- options that need nothing else
    for (const auto& [key, text] : m_opt.settings) {
        Setting s{key, false};
        std::string error;
        if (!parseSetting(key, text, s.value, error)) {
            std::fprintf(stderr, "mirelock3: %s\n", error.c_str());
            return 2;
        }
        m_settings.push_back(std::move(s));
    }

    // ---- resources: the default folder joins the search when it is there at all
    std::vector<std::string> roots = m_opt.resources;
    for (const auto& r : m_opt.resources) {
        std::error_code ec;
        if (!fs::is_directory(r, ec)) {
            std::fprintf(stderr, "mirelock3: --resources %s: not a folder\n", r.c_str());
            return 1;
        }
    }
    const std::string defaultRoot = defaultResourceDir();
    std::error_code noFolder;
    if (fs::is_directory(defaultRoot, noFolder)) roots.push_back(defaultRoot);
    if (!m_opt.levelFile.empty()) {
        std::string error;
        if (!(m_levelFile = LevelFileRoot::make(m_opt.levelFile, error))) {
            std::fprintf(stderr, "mirelock3: --level-file %s\n", error.c_str());
            return 1;
        }
        roots.insert(roots.begin(), m_levelFile->folder());
    }
    eng::FileUtils::getInstance().setSearchRoots(roots);
    eng::FontCache::getInstance().clear();
    std::vector<std::string> looked = m_opt.resources;
    looked.push_back(defaultRoot);
    if (int status = checkInstall(looked)) return status;

    openStore();
    if (int status = openInput()) return status;
    if (int status = startBackends()) return status;
    connectCallbacks();

    // ---- the launch sequence; --set values go in after its first-launch defaults
    m_app.setBeforeFirstScene([this](eng::SettingsStore& store) {
        eng::SettingsStore::Batch settings(&store); // every --set value in one write
        for (const auto& s : m_settings) writeSetting(store, s.key, s.value);
    });
    m_app.initGLContextAttrs();
    if (!m_app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "mirelock3: launching failed\n");
        return 1;
    }
    if (m_opt.level > 0 || m_opt.jungle || m_levelFile) {
        if (!openLevelShortcut(m_levelFile ? 1 : m_opt.level, m_opt.jungle))
            std::fprintf(stderr, "mirelock3: --level/--jungle: the game scene is not available in this build\n");
    }

    if (m_opt.dumpEvery > 0 && !m_dumpLines.open("--dump", m_opt.dumpFile)) return 1;
    if (m_opt.screenshotEvery > 0) {
        std::error_code ec;
        fs::create_directories(m_opt.screenshotDir, ec);
    }
    return 0;
}

// The settings store, before the first frame. A data folder that cannot hold it still
// gives a store: the game runs with progress kept in memory, and says so once.
void GameRun::openStore() {
    const std::string dataDir = m_opt.dataDir.empty() ? defaultDataDir() : m_opt.dataDir;
    // A level file's run keeps its progress apart from the player's own.
    const bool inMemory = (m_hooks && m_hooks->memoryStore) || !m_opt.levelFile.empty();
    m_store = inMemory ? eng::SettingsStore::openInMemory() : eng::SettingsStore::open(dataDir);
    eng::FileUtils::getInstance().setWritablePath(dataDir);
    eng::UserDefault::setInstance(m_store.get());
}

// The input script to play and the recording to write.
int GameRun::openInput() {
    std::string error;
    if (!m_opt.inputFile.empty() && !loadInputScript(m_opt.inputFile, m_script, error)) {
        std::fprintf(stderr, "mirelock3: %s\n", error.c_str());
        return 1;
    }
    if (!m_opt.recordFile.empty()) {
        if (!m_record.open("--record", m_opt.recordFile)) return 1;
        m_record << "# mirelock3 input recording\n";
    }
    return 0;
}

// The window (or the off-screen renderer or none), the sound device (or none) and the
// font metrics, handed to the engine for the run.
int GameRun::startBackends() {
    BackendChoice choice;
    choice.platform.title = kWindowTitle;
    choice.platform.headless = m_opt.headless;
    choice.platform.windowWidth = m_opt.windowWidth;
    choice.platform.windowHeight = m_opt.windowHeight;
    choice.platform.fullscreen = m_opt.fullscreen;
    choice.platform.softwareRender = m_opt.software;
    choice.platform.icon = eng::FileUtils::getInstance().fullPathForFilename(kWindowIcon);
    choice.platform.vsync = m_opt.vsync;
    if (!m_opt.headless) {
        recallWindow(*m_store, choice.platform, m_opt.windowGiven, m_opt.fullscreenGiven);
        choice.platform.gamepadMappingFiles = gamepadMappingFiles(m_opt);
    }
    choice.pictures = !m_opt.screenshotFile.empty() || !m_opt.windowScreenshotFile.empty() || m_opt.screenshotEvery > 0 ||
                      (m_hooks && m_hooks->pictures);
    choice.mute = m_opt.mute;
    std::string error;
    if (!desktop::startBackends(choice, m_backends, error)) {
        std::fprintf(stderr, "mirelock3: %s\n", error.c_str());
        if (!m_opt.headless)
            std::fprintf(stderr, "mirelock3: without a window, run it with --headless, or give it a virtual display: "
                                 "xvfb-run -a mirelock3\n");
        return 1;
    }
    m_services.emplace(m_backends);
    m_overlay.emplace(m_store.get(), eng::AudioEngine::getInstance());

    auto& audio = eng::AudioEngine::getInstance();
    audio.clearRequests();
    audio.setFrame(0);
    DesktopInterfaceManager::shared().clearCalls();
    installExitHandler();
    return 0;
}

void GameRun::enterBackground() {
    m_app.applicationDidEnterBackground();
    if (m_store) m_store->flush();
}

void GameRun::connectCallbacks() {
    ::srandom(m_opt.seed ? *m_opt.seed : unsigned(std::time(nullptr)));
    // The advertisement pacing reads the time of day. Headless (or with --clock) it is a
    // clock that starts at a fixed time and advances 1/60 s a frame, so runs with the
    // same seed and input are the same whenever they run; windowed runs keep the real one.
    if (m_opt.headless || m_opt.clockStart) {
        const long start = m_opt.clockStart.value_or(kVirtualClockStart);
        AdsPrioritywrapper::setClock([this, start] { return int((start + m_frame / 60) % 86400); });
    }

    Director* director = Director::getInstance();
    director->setCurrentFrame(0);
    director->setDebugDrawEnabled(m_opt.debugDraw);
    director->setInputFilter([this](const eng::InputEvent& e) { return m_overlay->filter(e); });

    eng::PlatformCallbacks callbacks;
    callbacks.onQuit = [this] { m_quit = true; };
    callbacks.onEnterBackground = [this] {
        if (m_record) m_record << formatScriptEvent({ScriptEvent::Kind::Background, m_frame}) << '\n';
        enterBackground();
    };
    callbacks.onEnterForeground = [this] {
        if (m_record) m_record << formatScriptEvent({ScriptEvent::Kind::Foreground, m_frame}) << '\n';
        m_app.applicationWillEnterForeground();
    };
    callbacks.onFocusLost = [this] {
        if (m_record) m_record << formatScriptEvent({ScriptEvent::Kind::FocusLost, m_frame}) << '\n';
        m_app.applicationDidLoseFocus();
    };
    callbacks.onToggleDebugDraw = [director] { director->setDebugDrawEnabled(!director->isDebugDrawEnabled()); };
    m_platform->setCallbacks(callbacks);

    if (m_record) director->setInputObserver([this](const eng::InputEvent& e) { recordInput(e); });
}

void GameRun::recordInput(const eng::InputEvent& e) {
    ScriptEvent s{};
    s.frame = m_frame;
    s.id = static_cast<uint32_t>(e.id); // scripts write ids as unsigned
    s.x = e.point.x;
    s.y = e.point.y;
    switch (e.type) {
    case eng::InputEvent::Type::TouchDown: s.kind = ScriptEvent::Kind::Down; break;
    case eng::InputEvent::Type::TouchMove: s.kind = ScriptEvent::Kind::Move; break;
    case eng::InputEvent::Type::TouchUp:
    case eng::InputEvent::Type::TouchCancel: s.kind = ScriptEvent::Kind::Up; break;
    case eng::InputEvent::Type::KeyDown:
    case eng::InputEvent::Type::KeyUp:
        // The back key is written as "back" (it acts on release; it replays as press and
        // release); other keys the game reads as they come. F3, F11 stay the desktop's.
        if (e.key == eng::KeyCode::KEY_BACK) {
            if (e.type == eng::InputEvent::Type::KeyUp) return;
            s.kind = ScriptEvent::Kind::Back;
            break;
        }
        if (keyName(e.key).empty()) return;
        s.kind = e.type == eng::InputEvent::Type::KeyDown ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
        s.key = e.key;
        s.id = 0;
        break;
    }
    m_record << formatScriptEvent(s) << '\n';
}

// Scripted events of this frame go before the device's, a hook's after the script's.
void GameRun::deliverScripted(Director& director) {
    while (m_nextScripted < m_script.size() && m_script[m_nextScripted].frame <= m_frame)
        deliver(director, m_script[m_nextScripted++]);
    for (const ScriptEvent& e : m_hookEvents) deliver(director, e);
}

void GameRun::deliver(Director& director, const ScriptEvent& e) {
    using K = ScriptEvent::Kind;
    using T = eng::InputEvent::Type;
    switch (e.kind) {
    case K::Down: director.queueInput({T::TouchDown, static_cast<int>(e.id), {e.x, e.y}}); break;
    case K::Move: director.queueInput({T::TouchMove, static_cast<int>(e.id), {e.x, e.y}}); break;
    case K::Up: director.queueInput({T::TouchUp, static_cast<int>(e.id), {e.x, e.y}}); break;
    case K::Back:
        director.queueInput({T::KeyDown, 0, {}, eng::KeyCode::KEY_BACK});
        director.queueInput({T::KeyUp, 0, {}, eng::KeyCode::KEY_BACK});
        break;
    case K::KeyDown: director.queueInput({T::KeyDown, 0, {}, e.key}); break;
    case K::KeyUp: director.queueInput({T::KeyUp, 0, {}, e.key}); break;
    case K::FocusLost:
        if (m_record) m_record << formatScriptEvent(e) << '\n';
        m_app.applicationDidLoseFocus();
        break;
    case K::Background:
        if (m_record) m_record << formatScriptEvent(e) << '\n';
        enterBackground();
        break;
    case K::Foreground:
        if (m_record) m_record << formatScriptEvent(e) << '\n';
        m_app.applicationWillEnterForeground();
        break;
    }
}

void GameRun::playFrames() {
    m_frame = 0;
    while (stepFrame()) {
    }
}

bool GameRun::stepFrame() {
    if (m_opt.frames >= 0 && m_frame >= m_opt.frames) return false;
    Director* director = Director::getInstance();
    auto& audio = eng::AudioEngine::getInstance();
    const double interval = director->getAnimationInterval();
    std::string error;
    // A window waits for the frame's turn on the clock, but every frame advances the
    // game by one interval, as headless: the booster's ramp, timers and actions then
    // play the same in both, and an input script (frames, not times) replays alike.
    // A machine too slow for the interval plays slower rather than differently.
    if (!m_opt.headless && !m_hostPaced) m_platform->waitForNextFrame(interval);
    const float dt = float(interval);
    m_hookEvents.clear();
    if (m_hooks && m_hooks->beforeFrame && !m_hooks->beforeFrame(m_frame, m_hookEvents)) return false;
    director->setCurrentFrame(m_frame);
    audio.setFrame(m_frame);
    deliverScripted(*director);
    m_platform->pollEvents(*director);
    if (m_quit) return false;
    director->mainLoop(dt);
    if (m_hooks && m_hooks->afterFrame) m_hooks->afterFrame(m_frame, *m_platform);

    const bool last = m_opt.frames >= 0 && m_frame + 1 == m_opt.frames;
    const bool everyShot = m_opt.screenshotEvery > 0 && (m_frame + 1) % m_opt.screenshotEvery == 0;
    const bool draw = m_platform->canRender() &&
                      (!m_opt.headless || everyShot || (last && !m_opt.screenshotFile.empty()));
    if (draw && director->isAnimating()) {
        m_platform->beginFrame();
        director->drawScene(*m_platform->renderer());
        m_overlay->draw(*m_platform->renderer());
        m_platform->endFrame();
    }
    if (everyShot && m_platform->canRender() && !m_shotsFailed) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame-%06ld.png", m_frame + 1);
        if (!m_platform->saveScreenshot(m_opt.screenshotDir + name, &error)) {
            std::fprintf(stderr, "mirelock3: --screenshot-every %s%s: %s\n", m_opt.screenshotDir.c_str(), name,
                         error.c_str());
            m_shotsFailed = true;
        }
    }
    // A stop signal ends the run here, after the frame's outputs, as its last frame.
    const int stopSignal = m_signals ? m_signals->received() : 0;
    if (stopSignal)
        Log::write(std::string("run: ") + StopSignals::name(stopSignal) + ": ending after frame " +
                   std::to_string(m_frame));
    if (m_opt.dumpEvery > 0 && (m_frame + 1) % m_opt.dumpEvery == 0)
        m_dumpLines.writeLine(dumpText(makeSnapshot(m_frame + 1, m_store.get()), -1));
    m_record.flush();
    ++m_frame;
    return !stopSignal && !director->isQuitRequested();
}

int GameRun::finish() {
    Director* director = Director::getInstance();
    int status = 0;
    std::string error;
    if (!m_opt.screenshotFile.empty() || !m_opt.windowScreenshotFile.empty()) {
        if (!m_platform->canRender()) {
            status = 1;
        } else {
            if (m_opt.frames < 0 || !m_opt.headless) {
                // Windowed runs drew every frame; make sure the last one is there.
                m_platform->beginFrame();
                director->drawScene(*m_platform->renderer());
                m_overlay->draw(*m_platform->renderer());
                m_platform->endFrame();
            }
            if (!m_opt.screenshotFile.empty() && !m_platform->saveScreenshot(m_opt.screenshotFile, &error)) {
                std::fprintf(stderr, "mirelock3: --screenshot %s: %s\n", m_opt.screenshotFile.c_str(), error.c_str());
                status = 1;
            }
            if (!m_opt.windowScreenshotFile.empty() &&
                !m_platform->saveWindowScreenshot(m_opt.windowScreenshotFile, &error)) {
                std::fprintf(stderr, "mirelock3: --screenshot-window %s: %s\n", m_opt.windowScreenshotFile.c_str(),
                             error.c_str());
                status = 1;
            }
        }
    }
    if (m_shotsFailed) status = 1;
    if (!m_opt.dumpFile.empty()) {
        if (m_opt.dumpEvery > 0) {
            if (m_frame % m_opt.dumpEvery != 0) m_dumpLines.writeLine(dumpText(makeSnapshot(m_frame, m_store.get()), -1));
        } else {
            RunOutput out;
            if (out.open("--dump", m_opt.dumpFile)) out.writeLine(dumpText(makeSnapshot(m_frame, m_store.get()), 2));
            if (!out.close()) status = 1;
        }
    }
    // Every output is checked once more as it closes (what the device refused shows here
    // at the latest); each failure has had its one message.
    if (!m_dumpLines.close()) status = 1;
    if (!m_record.close()) status = 1;
    return status;
}

} // namespace

int runGame(const Options& options, const RunHooks* hooks) {
    GameRun run(options, hooks, nullptr);
    return run.run();
}

struct SteppedRun::Impl {
    explicit Impl(Options o) : options(std::move(o)), run(options, nullptr, nullptr) {}
    Options options;
    GameRun run;
};

SteppedRun::SteppedRun(Options options) : m_impl(std::make_unique<Impl>(std::move(options))) {}
SteppedRun::~SteppedRun() = default;
int SteppedRun::start() { return m_impl->run.start(true); }
bool SteppedRun::step() { return m_impl->run.stepFrame(); }
int SteppedRun::finish() { return m_impl->run.finish(); }

namespace {

// After --help or --version: whether all of it reached standard output (a full disk, a
// closed pipe), said on stderr when not.
bool stdoutWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "mirelock3: cannot write to standard output: %s\n", std::strerror(errno));
    std::clearerr(stdout);
    return false;
}

} // namespace

int runCommandLine(int argc, const char* const* argv) {
    Options options;
    std::string error;
    switch (parseOptions(argc, argv, options, error)) {
    case ParseResult::Help:
        std::fputs(usageText().c_str(), stdout);
        return stdoutWritten() ? 0 : 1;
    case ParseResult::Version:
        std::printf("mirelock3 %s\n", MIRELOCK_VERSION);
        return stdoutWritten() ? 0 : 1;
    case ParseResult::Error:
        std::fprintf(stderr, "mirelock3: %s\n\n%s", error.c_str(), usageText().c_str());
        return 2;
    case ParseResult::Run:
        break;
    }
    // A player's run keeps the terminal quiet: the log goes to its file (see LogFile).
    LogFile logFile;
    if (options.verbose) {
        logFile.useTerminal();
    } else if (!logFile.open(LogFile::defaultDir(kDataFolderName), kLogFileName, &error)) {
        std::fprintf(stderr, "mirelock3: no log file (%s); the log goes to the terminal\n", error.c_str());
        logFile.useTerminal();
    }
    if (options.previewLevel > 0) return runPreview(options);
    const StopSignals signals; // for the whole run, its teardown included
    GameRun run(options, nullptr, &signals);
    return run.run();
}

} // namespace desktop
