// Player: construction, the running body, the frame update, touches, jumping and the
// contact reactions. The other forms are in Player_Forms.cpp, the animations and the dust
// in Player_Animation.cpp, the fatal hit and the finish in Player_Endings.cpp, the
// power-ups in Player_PowerUps.cpp, the bike in Player_Bike.cpp.
#include "runner/Player.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "levels/LevelContext.h"
#include "terrain/Physics.h"
#include "levels/ObstacleTypes.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr int kSpriteZ = 3;

// The running body's foot: its lowest point lies this far below the body centre.
constexpr float kFootY = -0.375f;        // m
constexpr float kFootRadius = 0.1578125f; // m

constexpr float kLeftPartEnd = 230.0f;   // layout units, times mXOffsetFactor
constexpr float kRightPartStart = 240.0f; // layout units, times mXOffsetFactor
constexpr float kJumpImpulse = 6.5f;      // N·s, so m/s with the unit mass
constexpr float kSpringMinSpeed = 8.0f;   // m/s
constexpr float kSpringUpSpeed = 10.0f;   // m/s
constexpr float kFallLimit = -20.0f;      // grid units: below this the attempt has failed
constexpr float kRopeEndLead = 50.0f;     // grid units before the end pillar

int storedInt(const char* key) {
    auto* store = eng::UserDefault::getInstance();
    return store ? store->getIntegerForKey(key) : 0;
}

} // namespace

Player::Player(LevelContext* layer) : gameLayer(layer) {
    magnetLevel = storedInt("MagnetUpgrade");
    playerType = storedInt("PlayerType");
    runSpeed = 8.0f;
    world = layer ? layer->getWorld() : nullptr;
    hitTag.setClassName(bodytag::kPlayer);
}

Player::~Player() {
    // Contacts that end because the body goes must not reach a runner being destroyed.
    bodyTag.setOwner(nullptr);
    if (sprite) sprite->stopActionByTag(kLoopActionTag);
    // The dust's own action calls back into the runner: it goes with him.
    for (auto* s : {magnetSprite.get(), autorunSprite.get(), sprite.get(), rollSprite.get(), dust.get()})
        if (s) s->removeFromParentAndCleanup(true);
    if (bikeSmoke) bikeSmoke->removeFromParentAndCleanup(true);
    if (body && world) physics::destroyBody(*world, body);
    body = nullptr;
}

eng::Layer* Player::unscaledLayer() const { return gameLayer ? gameLayer->getUnScalelayer() : nullptr; }

// ------------------------------------------------------------------ bodies

void Player::CreatePlayerBody(eng::Point p) {
    DestroyPlayer();
    CreatePlayerSprite(p, false);
}

void Player::CreatePlayerSprite(eng::Point p, bool) {
    spawnPoint = p;
    // Until the body exists, report where its foot will be.
    lastPosition = eng::Point(p.x, p.y + (kFootY - kFootRadius) * kPtm);
    if (!sprite) {
        const bool second = secondCharacter();
        sprite = eng::Sprite::create(second ? "2run/2run18.png" : "run_10-ipad.png");
        if (sprite) {
            sprite->setScale(second ? 0.85f : 1.18f);
            sprite->setAnchorPoint(second ? eng::Vec2(0.5f, 0.43f) : eng::Vec2(0.5f, 0.475f));
            if (auto* layer = unscaledLayer()) layer->addChild(sprite.get(), kSpriteZ);
            // Grid units for now: the body is made here, and the first update places the
            // sprite on it in points.
            sprite->setPosition(p);
            sprite->setVisible(true);
        }
    }
    if (warmedUp || !sprite) {
        // Without a sprite there is nothing to run the warm-up on: the body comes at once.
        warmedUp = true;
        CreateActualBody();
        return;
    }
    // First time for this runner: build every rope animation once (loading its images
    // before he first needs them), stop them all, then make the body — all instant calls
    // on the sprite, so the body appears on the next action update. StopActionforPlayer
    // stops this very sequence, so the body is made in the same call that stops it.
    warmedUp = true;
    sprite->setVisible(false);
    sprite->runAction(eng::Sequence::create(eng::CallFunc::create([this] { TranisitionRuntoHang(); }),
                                            eng::CallFunc::create([this] { TranisitionSkatetoRun(); }),
                                            eng::CallFunc::create([this] { TransitionHangtoRun(); }),
                                            eng::CallFunc::create([this] { TransitionRuntoSkate(); }),
                                            eng::CallFunc::create([this] { Hang(); }),
                                            eng::CallFunc::create([this] { Skate(); }),
                                            eng::CallFunc::create([this] {
                                                StopActionforPlayer();
                                                CreateActualBody();
                                            })));
}

void Player::CreateActualBody() {
    if (!world || body) return;
    const eng::Point at = sprite ? sprite->getPosition() : spawnPoint;

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(at.x / kPtm, at.y / kPtm);
    def.angle = 0.0f;
    def.allowSleep = false;
    def.fixedRotation = false;
    def.linearDamping = 0.0f;
    def.angularDamping = 0.0f;
    def.userData = bodyTag.bodyUserData();
    body = physics::createBody(*world, def);
    if (!body) return;

    b2PolygonShape chest;
    chest.SetAsBox(0.17f, 0.4f);
    addFixture(chest, 0.2f);
    setClassName(body, bodytag::kPlayer);

    b2CircleShape foot;
    foot.m_radius = kFootRadius;
    foot.m_p.Set(0.0f, kFootY);
    addFixture(foot, 0.0f);
    setClassName(body, bodytag::kPlayer);

    restoreUnitMass();
    lastPosition = bodyPosition();
}

void Player::addFixture(const b2Shape& shape, float friction) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = friction;
    fd.restitution = 0.0f;
    fd.density = 0.0f;
    fd.userData = bodyTag.fixtureUserData();
    body->CreateFixture(&fd);
}

void Player::restoreUnitMass() {
    if (body) physics::setUnitMass(*body); // zero-density fixtures: 1 kg, no rotational inertia
}

void Player::destroyBody() {
    if (!body) return;
    lastPosition = bodyPosition();
    if (world) physics::destroyBody(*world, body); // contacts that end here still reach the runner
    body = nullptr;
    bikeBody = false;
    if (bikeSmoke) bikeSmoke->setEmissionRate(0.0f); // its puffs live on; new ones wait for a bike
}

void Player::DestroyPlayer() {
    destroyBody();
    if (animation && sprite) {
        if (sprite->getActionByTag(kLoopActionTag)) sprite->stopActionByTag(kLoopActionTag);
        animation.reset();
    }
    if (sprite) {
        sprite->setVisible(false);
        sprite->removeFromParentAndCleanup(true);
        sprite.reset();
    }
    loopAction.reset();
    if (rollSprite) {
        rollSprite->removeFromParentAndCleanup(true);
        rollSprite.reset();
    }
}

// ------------------------------------------------------------------ every frame

void Player::updatePlayer(float dt) {
    // 1. Nothing to move without a body.
    if (!body) return;
    // 2. An autorun that ended while he rolled finishes now.
    if (autorunEndPending && !autorunOn) {
        finishAutorun();
        autorunEndPending = false;
    }
    // 3. On the ground the run speed is enforced.
    if (onGround) body->SetLinearVelocity(b2Vec2(runSpeed, body->GetLinearVelocity().y));
    // 4. This frame's state (grid units, degrees).
    const b2Vec2 v = body->GetLinearVelocity();
    const eng::Point p(body->GetPosition().x * kPtm, body->GetPosition().y * kPtm);
    const float a = body->GetAngle() * kRadToDeg;
    // 5. Power-up timers and their sprites.
    ExtraEffectsforPlayer(dt);
    // 6. A ball that touched a rope stops rolling unless a ceiling holds it.
    if (onRope && rollSprite) StartRunningAfterRolling();
    // 7. The runner sprite follows the body; on a rope it is drawn 6 units higher.
    if (sprite) {
        if (onRope) {
            SwingPlayer();
            sprite->setPosition(p.x * xOff, (p.y + 6.0f) * yOff);
        } else {
            sprite->setPosition(p.x * xOff, p.y * yOff);
            sprite->setVisible(true);
        }
        sprite->setRotation(a);
    }
    // 8. The ball turns the other way on screen (sprite angles run clockwise).
    if (rollSprite) {
        rollSprite->setPosition(p.x * xOff, p.y * yOff);
        rollSprite->setRotation(-a);
    }
    // 9. Off the rope with hands still on: back to the running body.
    if (!onRope && handsAdded) {
        StartRunningAfterSwing();
        return;
    }
    // 10. Fallen out of the level (through a gap, or after a fatal hit).
    if (p.y <= kFallLimit) {
        rollforPlayer = false;
        if (gameLayer) gameLayer->onGameRestart();
        return;
    }
    // 11. A spring under his foot.
    if (touchSpring) onJumpFromSpring(v);
    // 12. A jump asked for; one that finds him off the ground is dropped.
    if (jumpRequested) {
        JumpPlayer(dt);
        jumpRequested = false;
    }
    // 13. An autorun jump marker met while hanging: the tap is played now.
    if (tapPending) {
        tapPending = false;
        const eng::Point tap(160.0f * mXOffsetFactor, 90.0f);
        onTouchBegin(tap);
        onTouchEnded(tap);
    }
    // 14. Hit: the death sequence, once.
    if (touchObstacle) {
        if (!stopCamera) PlayerKilledAnimation();
        return;
    }
    // 15. Finish: the finish sequence, once.
    if (levelEndReached) {
        if (!stopCamera) {
            stopCamera = true;
            PlayerLevelCompleteAnimation(v);
        }
        return;
    }
    // 16. Rolling, bike, booster, roll marker, dust.
    if (rollforPlayer && !rightHeld) StartRunningAfterRolling();
    if (bikePending) {
        bikePending = false;
        setBikeForPlayer();
    }
    // A glider took the bike away; a duck sits up as running (StartRunningAfterRolling).
    if (bikeBody && !bikeMode && !rollforPlayer) leaveBike();
    if (boosterOn) setSpeedWithBooster(dt);
    if (rollRequested) {
        rollRequested = false;
        RollPlayer();
    }
    // The bike trails smoke instead of dust.
    if (onGround && !dust && !onRope && !bikeBody) EmitDustEffect();
}

// ------------------------------------------------------------------ touches

void Player::onTouchBegin(eng::Point t) {
    if (touchObstacle || !body) return;
    ropeEndHandled = false;
    if (gameLayer && gameLayer->getIsPaused()) return;

    const float leftEnd = kLeftPartEnd * mXOffsetFactor;
    const float rightStart = kRightPartStart * mXOffsetFactor;
    if (t.x <= leftEnd) {
        leftHeld = true;
        const bool hanging = onRope && !skating;
        if (!rollforPlayer && !hanging) {
            if (onRope && skating) {
                if (sprite) sprite->stopAllActions();
                TranisitionSkatetoRun();
            }
            jumpRequested = true;
        }
        if (hanging) {
            // Let go: the running body is rebuilt where he is and drops.
            onRope = false;
            if (sprite) sprite->stopAllActions();
            StartRunningAfterSwing();
        }
    }
    if (t.x > rightStart) {
        rightHeld = true;
        if (!leftHeld) {
            onRope = false;
            rollforPlayer = true;
            RollPlayer();
        }
    }
}

void Player::onTouchEnded(eng::Point t) {
    // Releasing the right part is what ends a roll (updatePlayer, step 16).
    if (t.x <= kLeftPartEnd * mXOffsetFactor) leftHeld = false;
    if (t.x > kRightPartStart * mXOffsetFactor) rightHeld = false;
}

void Player::JumpPlayer(float) {
    if (!body || !onGround || rightHeld) return;
    playGameEffect("ML2Jump_New.mp3");
    onGround = false;
    body->ApplyLinearImpulse(b2Vec2(0.0f, kJumpImpulse), b2Vec2(0.0f, 0.0f), true);
}

void Player::onJumpFromSpring(b2Vec2 v) {
    touchSpring = false;
    onGround = false;
    if (body) body->SetLinearVelocity(b2Vec2(std::max(v.x, kSpringMinSpeed), kSpringUpSpeed));
}

// ------------------------------------------------------------------ contacts

void Player::onTouchGround() {
    // A bike pickup in this step: the update builds the bike, whose wheels then report
    // the landing. (Dropping the pickup here instead would leave him in bike mode on
    // foot.)
    if (bikePending) return;
    onGround = true;
    onRope = false;
    if (!touchObstacle && !bikeBody) {
        // Landing kills the vertical speed.
        if (body) body->SetLinearVelocity(b2Vec2(runSpeed, 0.0f));
        RunPlayerAnimation();
        if (rollforPlayer) return;
    }
    if (bikeBody) RunBikeAnimation();
}

int Player::groundContactCount(const b2Contact* ending) const {
    // Touching contacts between one of his circles (foot, hands, ball) and a ground line
    // or a platform. Box2D keeps many more entries per body (every fixture pair whose
    // boxes overlap, touching or not); those must not count, or a runner who runs off a
    // ledge stays "on the ground" all the way down: the chest and the foot against a
    // line's surface and its end wall are four entries that never touch.
    int count = 0;
    for (const b2ContactEdge* e = body ? body->GetContactList() : nullptr; e; e = e->next) {
        const b2Contact* c = e->contact;
        if (c == ending || !c->IsTouching()) continue;
        if (!hasClassName(e->other, bodytag::kLine) && !hasClassName(e->other, bodytag::kRectangle)) continue;
        const b2Fixture* mine = c->GetFixtureA()->GetBody() == body ? c->GetFixtureA() : c->GetFixtureB();
        if (mine->GetShape()->GetType() == b2Shape::e_circle) ++count;
    }
    return count;
}

void Player::onTouchEndGround(const b2Contact* ending) {
    // What is left are his other circles on other ground (overlapping pieces). A contact
    // that ends because a body goes still reads as touching, hence `ending`.
    if (groundContactCount(ending) > 0) return;
    onGround = false;
    // Freezes the run animation while he is in the air.
    if (sprite) sprite->stopAllActions();
}

void Player::onTouchEndChest() {
    if (!body || body->GetLinearVelocity().x > 0.0f) return;
    // One push forward and up, applied during the next step only.
    body->ApplyForce(b2Vec2(20.0f, 10.0f), b2Vec2(0.0f, 0.0f), true);
}

void Player::onTouchRope(bool above, float endPillarX) {
    if (bikeBody) {
        // The wheels roll along the rope's segments; no rope form on a bike.
        if (body && body->GetLinearVelocity().x < runSpeed)
            body->SetLinearVelocity(b2Vec2(runSpeed, body->GetLinearVelocity().y));
        return;
    }
    onGround = true;
    skating = above;
    if (body && endPillarX - body->GetPosition().x * kPtm < kRopeEndLead && !ropeEndHandled) {
        ropeEndHandled = true;
        if (skating)
            TranisitionSkatetoRun();
        else
            TransitionHangtoRun();
    }
    if (body && body->GetLinearVelocity().x < runSpeed)
        body->SetLinearVelocity(b2Vec2(runSpeed, body->GetLinearVelocity().y));
    if (!onRope) onRope = true;
}

void Player::onTouchObstacle(int type) {
    using namespace obstacletype;
    // 1. The booster: its speed change is setSpeedWithBooster's, every update.
    if (type == kBooster) {
        boosterOn = true;
        return;
    }
    // 2. Markers steer an autorun and do nothing else.
    if (isMarker(type)) {
        onAutorunMarker(type);
        return;
    }
    // 3. Pickups, flags, birds and the empty type give what they give through the
    // obstacle itself.
    switch (type) {
    case kStar:
    case kCheckpointFlag:
    case kHeart:
    case kBird1:
    case kBird2:
    case kEmpty:
    case kMagnet:
    case kAutorun: return;
    default: break;
    }
    // 4. End flags finish a city level; the endless run has no finish.
    if (isEndFlag(type)) {
        if (!gameLayer || gameLayer->getThemeNumber() != kJungle) levelEndReached = true;
        return;
    }
    // 5, 6. Glider and bike.
    if (type == kGlider) {
        if (sprite) sprite->stopAllActions();
        bikePending = false;
        bikeMode = false;
        return;
    }
    if (type == kBike) {
        if (sprite) sprite->stopAllActions();
        bikePending = true;
        bikeMode = true;
        return;
    }
    // 7. Anything else hits him.
    onGround = false;
    touchObstacle = true;
}

// ------------------------------------------------------------------ state

eng::Point Player::bodyPosition() const {
    const b2Vec2 bp = body->GetPosition();
    if (hasClassName(body, bodytag::kPlayer)) {
        // Box2D lists the fixture added last first: on a rope a hand comes before the foot.
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetShape()->GetType() != b2Shape::e_circle) continue;
            const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
            return {bp.x * kPtm, (bp.y + circle->m_p.y - circle->m_radius) * kPtm};
        }
    }
    return {bp.x * kPtm * xOff, bp.y * kPtm * yOff};
}

eng::Point Player::getPlayerPos() const { return body ? bodyPosition() : lastPosition; }

void Player::setVisibilityforPlayer(bool visible) {
    if (sprite) sprite->setVisible(visible);
}
