#include "MenuScene.h"

#include "AppGlobals.h"

eng::RefPtr<MenuScene> MenuScene::create() {
    auto scene = eng::makeRef<MenuScene>();
    m_iShowAd = 0; // a new main menu restarts the interstitial counter
    return scene;
}
