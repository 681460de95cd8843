/*
 * Takes the process from launch to the first menu and reacts when the app leaves or returns.
 * Launch opens the view, seeds the saved settings, preloads sounds and sets the layout factors
 * before it runs the main menu, so the first scene finds them ready. Going to the background stops
 * the frame animation and raises a shared flag; returning restarts the animation but leaves that
 * flag set, and the level's resume button clears it.
 */
#include "app/GameApp.h"

#include "services/AdsPrioritywrapper.h"
#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "game/GameLayer.h"
#include "menus/MenuScene.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

using eng::Director;
using eng::GLView;

void GameApp::initGLContextAttrs() {
    eng::GLContextAttrs attrs; // 8/8/8/8 colour, 24 depth, 8 stencil
    eng::Application::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("Mirelock3"));
    director->setAnimationInterval(1.0 / 60.0);
    director->getOpenGLView()->setDesignResolutionSize(1024, 768, GLView::ResolutionPolicy::EXACT_FIT);

    eng::SettingsStore* store = eng::UserDefault::getInstance();
    // The launch's writes go to the disk in one transaction, each guard with what it
    // guards (and last): a kill in the middle of a first launch leaves a first launch.
    eng::SettingsStore::Batch launch(store);
    store->setBoolForKey("JungleFirstTime", false);

    // The two guards are independent: an install that already has "isFirstLaunch" still gets the
    // gift keys here, without its progress being reset.
    if (!store->getBoolForKey("isFirstUpdateLaunch")) {
        store->setBoolForKey("Gift", false);
        store->setBoolForKey("Giftchased", true);
        store->setBoolForKey("isFirstUpdateLaunch", true);
    }

    if (!store->getBoolForKey("isFirstLaunch")) {
        store->setIntegerForKey("NewStarCount", 0);
        store->setIntegerForKey("StoredLevel", 0);
        store->setIntegerForKey("EasyCount", 4);
        store->setIntegerForKey("MediumCount1", 3);
        store->setIntegerForKey("HardCount1", 3);
        store->setBoolForKey("ShowAds", false);
        store->setBoolForKey("sound", true);
        store->setBoolForKey("music", true);
        store->setIntegerForKey("Life", 3);
        store->setIntegerForKey("Star", 0);
        store->setIntegerForKey("level", 1);
        store->setIntegerForKey("levelSet2", 32);
        store->setIntegerForKey("MagnetUpgrade", 0);
        store->setIntegerForKey("AutorunUpgrade", 0);
        store->setIntegerForKey("PlayerType", 1);
        store->setIntegerForKey("AutoRunCount", 3);
        store->setIntegerForKey("APPLAUNCH", 1);
        store->setBoolForKey("isFirstLaunch", true);
    }
    launch.commit();

    auto& audio = eng::AudioEngine::getInstance();
    // Loads rows 0 to 19; the last three of the 23 rows are left out.
    for (int i = 0; i < kPreloadedCount; ++i) {
        const auto& row = kAudioCatalogue[size_t(i)];
        if (row.isMusic)
            audio.preloadBackgroundMusic(row.file);
        else
            audio.preloadEffect(row.file);
    }

    store->setBoolForKey("COMMINGFROMGAMEAPP", true);

    // Grid point (240, 160) becomes (512, 384). Set before any scene exists, because a zero factor
    // would collapse scaled positions to the origin.
    mXOffsetFactor = 1024.0f / 480.0f;
    mYOffsetFactor = 768.0f / 320.0f;

    // The optional hook runs after the settings are seeded and before the menu is created.
    if (m_beforeFirstScene) m_beforeFirstScene(*store);
    director->runWithScene(MenuScene::create().get());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    mEnteredBackGround = true;
}

// Unlike entering the background, losing focus does not stop the animation.
void GameApp::applicationDidLoseFocus() { mEnteredBackGround = true; }

void GameApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AdsPrioritywrapper::getInstance()->AppEnterForeGround();
}
