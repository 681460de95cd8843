/*
 * Creates the runner's body and sprites, drives him forward and keeps the sprites on the body.
 * Physics leads: contact callbacks set flags and speeds during the world step, then updatePlayer
 * reads onGround to force the running speed and copies the body's position and angle to the
 * sprites. Creation goes from sprite to body, since the body starts where the sprite stands.
 * World, body and sprite can each be missing, so the methods check for null first.
 */
#include "Player.h"

#include "AppGlobals.h"
#include "GameLayer.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace {

constexpr float kPtm = 32.0f;            // grid units per metre
constexpr float kRadToDeg = 57.29578f;
constexpr int kSpriteZ = 3;
constexpr int kLoopActionTag = 1;

// Gives 0 when there is no settings store, so playerType can become 0 despite its default of 1;
// only 2 picks the second look.
int storedInt(const char* key) {
    auto* store = eng::UserDefault::getInstance();
    return store ? store->getIntegerForKey(key) : 0;
}

} // namespace

Player::Player(GameLayer* layer) : gameLayer(layer) {
    magnetLevel = storedInt("MagnetUpgrade");
    playerType = storedInt("PlayerType");
    runSpeed = 8.0f;
    world = layer ? layer->getWorld() : nullptr;
}

Player::~Player() {
    // Contacts that end because the body goes must not reach a runner being destroyed.
    bodyTag.setOwner(nullptr);
    if (sprite) sprite->stopActionByTag(kLoopActionTag);
    for (auto* s : {magnetSprite.get(), autorunSprite.get(), sprite.get(), rollSprite.get()})
        if (s) s->removeFromParentAndCleanup(true);
    // The world must outlive the runner and be outside its step here, because Box2D refuses to
    // destroy a body while it is stepping.
    if (body && world) world->DestroyBody(body);
    body = nullptr;
}

void Player::CreatePlayerBody(eng::Point p) {
    // Clearing comes first because CreatePlayerSprite leaves an existing sprite where it stands
    // and CreateActualBody returns early when a body exists; without it the runner would not move
    // to p.
    DestroyPlayer();
    CreatePlayerSprite(p, false);
}

void Player::CreatePlayerSprite(eng::Point p, bool) {
    spawnPoint = p;
    if (!sprite) {
        const bool second = playerType == 2;
        sprite = eng::Sprite::create(second ? "2run/2run18.png" : "run_10-ipad.png");
        if (sprite) {
            sprite->setScale(second ? 0.85f : 1.18f);
            sprite->setAnchorPoint(second ? eng::Vec2(0.5f, 0.43f) : eng::Vec2(0.5f, 0.475f));
            if (gameLayer && gameLayer->getUnScalelayer()) gameLayer->getUnScalelayer()->addChild(sprite.get(), kSpriteZ);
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
    // First time: the warm-up runs as instant calls on the sprite, so the body is created
    // on the next action update. The rope animations join this sequence once they exist.
    warmedUp = true;
    sprite->setVisible(false);
    // The callback holds a bare this, so the action must not outlive the runner.
    sprite->runAction(eng::Sequence::create(eng::CallFunc::create([this] { CreateActualBody(); })).get());
}

void Player::CreateActualBody() {
    if (!world || body) return;
    const eng::Point at = sprite ? sprite->getPosition() : spawnPoint;

    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Grid units to metres: a sprite at (160, 96) puts the body at (5, 3).
    def.position.Set(at.x / kPtm, at.y / kPtm);
    def.angle = 0.0f;
    def.allowSleep = false;
    def.fixedRotation = false;
    def.linearDamping = 0.0f;
    def.angularDamping = 0.0f;
    def.userData = bodyTag.bodyUserData();
    body = world->CreateBody(&def);

    b2PolygonShape chest;
    chest.SetAsBox(0.17f, 0.4f);
    b2FixtureDef chestDef;
    chestDef.shape = &chest;
    chestDef.userData = bodyTag.fixtureUserData();
    chestDef.friction = 0.2f;
    chestDef.restitution = 0.0f;
    chestDef.density = 0.0f;
    body->CreateFixture(&chestDef);
    setClassName(body, bodytag::kPlayer);

    b2CircleShape foot;
    foot.m_radius = 0.1578125f;
    // The foot reaches 0.375 + 0.1578125 = 0.5328125 m below the body's centre and the chest only
    // 0.4 m, so upright he rests on the frictionless foot.
    foot.m_p.Set(0.0f, -0.375f);
    b2FixtureDef footDef;
    footDef.shape = &foot;
    footDef.userData = bodyTag.fixtureUserData();
    footDef.friction = 0.0f;
    footDef.density = 0.0f;
    body->CreateFixture(&footDef);
    setClassName(body, bodytag::kPlayer);

    restoreUnitMass();
}

// Has to follow the fixtures: Box2D works the mass out again when a fixture with density is added
// or one is removed, which would replace these values.
void Player::restoreUnitMass() {
    if (!body) return;
    // Zero-density fixtures: 1 kg as Box2D 2.3 gave, no rotational inertia. b2Vec2's
    // default constructor leaves it uninitialised, so the centre is set explicitly (a
    // garbage centre of mass makes every run different).
    b2MassData md;
    md.mass = 1.0f;
    md.center.SetZero();
    // Zero inertia means contacts and off-centre forces cannot start him turning, even though
    // fixedRotation is false.
    md.I = 0.0f;
    body->SetMassData(&md);
}

// Flags such as onGround and warmedUp keep their values, so the next CreatePlayerSprite builds the
// body at once.
void Player::DestroyPlayer() {
    if (body && world) world->DestroyBody(body);
    body = nullptr;
    if (animation && sprite) {
        if (sprite->getActionByTag(kLoopActionTag)) sprite->stopActionByTag(kLoopActionTag);
        animation.reset();
    }
    if (sprite) {
        sprite->setVisible(false);
        sprite->removeFromParentAndCleanup(true);
        sprite.reset();
    }
    if (rollSprite) {
        rollSprite->removeFromParentAndCleanup(true);
        rollSprite.reset();
    }
}

void Player::updatePlayer(float) {
    if (!body) return;
    // Only the horizontal speed is replaced; the vertical one stays with gravity and contacts. In
    // the air he keeps whatever speed he had.
    if (onGround) body->SetLinearVelocity(b2Vec2(runSpeed, body->GetLinearVelocity().y));

    const b2Vec2 bp = body->GetPosition();
    const eng::Point p(bp.x * kPtm, bp.y * kPtm);
    const float a = body->GetAngle() * kRadToDeg;

    if (sprite) {
        if (onRope) {
            sprite->setPosition(p.x * xOff, (p.y + 6.0f) * yOff);
        } else {
            sprite->setPosition(p.x * xOff, p.y * yOff);
            // Runs every frame off the rope, so hiding the sprite elsewhere lasts only until the
            // next update with a body.
            sprite->setVisible(true);
        }
        sprite->setRotation(a);
    }
    if (rollSprite) {
        rollSprite->setPosition(p.x * xOff, p.y * yOff);
        rollSprite->setRotation(-a);
    }
}

void Player::onTouchGround() {
    // A pending bike uses up one ground contact: the flag is cleared, while onGround and the speed
    // wait for the next contact.
    if (bikePending) {
        bikePending = false;
        return;
    }
    onGround = true;
    onRope = false;
    if (!touchObstacle && !bikeMode && body) {
        // Landing kills the vertical speed.
        body->SetLinearVelocity(b2Vec2(runSpeed, 0.0f));
    }
}

// Counts fixture pairs, not bodies: chest and foot on the same line give two entries.
int Player::groundContactCount() const {
    int count = 0;
    for (const b2ContactEdge* e = body ? body->GetContactList() : nullptr; e; e = e->next)
        if (hasClassName(e->other, bodytag::kLine) || hasClassName(e->other, bodytag::kRectangle)) ++count;
    return count;
}

void Player::onTouchEndGround() {
    // The ending contact is still in Box2D's list during its end callback, so the limit is not
    // zero. Three entries keep him grounded; two or fewer count as leaving.
    if (groundContactCount() > 2) return;
    onGround = false;
    if (sprite) sprite->stopAllActions();
}

void Player::onTouchEndChest() {
    // Skipped while he still moves right; a stopped or backward-moving runner gets the push.
    if (!body || body->GetLinearVelocity().x > 0.0f) return;
    // One push forward and up, applied during the next step only.
    body->ApplyForce(b2Vec2(20.0f, 10.0f), b2Vec2(0.0f, 0.0f), true);
}

void Player::onTouchRope(bool above, float endPillarX) {
    (void)endPillarX; // the rope-end transition comes with the rope forms
    // A rope counts as ground, so updatePlayer keeps driving him at runSpeed along it.
    onGround = true;
    skating = above;
    if (body && body->GetLinearVelocity().x < runSpeed)
        body->SetLinearVelocity(b2Vec2(runSpeed, body->GetLinearVelocity().y));
    if (!onRope) onRope = true;
}

void Player::onTouchObstacle(int type) { (void)type; }

eng::Point Player::getPlayerPos() const {
    if (!body) return {0.0f, 0.0f};
    const b2Vec2 bp = body->GetPosition();
    if (hasClassName(body, bodytag::kPlayer)) {
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetShape()->GetType() != b2Shape::e_circle) continue;
            const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
            // With the body at y = 5 m this gives (5 - 0.375 - 0.1578125) * 32 = 142.95 grid
            // units. The body's angle is not considered.
            return {bp.x * kPtm, (bp.y + circle->m_p.y - circle->m_radius) * kPtm};
        }
    }
    return {bp.x * kPtm * xOff, bp.y * kPtm * yOff};
}

void Player::setVisibilityforPlayer(bool visible) {
    if (sprite) sprite->setVisible(visible);
}
