/*
 * Turns a launch request into stored settings, then opens the game scene on them. The settings are
 * committed before the scene is created, because GameLayer reads THEME_SELECTION from the store
 * while it is built. In the jungle case cityLevel is ignored and the level is 1.
 */
#include "app/LevelShortcuts.h"

#include "game/GameScene.h"
#include "levels/LevelContext.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

bool openLevelShortcut(int cityLevel, bool jungle) {
    auto* store = eng::UserDefault::getInstance();
    if (!store) return false;
    eng::SettingsStore::Batch shortcut(store);
    if (jungle) {
        // What the main menu's jungle button writes.
        store->setIntegerForKey("CurrentLevel", 1);
        store->setBoolForKey("EnteredLevelFirstTime", false);
        store->setBoolForKey("JungleFirstTime", false);
        store->setIntegerForKey("THEME_SELECTION", kJungle);
    } else {
        // What the level selection writes for a tapped city level.
        store->setIntegerForKey("THEME_SELECTION", kCity);
        store->setIntegerForKey("CurrentLevel", cityLevel);
    }
    shortcut.commit();
    auto scene = GameScene::create();
    auto* director = eng::Director::getInstance();
    // Replacing needs a running or pending scene; with neither, this one starts the director.
    if (director->getRunningScene() || director->getTargetScene())
        director->replaceScene(scene.get());
    else
        director->runWithScene(scene.get());
    return true;
}
