#include "GameSession.h"

#include <cstdlib>
#include <stdlib.h>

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

GameSession::GameSession(const SessionConfig& config) {
    eng::Director::purge();
    eng::FileUtils::getInstance().setSearchRoots({config.resources, MIRELOCK_RESOURCE_DIR});
    eng::FontCache::getInstance().clear();
    m_store = eng::SettingsStore::open(m_data.path(), &m_error);
    if (!m_store) return;
    eng::FileUtils::getInstance().setWritablePath(m_data.path());
    eng::UserDefault::setInstance(m_store.get());

    if (config.drawing != Drawing::None) {
        // Mesa's GL needs the offscreen (EGL) video driver; the software renderer the dummy one.
        setenv("SDL_VIDEODRIVER", config.drawing == Drawing::Gl ? "offscreen" : "dummy", 1);
        m_platform = std::make_unique<eng::SdlPlatform>();
        eng::PlatformConfig pc;
        pc.headless = true;
        pc.mute = true;
        pc.softwareRender = config.drawing == Drawing::Software;
        if (!m_platform->init(pc, &m_error)) return;
        const std::string want = config.drawing == Drawing::Gl ? "opengl" : "software";
        if (m_platform->renderDriver() != want) {
            m_error = "wanted the " + want + " renderer, got " + m_platform->renderDriver();
            return;
        }
    }
    auto& audio = eng::AudioEngine::getInstance();
    audio.clearRequests();
    audio.setBackend(nullptr);
    ::srandom(config.seed);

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
    eng::Director::purge();
    eng::AudioEngine::getInstance().setBackend(nullptr);
    m_platform.reset();
    if (m_store) m_store->flush();
    eng::UserDefault::setInstance(nullptr);
}

void GameSession::update() {
    auto* director = eng::Director::getInstance();
    director->setCurrentFrame(m_frame);
    eng::AudioEngine::getInstance().setFrame(m_frame);
    if (m_platform) m_platform->pollEvents(*director);
    director->mainLoop(kFrame);
    ++m_frame;
}

void GameSession::draw() {
    if (!m_platform) return;
    m_platform->beginFrame();
    eng::Director::getInstance()->drawScene(*m_platform->renderer());
    m_platform->endFrame();
    m_platform->sdlRenderer()->finish();
}

GameLayer* GameSession::gameLayer() const {
    auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    return scene ? scene->getGameLayer() : nullptr;
}

std::string GameSession::renderDriver() const { return m_platform ? m_platform->renderDriver() : "none"; }

} // namespace bench
