/*
 * Builds one playing scene, starts its music and loads its level, then takes the layers apart
 * again when the scene dies. The layers are made first and wired to one another by plain pointers,
 * so each must exist before it is handed on. The scene keeps its own reference to each layer
 * besides adding it as a child, which lets the destructor choose when each one is released.
 */
#include "game/GameScene.h"

#include "app/AudioCatalogue.h"
#include "scenery/Background.h"
#include "game/GameLayer.h"
#include "game/HudLayer.h"
#include "storage/SettingsStore.h"

eng::RefPtr<GameScene> GameScene::create() {
    // init() runs after makeRef has returned, so a reference already holds the scene when init()
    // hands `this` to the play layer.
    auto scene = eng::makeRef<GameScene>();
    scene->init();
    return scene;
}

GameScene::GameScene() = default;

void GameScene::init() {
    if (auto* store = eng::UserDefault::getInstance()) {
        eng::SettingsStore::Batch entering(store);
        store->setBoolForKey("EnteredLevelFirstTime", false);
        store->setBoolForKey("JungleFirstTime", false);
    }
    m_background = Background::create();
    addChild(m_background.get(), 0);

    m_hudLayer = HudLayer::create();
    m_topLayer = eng::Layer::create();
    m_unscaledLayer = eng::Layer::create();

    m_gameLayer = GameLayer::create(m_hudLayer.get(), m_unscaledLayer.get(), this);
    m_gameLayer->setUpGame(m_background.get(), m_topLayer.get());

    // Equal z draws in the order added.
    addChild(m_gameLayer.get(), 0);
    addChild(m_unscaledLayer.get(), 0);
    addChild(m_topLayer.get(), 0);
    addChild(m_hudLayer.get(), 3);

    playGameMusic("GT1.mp3");
    // Loading comes last because it uses both the scenery and the play layer, which must be set up
    // by then.
    onLoadLevel();
}

void GameScene::onLoadLevel() {
    if (m_background) m_background->InitialiseGameLayer(m_gameLayer.get(), false);
    if (m_gameLayer) m_gameLayer->LoadLevel();
}

GameScene::~GameScene() {
    // The scenery reaches into the heads-up layer and the play layer, so it goes before
    // them; the play layer's objects remove their own sprites from the unscaled layer,
    // which is emptied first.
    if (m_unscaledLayer) {
        m_unscaledLayer->removeAllChildrenWithCleanup(true);
        removeChild(m_unscaledLayer.get(), true);
        m_unscaledLayer.reset();
    }
    if (m_background) {
        m_background->removeAllChildrenWithCleanup(true);
        removeChild(m_background.get(), true);
        m_background.reset();
    }
    if (m_hudLayer) {
        m_hudLayer->removeAllChildrenWithCleanup(true);
        removeChild(m_hudLayer.get(), true);
    }
    if (m_gameLayer) {
        m_gameLayer->removeAllChildrenWithCleanup(true);
        removeChild(m_gameLayer.get(), true);
        m_gameLayer.reset();
    }
    // Held until here although the layer left the scene above: the play layer was created with a
    // plain pointer to it, so the object outlasts the play layer's release.
    m_hudLayer.reset();
    if (m_topLayer) {
        removeChild(m_topLayer.get(), true);
        m_topLayer.reset();
    }
}
