// Player: the bike. The bike pickup puts him on a small motorbike until a glider pickup
// takes him back to running. On the bike he jumps as on foot (the same impulse on the
// same 1 kg), and instead of rolling he ducks flat over the tank, low enough for the
// platforms a roll passes under; the same ceiling check decides when he sits up again.
//
// Bodies (metres from the centre, the midpoint between the axles): two wheel circles of
// 0.25 at +-0.45, which the dispatcher takes for feet, and one box for the rider, up to
// 0.68 above the axles riding and 0.45 ducked. Zero density, 1 kg, no rotational inertia,
// as every body of his. Riding he is shown by `sprite`, ducked by `rollSprite`; both are
// anchored between the axles. Smoke trails from the exhaust while a bike body exists.
//
// On a rope the bike's wheels roll along its segments: he neither hangs nor skates there.
#include "app/AppGlobals.h"
#include "levels/LevelContext.h"
#include "runner/Player.h"
#include "terrain/Physics.h"
#include "actions/Action.h"
#include "director/Director.h"

namespace {

constexpr int kSpriteZ = 3;
constexpr int kSmokeZ = 2; // behind him
// Every bike image is anchored between the axles: 22 of its 88 points from the bottom.
const eng::Vec2 kBikeAnchor(0.5f, 0.25f);

constexpr float kWheelRadius = 0.25f; // m
constexpr float kWheelX = 0.45f;      // m either side of the centre
struct RiderBox {
    float halfWidth, halfHeight, centreX, centreY; // m
};
constexpr RiderBox kRiding{0.22f, 0.28f, -0.05f, 0.40f};
constexpr RiderBox kDucked{0.5f, 0.125f, 0.0f, 0.325f};

// From the lowest point of his body to the centre of the next one, grid units: a new
// body starts a little above the ground the old one stood on and drops onto it.
constexpr float kLift = 0.5f;
constexpr float kWheelBottomToCentre = kWheelRadius * kPtm;
constexpr float kFootBottomToCentre = (0.375f + 0.1578125f) * kPtm;

// Smoke: where it leaves the pipe, in points from the centre (the sprite's scale is 1);
// particles per second while a bike body exists.
constexpr float kExhaustX = -44.0f, kExhaustY = 10.0f;
constexpr float kSmokeRate = 25.0f;

} // namespace

void Player::setBikeForPlayer() {
    if (!body) return;
    const b2Vec2 v = body->GetLinearVelocity();
    const eng::Point feet = bodyPosition();
    // A bike never hangs: whatever rope form he had goes with the old body.
    onRope = false;
    handsAdded = false;
    const bool ducked = rollforPlayer; // a roll goes on as a duck: he may be under a ceiling
    DestroyPlayer();
    const eng::Point centre(feet.x, feet.y + kWheelBottomToCentre + kLift);
    if (ducked)
        createDuckedBike(centre);
    else
        CreatePlayerWithBike(centre);
    if (body) body->SetLinearVelocity(v);
    EmitSmokefromBike();
}

void Player::CreatePlayerWithBike(eng::Point p) {
    if (!sprite) {
        sprite = eng::Sprite::create(bikeImage(1, false));
        if (sprite) {
            sprite->setAnchorPoint(kBikeAnchor);
            if (auto* layer = unscaledLayer()) layer->addChild(sprite.get(), kSpriteZ);
            sprite->setPosition(p); // grid units until the first update places it
            sprite->setVisible(true);
        }
    }
    createBikeBody(p, false);
}

void Player::createDuckedBike(eng::Point p) {
    rollSprite = eng::Sprite::create(bikeImage(1, true));
    if (rollSprite) {
        rollSprite->setAnchorPoint(kBikeAnchor);
        rollSprite->setPosition(p);
        if (auto* layer = unscaledLayer()) layer->addChild(rollSprite.get(), kSpriteZ);
        runBikeDuckAnimation();
    }
    createBikeBody(p, true);
}

void Player::createBikeBody(eng::Point p, bool ducked) {
    if (!world || body) return;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.x / kPtm, p.y / kPtm);
    def.allowSleep = false;
    def.userData = bodyTag.bodyUserData();
    body = physics::createBody(*world, def);
    if (!body) return;

    const RiderBox& r = ducked ? kDucked : kRiding;
    b2PolygonShape rider;
    rider.SetAsBox(r.halfWidth, r.halfHeight, b2Vec2(r.centreX, r.centreY), 0.0f);
    addFixture(rider, 0.2f);
    // The wheels come last, so first in the fixture list: getPlayerPos reports a wheel's
    // lowest point, where the bike stands.
    for (const float x : {-kWheelX, kWheelX}) {
        b2CircleShape wheel;
        wheel.m_radius = kWheelRadius;
        wheel.m_p.Set(x, 0.0f);
        addFixture(wheel, 0.0f); // the run speed is forced on him, as on foot
    }
    setClassName(body, bodytag::kPlayer);
    restoreUnitMass();
    bikeBody = true;
    if (bikeSmoke) bikeSmoke->setEmissionRate(kSmokeRate);
    lastPosition = bodyPosition();
}

void Player::RollPlayerwithBike() {
    if (!body || onRope) return;
    handsAdded = false;
    const b2Vec2 v = body->GetLinearVelocity();
    const eng::Point feet = bodyPosition();
    const bool fromBike = bikeBody;
    if (sprite) sprite->setVisible(false);
    DestroyPlayer();
    createDuckedBike(eng::Point(feet.x, feet.y + kWheelBottomToCentre + (fromBike ? 0.0f : kLift)));
    if (body) body->SetLinearVelocity(v);
}

void Player::leaveBike() {
    if (!body) return;
    const b2Vec2 v = body->GetLinearVelocity();
    const eng::Point feet = bodyPosition();
    DestroyPlayer();
    if (bikeSmoke) {
        // The last puffs drift off; the system goes when they are gone.
        bikeSmoke->stopSystem();
        bikeSmoke->setAutoRemoveOnFinish(true);
        bikeSmoke.reset();
    }
    CreatePlayerBody(eng::Point(feet.x, feet.y + kFootBottomToCentre + kLift));
    if (body) body->SetLinearVelocity(v);
}

void Player::EmitSmokefromBike() {
    if (bikeSmoke) return; // one trail, however many bikes he takes
    bikeSmoke = eng::ParticleSystem::createSmoke(30);
    bikeSmoke->setTexture(eng::Director::getInstance()->getTextureCache().addImage("fire_lightBrown.png").get());
    bikeSmoke->setDuration(eng::ParticleSystem::kDurationInfinity);
    bikeSmoke->setPosVar(eng::Vec2(0.0f, 0.0f));
    bikeSmoke->setStartSize(30.0f);
    bikeSmoke->setStartSizeVar(5.0f);
    bikeSmoke->setEndSize(2.0f);
    // The camera keeps the bike still on screen, so the puffs go with it and stream back
    // from the pipe themselves, rising a little, and are gone within a bike's length or so.
    bikeSmoke->setPositionType(eng::ParticleSystem::PositionType::Grouped);
    bikeSmoke->setAngle(180.0f);
    bikeSmoke->setAngleVar(8.0f);
    bikeSmoke->setSpeed(110.0f);
    bikeSmoke->setSpeedVar(20.0f);
    bikeSmoke->setGravity(eng::Vec2(0.0f, 40.0f));
    bikeSmoke->setLife(0.5f);
    bikeSmoke->setLifeVar(0.15f);
    bikeSmoke->setEmissionRate(bikeBody ? kSmokeRate : 0.0f);
    placeSmoke();
    if (auto* layer = unscaledLayer()) layer->addChild(bikeSmoke.get(), kSmokeZ);
}

void Player::placeSmoke() {
    if (!bikeSmoke || !body) return;
    const b2Vec2 c = body->GetPosition();
    bikeSmoke->setPosition(c.x * kPtm * xOff + kExhaustX, c.y * kPtm * yOff + kExhaustY);
}
