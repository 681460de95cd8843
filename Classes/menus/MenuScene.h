#pragma once
// The main-menu scene: one MenuLayer (z 1). Whoever opens the menu creates a new
// MenuScene and makes it the running scene. Creating one restarts the interstitial
// counter m_iShowAd.
#include "menus/MenuLayer.h"
#include "scene/Layer.h"

class MenuScene : public eng::Scene {
public:
    static eng::RefPtr<MenuScene> create();
    MenuScene();

    MenuLayer* getMenuLayer() const { return m_layer.get(); }
    const char* kindName() const override { return "MenuScene"; }

private:
    eng::RefPtr<MenuLayer> m_layer; // also our child
};
