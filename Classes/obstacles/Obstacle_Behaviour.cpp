// Obstacle: what it does when the runner touches it, its looping animations, the motions
// the manager drives near the runner, showing and hiding, and the magnet's pull.
//
// Store keys written here: "NewStarCount" (the star wallet) and "Star" (stars of the
// level) by a star, "Life" by a heart, "AutoRunCount" by an autorun pickup.
#include <cstdio>
#include <cstdlib>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "app/GameHelpers.h"
#include "levels/LevelContext.h"
#include "obstacles/Obstacle.h"
#include "levels/ObstacleTypes.h"
#include "runner/Player.h"

namespace {

using namespace obstacletype;
using game::storedInt;
using game::storeInt;

constexpr float kRadToDeg = 57.29578f;     // body radians to sprite degrees
constexpr float kDegToRad = 0.017453292f;  // sprite degrees to body radians
constexpr float kRollerSpin = 4.0f;        // rad/s
constexpr float kRollerSpeed = -3.0f;      // m/s, towards the runner

// Adds one to a stored count and returns the new value.
int bump(const char* key) {
    const int n = storedInt(key) + 1;
    storeInt(key, n);
    return n;
}

} // namespace

// ------------------------------------------------------------------ the runner's touch

void Obstacle::onCollisionWithPlayer() {
    switch (type) {
    case kStar:
        if (removeFlag) return; // a second fixture of the runner in the same step
        if (gameLayer) gameLayer->setStarStatus(1);
        removeFlag = true;
        {
            // The wallet and the level's count move together.
            eng::SettingsStore::Batch star(game::store());
            const int wallet = bump("NewStarCount");
            const int level = bump("Star");
            star.commit();
            if (gameLayer) gameLayer->SetStarCount1(wallet);
            if (gameLayer) gameLayer->SetStarCount(level);
        }
        playGameEffect("sfx-star collection.mp3");
        break;
    case kHeart:
        if (removeFlag) return;
        removeFlag = true;
        if (const int lives = bump("Life"); gameLayer) gameLayer->SetHeartCount(lives);
        // Not offered again after a continue from a later checkpoint.
        if (gameLayer) gameLayer->AddCollectedPostoArray(position);
        playGameEffect("sfx-life (heart).mp3");
        break;
    case kCheckpointFlag:
        // Every touch records the checkpoint again; the game layer counts one pass once.
        if (!sprite) return;
        sprite->setSpriteFrame("flag_1.png");
        checkpointPosition = sprite->getPosition();
        if (gameLayer) {
            gameLayer->setFlagCollected(1);
            gameLayer->setPlayerWithFlagPos(checkpointPosition, stageLevel, stageOffset);
        }
        playGameEffect("sfx-checkpost.mp3");
        break;
    case kCityEndFlag:
        if (sprite) sprite->setColor(eng::Color3B::GREEN);
        break;
    case kMagnet:
        if (Player* runner = gameLayer ? gameLayer->getPlayerObject() : nullptr) runner->StartMagnetEffect();
        break;
    case kAutorun:
        // Taken once, like the star: two fixtures touching it in one step grant one autorun.
        if (removeFlag) return;
        bump("AutoRunCount");
        if (gameLayer) {
            gameLayer->AutoRunClicked(false); // spends it at once, within the level's limit
            gameLayer->AddCollectedPostoArray(position);
        }
        break;
    default: break;
    }
    switch (type) {
    case kGlider:
    case kBike:
    case kJumpMarker:
    case kRollMarker:
    case kExitMarker:
    case kEmpty:
    case kMagnet:
    case kAutorun: removeFlag = true; break;
    default: break;
    }
}

void Obstacle::VibrateSpring() {
    playGameEffect("sfx-spring.mp3");
    if (!sprite) return;
    sprite->runAction(eng::Sequence::create(eng::ScaleTo::create(0.05f, 1.0f, 0.4f),
                                            eng::ScaleTo::create(0.05f, 1.0f, 0.85f),
                                            eng::ScaleTo::create(0.05f, 1.0f, 0.5f),
                                            eng::ScaleTo::create(0.05f, 1.0f, 1.0f)));
}

// ------------------------------------------------------------------ looping animations

void Obstacle::AnimateHinge() {
    if (!sprite) return;
    sprite->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateTo::create(2.0f, 45.0f), eng::RotateTo::create(2.0f, 0.0f),
                              eng::RotateTo::create(2.0f, -45.0f), eng::RotateTo::create(2.0f, 0.0f))
            .get()));
}

void Obstacle::AnimateHalfRoller() {
    if (!sprite) return;
    sprite->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateBy::create(2.0f, 360.0f), eng::RotateBy::create(2.0f, -360.0f)).get()));
}

void Obstacle::AnimateHeart() {
    if (!sprite) return;
    sprite->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.75f), eng::ScaleTo::create(0.5f, 1.0f)).get()));
}

void Obstacle::AnimateBlade() {
    if (!sprite) return;
    const eng::Vec2 there(pathEnd.x * xOff, pathEnd.y * yOff);
    const eng::Vec2 back(position.x * xOff, position.y * yOff);
    sprite->runAction(eng::RepeatForever::create(
        eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(1.0f, there), eng::RotateBy::create(1.0f, 1080.0f)),
            eng::Spawn::create(eng::MoveTo::create(1.0f, back), eng::RotateBy::create(1.0f, -1080.0f)))
            .get()));
}

void Obstacle::AnimateStar() { runFrameLoop(starAnimation, "str_%d.png", 1, 8, 0.08f, kStarBirdTag); }

void Obstacle::AnimateBird() { runFrameLoop(birdAnimation, "2Bird%d.png", 1, 2, 0.08f, kStarBirdTag); }

void Obstacle::AnimateFlag() { runFrameLoop(flagAnimation, "1fg_%d.png", 1, 6, 0.07f, kFlagTag); }

void Obstacle::runFrameLoop(eng::RefPtr<eng::Animation>& slot, const char* pattern, int first, int last,
                            float secondsPerFrame, int tag) {
    if (slot) {
        if (sprite && sprite->getActionByTag(tag)) sprite->stopActionByTag(tag);
        slot.reset();
    }
    slot = eng::Animation::create();
    char name[32];
    for (int i = first; i <= last; ++i) {
        std::snprintf(name, sizeof name, pattern, i);
        slot->addSpriteFrameWithFile(name); // a missing image loses its frame (logged once)
    }
    slot->setDelayPerUnit(secondsPerFrame);
    if (!sprite || slot->frames().empty()) return;
    auto loop = eng::RepeatForever::create(eng::Animate::create(slot.get()).get());
    loop->setTag(tag);
    sprite->runAction(loop.get());
}

// ------------------------------------------------------------------ driven by the manager

void Obstacle::DynamicObstacleRotation() {
    if (!body) return;
    // Renewed every frame: a steady roll towards the runner, the fall cut each time.
    body->SetAngularVelocity(kRollerSpin);
    body->SetLinearVelocity(b2Vec2(kRollerSpeed, 0.0f));
    const b2Vec2 p = body->GetPosition();
    position = eng::Point(p.x * kPtm, p.y * kPtm);
    if (sprite) {
        sprite->setRotation(-body->GetAngle() * kRadToDeg);
        sprite->setPosition(position.x * xOff, position.y * yOff);
    }
}

void Obstacle::CallBirdAnimation() {
    const long r = random(); // drawn every frame, body or not
    if (!body) return;
    const float k = static_cast<float>(r % 3 + 3); // m/s
    body->SetLinearVelocity(b2Vec2(-k, k));
    const b2Vec2 p = body->GetPosition();
    position = eng::Point(p.x * kPtm, p.y * kPtm);
    if (sprite) sprite->setPosition(position.x * xOff, position.y * yOff);
}

void Obstacle::UpdateObstacleBodywithHingeandBlade() {
    if (!body || !sprite) return;
    // The sprite's actions lead; the body follows, so the arm and the blade collide where
    // they are drawn.
    body->SetEnabled(true);
    const float angle = sprite->getRotation() * kDegToRad;
    const eng::Vec2 at = sprite->getPosition();
    body->SetTransform(b2Vec2(at.x / (xOff * kPtm), at.y / (yOff * kPtm)), -angle);
}

void Obstacle::updatePositionofBody() {
    if (!body || !sprite) return;
    const b2Vec2 p = body->GetPosition();
    sprite->setPosition(p.x * kPtm * xOff, p.y * kPtm * yOff);
}

void Obstacle::setObsPosWhenMagnetCollected(eng::Point target) {
    if (!body) return;
    body->SetTransform(b2Vec2(target.x / kPtm, target.y / kPtm), body->GetAngle());
    const b2Vec2 p = body->GetPosition();
    position = eng::Point(p.x * kPtm, p.y * kPtm);
    if (sprite) sprite->setPosition(target.x * xOff, target.y * yOff);
}

// ------------------------------------------------------------------ showing and hiding

void Obstacle::HideObstacle() {
    if (sprite && sprite->isVisible()) sprite->setVisible(false);
}

void Obstacle::UnHideObstacle() {
    if (sprite && !sprite->isVisible()) sprite->setVisible(true);
    if (sprite && isMarker(type)) sprite->setVisible(false); // markers act unseen
    if (!body) CreateObstacleBody();
}
