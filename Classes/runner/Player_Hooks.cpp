// Player: the places where power-ups, the bike and the death and finish sequences join
// the runner. updatePlayer and the form changes call them in their order. They leave the
// runner as he is, except that a bike pickup gives him his running body back so a level
// goes on, a hit ends the attempt at once and the finish completes the level.
#include "game/GameLayer.h"
#include "runner/Player.h"
#include "actions/Action.h"

void Player::StartMagnetEffect() {}

void Player::ExtraEffectsforPlayer(float) {}

void Player::setBikeForPlayer() {
    if (!body) return;
    const b2Vec2 bp = body->GetPosition();
    const eng::Point p(bp.x * 32.0f, bp.y * 32.0f);
    const b2Vec2 v = body->GetLinearVelocity();
    DestroyPlayer();
    CreatePlayerWithBike(p);
    if (body) body->SetLinearVelocity(v);
}

void Player::CreatePlayerWithBike(eng::Point p) { CreatePlayerBody(p); }

void Player::RollPlayerwithBike() {}

void Player::RunBikeAnimation() {}

void Player::SetSpeedUp(float) {}

void Player::setSpeedWithBooster(float) {}

void Player::PlayerKilledAnimation() {
    // What the sequence does now: he stays where he was hit and the level-failed popup
    // follows 0.5 s later (onGameRestart pauses the layer).
    stopCamera = true;
    if (gameLayer) gameLayer->onGameRestart();
}

void Player::PlayerLevelCompleteAnimation(b2Vec2) {
    // What the sequence does now: he runs on (the end flag has stopped the camera) and
    // 0.3 s later the level is complete. The wait runs on the layer: his sprite's actions
    // stop whenever he leaves the ground.
    rollforPlayer = false;
    if (!gameLayer) return;
    GameLayer* layer = gameLayer;
    layer->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([layer] { layer->LevelComplete(); })));
}

void Player::finishAutorun() {}
