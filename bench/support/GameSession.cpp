/*
 * Runs the game inside the benchmark's own process, always headless, and steps it one fixed frame
 * at a time. The constructor sets up search folders, settings store, backends and engine services
 * in that order, then launches the app and may jump straight into a level. update() then advances
 * the director and draw() renders what it holds. A failed step records its reason in m_error and
 * ends the setup early, so later code has to cope with members that were never filled.
 */
#include "GameSession.h"

#include <cstdlib>
#include <stdlib.h>

#include "Product.h"
#include "app/GameApp.h"
#include "app/LevelShortcuts.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "game/GameScene.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/sdl/SdlRenderer.h"
#include "storage/SettingsStore.h"

namespace bench {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

// A failure returns normally instead of throwing, so the destructor still runs on a half-built
// session and callers have to look at error() before the first frame.
GameSession::GameSession(const SessionConfig& config) {
    eng::Director::purge();
    eng::FileUtils::getInstance().setSearchRoots({config.resources, desktop::kResourceDir});
    eng::FontCache::getInstance().clear();
    m_store = eng::SettingsStore::open(m_data.path(), &m_error);
    if (!m_store) return;
    eng::FileUtils::getInstance().setWritablePath(m_data.path());
    eng::UserDefault::setInstance(m_store.get());

    // The launcher's own choice for a headless run, drawing off-screen when asked to.
    desktop::BackendChoice choice;
    choice.platform.title = desktop::kWindowTitle;
    choice.platform.headless = true;
    choice.platform.softwareRender = config.drawing == Drawing::Software;
    choice.pictures = config.drawing != Drawing::None;
    // Mesa's GL needs the offscreen (EGL) video driver; the software renderer the dummy one.
    if (choice.pictures) setenv("SDL_VIDEODRIVER", config.drawing == Drawing::Gl ? "offscreen" : "dummy", 1);
    if (!desktop::startBackends(choice, m_backends, m_error)) return;
    // This moves the audio and font backends out of m_backends and into the engine; only the
    // platform stays behind, for update() and the destructor to use.
    m_services.emplace(m_backends);
    if (choice.pictures) {
        // A build that cannot draw still starts here, with a null platform. The cast then yields
        // null and the check below turns that into an error, with "none" as the driver it got.
        m_sdl = dynamic_cast<eng::SdlPlatform*>(m_backends.platform.get());
        const std::string want = config.drawing == Drawing::Gl ? "opengl" : "software";
        if (!m_sdl || m_sdl->renderDriver() != want) {
            m_error = "wanted the " + want + " renderer, got " + renderDriver();
            return;
        }
    }
    eng::AudioEngine::getInstance().clearRequests();
    ::srandom(config.seed);

    // The app object lives only until the constructor returns; from then on the frames run through
    // the Director singleton.
    GameApp app;
    app.initGLContextAttrs();
    if (!app.applicationDidFinishLaunching()) {
        m_error = "launching failed";
        return;
    }
    if ((config.cityLevel > 0 || config.jungle) && !openLevelShortcut(config.cityLevel, config.jungle))
        m_error = "the game scene could not be opened";
}

GameSession::~GameSession() {
    // As the launcher ends a run: scenes, then the engine's backends, the platform, the store.
    eng::Director::purge();
    // Destroying the services puts the previous audio and font backends back while the platform
    // still exists. The store is flushed and detached from UserDefault in this body, because
    // m_store itself is freed only after the body ends.
    m_services.reset();
    m_backends.platform.reset();
    if (m_store) m_store->flush();
    eng::UserDefault::setInstance(nullptr);
}

// The director and the audio engine get the same frame number before input is polled, so whatever
// happens in this step belongs to one frame. The first step is frame 0, and frames() afterwards
// gives the number of completed steps.
void GameSession::update() {
    auto* director = eng::Director::getInstance();
    director->setCurrentFrame(m_frame);
    eng::AudioEngine::getInstance().setFrame(m_frame);
    if (m_backends.platform) m_backends.platform->pollEvents(*director);
    director->mainLoop(kFrame);
    ++m_frame;
}

void GameSession::draw() {
    // Null when drawing is off, which makes draw() a no-op that callers need not guard.
    if (!m_sdl) return;
    m_sdl->beginFrame();
    eng::Director::getInstance()->drawScene(*m_sdl->renderer());
    m_sdl->endFrame();
    m_sdl->sdlRenderer()->finish();
}

bool GameSession::openJungle() { return openLevelShortcut(0, true); }

GameLayer* GameSession::gameLayer() const {
    auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    return scene ? scene->getGameLayer() : nullptr;
}

std::string GameSession::renderDriver() const { return m_sdl ? m_sdl->renderDriver() : "none"; }

} // namespace bench
