// Player: the two ways an attempt ends for the runner. A fatal hit flings him out of the
// level (the attempt then fails when he drops below it, updatePlayer step 10); the city's
// end flag lets him glide on and, 0.3 s later, completes the level. updatePlayer starts
// each at most once (stopCamera), the hit first when both happen in one step.
#include "levels/LevelContext.h"
#include "runner/Player.h"
#include "actions/Action.h"

namespace {

constexpr float kFlingForce = 1000.0f; // N, for one 1/60 s step: about 16.7 m/s on 1 kg
constexpr float kHitSpin = 20.0f;      // rad/s; no rotational inertia, so it keeps turning
constexpr float kHitGravityScale = 5.0f;
constexpr float kShakeStep = 0.05f; // s per move of the scene
constexpr unsigned kShakes = 2;
constexpr float kGlideSpeedFactor = 0.95f;
constexpr float kGlideTime = 0.3f; // s from the end flag to the completed level

} // namespace

void Player::PlayerKilledAnimation() {
    stopCamera = true;
    if (!body) return;
    // His contacts from now on find a "Player" body with nobody behind it, so the
    // dispatcher calls nothing: no ground, spring or obstacle reacts to the fall.
    body->GetUserData().pointer = hitTag.bodyUserData().pointer;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        f->GetUserData().pointer = hitTag.fixtureUserData().pointer;
        f->SetSensor(true); // he passes through everything
    }
    // A force acts for the next step only. At the world origin, not the centre: with no
    // rotational inertia the torque this adds turns nothing.
    body->ApplyForce(b2Vec2(0.0f, kFlingForce), b2Vec2(0.0f, 0.0f), true);
    body->SetAngularVelocity(kHitSpin); // the sprites follow the body's angle
    body->SetGravityScale(kHitGravityScale);

    // The game scene shakes and ends where it began: +20, -30, +10 points, twice.
    eng::Node* scene = gameLayer ? gameLayer->getShakeNode() : nullptr;
    if (!scene) return;
    auto shake = eng::Sequence::create(eng::MoveBy::create(kShakeStep, eng::Vec2(20.0f, 0.0f)),
                                       eng::MoveBy::create(kShakeStep, eng::Vec2(-30.0f, 0.0f)),
                                       eng::MoveBy::create(kShakeStep, eng::Vec2(10.0f, 0.0f)));
    scene->runAction(eng::Repeat::create(shake.get(), kShakes));
}

void Player::PlayerLevelCompleteAnimation(b2Vec2 v) {
    rollforPlayer = false;
    if (gameLayer) gameLayer->setInputBlocked(true);
    if (!body) return;
    body->SetLinearVelocity(b2Vec2(static_cast<float>(double(kGlideSpeedFactor) * double(v.x)), v.y));
    body->SetGravityScale(0.0f); // he drifts on in a straight line
    finishing = true;
    if (!gameLayer) return;
    // The wait runs on the level's node: a sprite's actions stop when he leaves the ground,
    // and a form change replaces the sprite, either of which would lose the completion.
    // It reaches whichever runner the level has then, and only one still finishing.
    LevelContext* layer = gameLayer;
    layer->getLevelNode()->runAction(eng::Sequence::create(eng::DelayTime::create(kGlideTime), eng::CallFunc::create([layer] {
        Player* runner = layer->getPlayerObject();
        if (runner && runner->isFinishing()) runner->onLevelComplete();
    })));
}

void Player::onLevelComplete() {
    levelEndReached = false;
    finishing = false;
    destroyBody(); // the runner and roll sprites stay where they are
    if (gameLayer) gameLayer->LevelComplete();
}
