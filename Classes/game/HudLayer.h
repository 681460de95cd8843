#pragma once
// The heads-up layer of a game scene: parent of every HUD item and popup of a level. It
// is not scaled: items multiply their 480 x 320 grid positions by the layout factors.
//
// It also keeps the start point of every level, (80, 400) in grid units, and a runner
// placeholder sprite that is never shown.
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

class HudLayer : public eng::Layer {
public:
    static eng::RefPtr<HudLayer> create();
    // Loads the "Hurdle.plist" sheet and builds the hidden placeholder.
    HudLayer();

    // Where every level attempt from the beginning starts (grid units).
    static constexpr eng::Point kStartPoint{80.0f, 400.0f};
    eng::Point getPlayerPosition() const { return kStartPoint; }
    void setVisibilityforPlayer();
    // Null when "run_1-ipad.png" could not be loaded.
    eng::Sprite* getPlayerSprite() const { return m_playerSprite.get(); }

    const char* kindName() const override { return "HudLayer"; }

private:
    eng::RefPtr<eng::Sprite> m_playerSprite;
};
