// GameLayer: touch and key input, the first-touch flag and the level-1 instructions.
//
// The layer only filters touches: a tap on the autorun button starts an autorun, the top
// strip (above 300 grid units, where the HUD sits) is ignored, and nothing is claimed
// while input is blocked. What a touch means to the runner is Player::onTouchBegin's
// business. Every claimed touch sends its release to the runner, also one that began in
// the top strip or on the autorun button, so a held part is never left held.
//
// Touch positions are design points, origin bottom left.
#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "game/GameLayer.h"
#include "runner/Player.h"
#include "actions/Action.h"
#include "base/Log.h"
#include "director/Director.h"

namespace {

constexpr float kTopStrip = 300.0f; // grid units; touches above reach only the HUD
// The play keys' touches: their own ids (the platform numbers the mouse and fingers from
// 1 up), at grid points in the left and right parts clear of every HUD control.
constexpr int kKeyTapTouch = 1001;
constexpr int kKeyHoldTouch = 1002;
constexpr int kKeyAutorunTouch = 1003;
constexpr float kKeyTapX = 60.0f, kKeyTapY = 120.0f;
constexpr float kKeyHoldX = 360.0f, kKeyHoldY = 60.0f;
constexpr int kHudZInstructions = 3;

eng::Vec2 grid(float x, float y) { return {x * mXOffsetFactor, y * mYOffsetFactor}; }

} // namespace

bool GameLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (m_inputBlocked || !touch) return false;
    const eng::Vec2 p = touch->getLocation();
    if (m_autorunButton && m_autorunButton->isVisible() && m_player && !m_player->getSprAutoRun() &&
        m_autorunButton->getBoundingBox().containsPoint(p)) {
        AutoRunClicked(true);
        return true;
    }
    if (p.y <= kTopStrip * mYOffsetFactor && m_player) m_player->onTouchBegin(p);
    return true;
}

void GameLayer::onTouchMoved(eng::Touch*, eng::Event*) {}

void GameLayer::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (m_inputBlocked || !touch) return;
    if (m_player) m_player->onTouchEnded(touch->getLocation());
}

void GameLayer::onTouchCancelled(eng::Touch*, eng::Event*) {}

void GameLayer::onKeyPressed(eng::KeyCode, eng::Event*) {}

void GameLayer::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::KEY_BACK) return;
    playGameEffect("sfx-click.mp3");
    if (!m_shopFromGame && !m_livesPrompt) {
        if (m_levelFailed || m_levelEnd) {
            eng::Log::debug("onHomeBtnClicked");
            onHomeBtnClicked(nullptr);
        } else if (!m_paused) {
            eng::Log::debug("onPauseBtnClicked");
            onPauseBtnClicked(nullptr);
        } else {
            eng::Log::debug("onResumeBtnClicked");
            onResumeBtnClicked(nullptr);
        }
        return;
    }
    if (m_shopFromGame) {
        // The shop opened over the pause screen closes; the pause screen stays up.
        eng::Log::debug("CallBackFromShopScene");
        CallBackFromShopScene();
        onPauseBtnClicked(nullptr);
    }
    // With only the lives prompt open the key does nothing more.
}

bool GameLayer::isPlaying() const { return !m_paused && !m_levelFailed && !m_levelEnd && !m_shop && !m_livesPrompt; }

void GameLayer::onPlayKey(eng::KeyCode key, bool pressed, eng::Event* event) {
    auto& events = eng::Director::getInstance()->getEventDispatcher();
    switch (key) {
    case eng::KeyCode::KEY_SPACE:
    case eng::KeyCode::KEY_UP_ARROW:
        if (!isPlaying()) return; // menus take it (focus)
        event->stopPropagation();
        if (pressed) {
            const eng::Vec2 p = grid(kKeyTapX, kKeyTapY);
            events.touchBegan(kKeyTapTouch, p);
            events.touchEnded(kKeyTapTouch, p);
        }
        return;
    case eng::KeyCode::KEY_DOWN_ARROW:
        if (pressed && isPlaying() && !m_keyHold) {
            event->stopPropagation();
            m_keyHold = true;
            events.touchBegan(kKeyHoldTouch, grid(kKeyHoldX, kKeyHoldY));
        } else if (!pressed && m_keyHold) {
            // Released whatever came up meanwhile: a held part is never left held.
            event->stopPropagation();
            m_keyHold = false;
            events.touchEnded(kKeyHoldTouch, grid(kKeyHoldX, kKeyHoldY));
        }
        return;
    case eng::KeyCode::KEY_A:
        // A tap at the middle of the autorun button, so its own rules (visible, limits,
        // none left: the shop) decide; without the button the key does nothing.
        if (!isPlaying() || !m_autorunButton || !m_autorunButton->isVisible()) return;
        event->stopPropagation();
        if (pressed) {
            const eng::Rect box = m_autorunButton->getBoundingBox();
            const eng::Vec2 p(box.getMidX(), box.getMidY());
            events.touchBegan(kKeyAutorunTouch, p);
            events.touchEnded(kKeyAutorunTouch, p);
        }
        return;
    case eng::KeyCode::KEY_P:
        if (m_levelFailed || m_levelEnd || m_shop || m_shopFromGame || m_livesPrompt) return;
        event->stopPropagation();
        if (!pressed) onKeyReleased(eng::KeyCode::KEY_BACK, event);
        return;
    default: return;
    }
}

void GameLayer::SetFirstTouch(bool value) {
    if (m_popupTitle) {
        for (auto* part : {&m_popupTitle, &m_popupPicture, &m_topFrame, &m_bottomFrame, &m_highScoreBadge}) {
            if (*part) (*part)->removeFromParentAndCleanup(true);
            part->reset();
        }
    }
    if (m_player) m_player->setVisibilityforPlayer(true);
    m_firstTouch = value;
}

void GameLayer::ShowandHideInstructions(int level) {
    // Level 1 only: the first city level and every jungle start ("CurrentLevel" is 1 there).
    if (level != 1 || !m_hudLayer) return;
    const bool jungle = m_theme == kJungle;
    const eng::Color3B tint = jungle ? eng::Color3B::WHITE : eng::Color3B::BLUE;
    // The captions take a pale blue: a tint multiplies every pixel, and pure blue leaves
    // no light pixel brighter than 7 % luminance, so no plate could keep its words
    // readable under it (2.4:1 at best, against the 4.5:1 text needs).
    const eng::Color3B captionTint = jungle ? eng::Color3B::WHITE : eng::Color3B(150, 190, 255);

    m_instructionImage = eng::Sprite::create("Instruct.png");
    if (m_instructionImage) {
        m_instructionImage->setPosition(grid(240, 60));
        m_hudLayer->addChild(m_instructionImage.get(), kHudZInstructions);
    }

    m_autorunGlow = eng::Sprite::create("particle_green.png");
    if (m_autorunGlow) {
        m_autorunGlow->setPosition(grid(430, 150)); // over the autorun button
        m_autorunGlow->setScale(0.4f);
        m_hudLayer->addChild(m_autorunGlow.get(), kHudZInstructions);
        m_autorunGlow->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 60.0f).get()));
    }

    m_autorunArrow = eng::Sprite::create("autorun_arrow.png");
    if (m_autorunArrow) {
        m_autorunArrow->setPosition(grid(410, 200));
        m_autorunArrow->setScale(0.5f);
        m_autorunArrow->setColor(tint);
        m_hudLayer->addChild(m_autorunArrow.get(), kHudZInstructions);
        // The captions sit to the arrow's left, in its own (unscaled) coordinates.
        const eng::Size size = m_autorunArrow->getContentSize();
        if (auto caption = eng::Sprite::create("makeshimrunauto.png")) {
            caption->setPosition(eng::Vec2(-4.2f * size.width, size.height));
            caption->setColor(captionTint);
            m_autorunArrow->addChild(caption.get());
        }
        if (auto limit = eng::Sprite::create(jungle ? "max10perSession.png" : "max2perlvl.png")) {
            limit->setPosition(eng::Vec2(-4.2f * size.width, size.height / 3.0f));
            limit->setColor(captionTint);
            m_autorunArrow->addChild(limit.get());
        }
    }

    if (m_instructionImage) {
        // 7.5 s of fading, then the whole overlay goes.
        m_instructionImage->runAction(eng::Sequence::create(
            eng::FadeTo::create(2.5f, 100), eng::FadeTo::create(2.5f, 50), eng::FadeTo::create(2.5f, 0),
            eng::CallFunc::create([this] { HideInstructionImage(); })));
    }
}

void GameLayer::HideInstructionImage() {
    for (auto* sprite : {&m_instructionImage, &m_autorunArrow, &m_autorunGlow}) {
        if (!*sprite) continue;
        // Kept alive until the end of this pass: the instruction image's own action calls this.
        eng::RefPtr<eng::Sprite> gone = *sprite;
        sprite->reset();
        gone->stopAllActions();
        gone->removeFromParentAndCleanup(true);
        // The overlay's end gives touches back, but not in the middle of an autorun: that
        // one holds them until its warning.
        if (sprite == &m_autorunArrow && !(m_player && m_player->isAutorunHoldingTouches())) m_inputBlocked = false;
    }
}

void GameLayer::MakeVisibleFalse() {
    if (!m_autorunMessageLabel) return;
    setAutorunMessage("He Will Run Himself");
    m_autorunMessageLabel->setVisible(false);
}
