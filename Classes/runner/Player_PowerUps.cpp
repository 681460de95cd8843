// Player: the three power-ups. The magnet (a pickup) shows a ring round him and lets the
// obstacle manager pull stars to him for 2 · level + 5 s. The autorun (the HUD button or a
// pickup) plays the level by itself for 10 s: invisible markers make him jump, roll and
// stop rolling, and the player's touches are off until the warning at 8 s. The booster (a
// pickup) raises the run speed to 15 m/s and lets it fall back to 10.
//
// The effect sprites live in the unscaled layer at z 4, over the runner, and follow his
// body every update (ExtraEffectsforPlayer). The booster's frame count is one for the whole
// program: a new runner (each level load) continues it.
#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "levels/LevelContext.h"
#include "levels/ObstacleTypes.h"
#include "runner/Player.h"
#include "actions/Action.h"

namespace {

constexpr int kEffectZ = 4;
constexpr float kEffectLeadX = 3.0f; // grid units ahead of the body centre
constexpr float kEffectLiftY = 2.0f; // grid units above it, once following

// Magnet: seconds, with its level from the shop.
constexpr float kMagnetBase = 5.0f;
constexpr float kMagnetWarnBefore = 2.0f;
constexpr float kMagnetPerLevel = 2.0f;

// Autorun: seconds.
constexpr float kAutorunWarning = 8.0f;
constexpr float kAutorunLength = 10.0f;
constexpr float kAutorunTurn = 0.6f; // s per turn of the ring
constexpr uint8_t kWarnedOpacity = 150;

// The taps an autorun plays: a left-part tap and a right-part release, in design points.
eng::Point autorunTap() { return {160.0f * mXOffsetFactor, 90.0f}; }
eng::Point autorunRelease() { return {300.0f * mXOffsetFactor, 90.0f}; }

// Booster: frames of speeding up, then of slowing down, at one a frame.
constexpr int kBoostUpUntil = 180;
constexpr int kBoostDownUntil = 360;
constexpr float kTopSpeed = 15.0f;   // m/s
constexpr float kAfterBoost = 10.0f; // m/s

// Two parts of a pulse, `times` over.
eng::RefPtr<eng::Repeat> pulse(float first, float second, unsigned times) {
    auto once = eng::Sequence::create(eng::ScaleTo::create(0.2f, first), eng::ScaleTo::create(0.2f, second));
    return eng::Repeat::create(once.get(), times);
}

void removeEffect(eng::RefPtr<eng::Sprite>& sprite) {
    if (!sprite) return;
    sprite->removeFromParentAndCleanup(true);
    sprite.reset();
}

} // namespace

int Player::boosterFrame = 1;

// ------------------------------------------------------------------ magnet

void Player::StartMagnetEffect() {
    removeMagnetEffectFromPlayer();
    magnetTouched = true;
    magnetTime = 0.0f; // a second magnet restarts the time; a warning given stays given
    const eng::Point p = gameLayer ? gameLayer->getPlayerPos() : getPlayerPos();
    magnetSprite = eng::Sprite::create("MagnetCircle.png");
    if (!magnetSprite) return;
    magnetSprite->setPosition(eng::Vec2((p.x + kEffectLeadX) * xOff, p.y * yOff));
    magnetSprite->setScale(0.95f, 1.0f);
    if (auto* layer = unscaledLayer()) layer->addChild(magnetSprite.get(), kEffectZ);
    if (auto magnet = eng::Sprite::create("Magnet.png")) {
        const eng::Size ring = magnetSprite->getContentSize(); // in the ring's own units
        magnet->setPosition(eng::Vec2(ring.width, ring.height / 2.0f));
        magnet->setScale(0.5f);
        magnet->setRotation(90.0f);
        magnetSprite->addChild(magnet.get());
    }
}

void Player::removeMagnetEffectFromPlayer() { removeEffect(magnetSprite); }

// ------------------------------------------------------------------ autorun

void Player::setAutoRun() { StartAutoRunEffect(); }

void Player::StartAutoRunEffect() {
    removeAutoRunEffectFromPlayer();
    autorunOn = true;
    autorunTime = 0.0f;
    const eng::Point p = gameLayer ? gameLayer->getPlayerPos() : getPlayerPos();
    autorunSprite = eng::Sprite::create("CircularParticle1.png");
    if (autorunSprite) {
        autorunSprite->setPosition(eng::Vec2((p.x + kEffectLeadX) * xOff, p.y * yOff));
        autorunSprite->setScale(1.1f, 1.2f);
        if (auto* layer = unscaledLayer()) layer->addChild(autorunSprite.get(), kEffectZ);
        autorunSprite->runAction(eng::RepeatForever::create(eng::RotateBy::create(kAutorunTurn, 360.0f).get()));
    }
    playGameEffect("PowerUp.mp3");
}

void Player::removeAutoRunEffectFromPlayer() { removeEffect(autorunSprite); }

void Player::finishAutorun() {
    autorunEndPending = false;
    if (!autorunOn && !autorunSprite) return; // finished already: nothing more happens
    onTouchEnded(autorunRelease()); // ends a roll the autorun held
    autorunTime = 0.0f;
    autorunOn = false;
    autorunWarned = false;
    if (gameLayer) gameLayer->EnableAutoRunBtn(true);
    removeAutoRunEffectFromPlayer();
}

void Player::onAutorunMarker(int type) {
    using namespace obstacletype;
    if (!autorunOn) return; // without an autorun a marker is nothing
    switch (type) {
    case kJumpMarker:
        // Letting go of a rope rebuilds the body: not inside the world step.
        if (onRope && !skating) {
            tapPending = true;
        } else {
            onTouchBegin(autorunTap());
            onTouchEnded(autorunTap());
        }
        break;
    case kRollMarker:
        // The update rolls; the roll lasts while the right part counts as held.
        rightHeld = true;
        rollRequested = true;
        rollforPlayer = true;
        break;
    case kExitMarker:
        onTouchEnded(autorunRelease());
        if (autorunEndPending) finishAutorun();
        break;
    default: break;
    }
}

// ------------------------------------------------------------------ every update

void Player::ExtraEffectsforPlayer(float dt) {
    if (!body) return;
    // 1, 2. The effects follow him, or the ball while he rolls: where updatePlayer puts the
    // roll sprite in this frame, not where it was in the last.
    const eng::Point p(body->GetPosition().x * kPtm, body->GetPosition().y * kPtm);
    const eng::Vec2 at = rollSprite ? eng::Vec2(p.x * xOff, p.y * yOff)
                                    : eng::Vec2((p.x + kEffectLeadX) * xOff, (p.y + kEffectLiftY) * yOff);
    if (autorunSprite) autorunSprite->setPosition(at);
    if (magnetSprite) magnetSprite->setPosition(at);
    placeSmoke();

    // 3 to 5. The autorun: the warning gives the touches back; at the end it waits for a
    // roll to end.
    if (autorunOn) autorunTime += dt;
    if (autorunTime > kAutorunWarning && !autorunWarned) {
        autorunWarned = true;
        if (gameLayer) gameLayer->setInputBlocked(false);
        if (autorunSprite) {
            autorunSprite->setOpacity(kWarnedOpacity);
            autorunSprite->runAction(pulse(1.2f, 0.6f, 4).get());
        }
    }
    if (autorunTime > kAutorunLength) {
        if (sprite) sprite->setOpacity(255);
        if (rollSprite) rollSprite->setOpacity(255);
        if (rollSprite)
            autorunEndPending = true;
        else
            finishAutorun();
    }

    // 6 to 8. The magnet: a warning two seconds before it ends.
    if (magnetTouched) magnetTime += dt;
    const float magnetEnd = kMagnetPerLevel * float(magnetLevel) + kMagnetBase;
    if (magnetTime > magnetEnd - kMagnetWarnBefore && !magnetWarned) {
        magnetWarned = true;
        if (magnetSprite) magnetSprite->runAction(pulse(0.0f, 0.75f, 3).get());
    }
    if (magnetTime > magnetEnd) {
        magnetTouched = false;
        magnetTime = 0.0f;
        magnetWarned = false;
        removeMagnetEffectFromPlayer();
    }
}

void Player::HideMagnetandAutoRun(bool visible) {
    if (autorunSprite) autorunSprite->setVisible(visible);
    if (magnetSprite) magnetSprite->setVisible(visible);
}

// ------------------------------------------------------------------ booster

void Player::setSpeedWithBooster(float dt) {
    if (boosterFrame <= kBoostUpUntil) {
        SetSpeedUp(dt);
        ++boosterFrame;
    } else if (boosterFrame <= kBoostDownUntil) {
        SetSpeedDown(dt);
        ++boosterFrame;
    } else {
        boosterFrame = 1;
        boosterOn = false;
    }
}

void Player::SetSpeedUp(float dt) {
    float s = runSpeed;
    if (s < 12.0f)
        s += dt * 3.0f * 3.0f;
    else if (s < 13.0f)
        s += dt * 2.5f * 3.0f;
    else if (s < 15.0f)
        s += dt * 2.25f * 3.0f;
    else
        s = static_cast<float>(double(s) + double(dt) * 1.75 * 3.0);
    s += dt * 0.75f;
    runSpeed = s >= kTopSpeed ? kTopSpeed : s;
}

void Player::SetSpeedDown(float dt) {
    double s = runSpeed;
    const double t = dt;
    if (s > 13.0)
        s -= t * 0.85 * 1.75;
    else if (s > 12.0)
        s -= t * 0.75 * 1.75;
    else
        s -= t * 0.65 * 1.75;
    s -= t * 0.95;
    runSpeed = s <= kAfterBoost ? kAfterBoost : static_cast<float>(s);
}
