/*
 * Loads the hurdle sprite frames and adds one runner sprite as a child, kept invisible and scaled
 * to zero.
 */
#include "game/HudLayer.h"

#include "director/Director.h"

eng::RefPtr<HudLayer> HudLayer::create() { return eng::makeRef<HudLayer>(); }

HudLayer::HudLayer() {
    eng::Director::getInstance()->getSpriteFrameCache().addSpriteFramesWithFile("Hurdle.plist");
    m_playerSprite = eng::Sprite::create("run_1-ipad.png");
    if (m_playerSprite) {
        m_playerSprite->setVisible(false);
        m_playerSprite->setScale(0.0f);
        m_playerSprite->setPosition(kStartPoint);
        addChild(m_playerSprite.get());
    }
}

void HudLayer::setVisibilityforPlayer() {
    // Hides the sprite; the check covers an image that failed to load.
    if (m_playerSprite) m_playerSprite->setVisible(false);
}
