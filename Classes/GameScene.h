#pragma once
// The playing scene: scenery behind, the game layer in the middle, the heads-up display
// on top. Menus open it with GameScene::create() once the level or theme settings are
// written.
#include "base/Ref.h"
#include "scene/Layer.h"

class GameScene : public eng::Scene {
public:
    static eng::RefPtr<GameScene> create();
    const char* kindName() const override { return "GameScene"; }
};
