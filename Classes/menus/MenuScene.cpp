#include "menus/MenuScene.h"

#include "app/AppGlobals.h"

eng::RefPtr<MenuScene> MenuScene::create() { return eng::makeRef<MenuScene>(); }

MenuScene::MenuScene() {
    m_iShowAd = 0; // a new main menu restarts the interstitial counter
    m_layer = MenuLayer::create();
    addChild(m_layer.get(), 1);
}
