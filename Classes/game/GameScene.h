#pragma once
// The playing scene. From back to front: the scenery (`Background`), the play layer
// (`GameLayer`, scaled into grid units), the unscaled layer (runner, ground tiles and
// other level sprites in design points), an empty top layer and the heads-up layer at z 3.
//
// Building the scene loads the level at once ("CurrentLevel", or the endless run when
// "THEME_SELECTION" is 2); menus open it with GameScene::create() once those settings are
// written. Its destructor takes the layers down in a fixed order: the unscaled layer's
// content, the scenery, the heads-up layer, the play layer, the top layer.
#include "base/Ref.h"
#include "scene/Layer.h"

class Background;
class GameLayer;
class HudLayer;

class GameScene : public eng::Scene {
public:
    static eng::RefPtr<GameScene> create();
    GameScene();
    ~GameScene() override;

    GameLayer* getGameLayer() const { return m_gameLayer.get(); }
    HudLayer* getHudLayer() const { return m_hudLayer.get(); }
    Background* getBackground() const { return m_background.get(); }
    eng::Layer* getUnscaledLayer() const { return m_unscaledLayer.get(); }

    // Builds the scenery bands for the game layer, then loads the level.
    void onLoadLevel();

    const char* kindName() const override { return "GameScene"; }

private:
    void init();

    // In the scene's own order.
    eng::RefPtr<HudLayer> m_hudLayer;
    eng::RefPtr<GameLayer> m_gameLayer;
    eng::RefPtr<Background> m_background;
    eng::RefPtr<eng::Node> m_emptySlot; // stays empty
    eng::RefPtr<eng::Layer> m_unscaledLayer;
    eng::RefPtr<eng::Layer> m_topLayer; // stays empty
};
