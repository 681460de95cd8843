// Player: the rolling form and the rope form, and the ways back to the running form.
//
// Every change builds a new body (outside the world step) and carries the velocity over.
#include "app/AppGlobals.h"
#include "levels/LevelContext.h"
#include "runner/Player.h"
#include "runner/RayCastCallback.h"
#include "terrain/Physics.h"
#include "director/Director.h"

namespace {

constexpr int kSpriteZ = 3;

constexpr float kBallRadius = 0.3125f;   // m
constexpr float kBallDrop = 7.0f;        // grid units: the ball sits lower than the runner
constexpr float kBallSpin = -27.0f;      // rad/s, for the whole roll
constexpr float kCeilingFrom = 10.0f;    // grid units above the ball's centre
constexpr float kCeilingTo = 25.0f;      // grid units above the ball's centre
constexpr float kCeilingSpread = 10.0f;  // grid units: the side rays
constexpr float kRunAfterRollLift = 5.0f; // grid units: the new body drops onto the ground

constexpr float kHandRadius = 0.15625f; // m
constexpr float kHandX = 0.2f;          // m, either side of the centre
constexpr float kHandY = 0.8125f;       // m above the centre

bool holdsRoll(const b2Fixture* f) {
    if (!f) return false;
    const b2Body* b = f->GetBody();
    return hasClassName(b, bodytag::kLine) || hasClassName(b, bodytag::kRectangle);
}

} // namespace

// ------------------------------------------------------------------ rolling

void Player::RollPlayer() {
    if (!body || onRope) return;
    if (bikeMode)
        RollPlayerwithBike();
    else
        RollPlayerWithOutBike();
}

void Player::RollPlayerWithOutBike() {
    if (!body || onRope) return;
    handsAdded = false;
    const b2Vec2 v = body->GetLinearVelocity();
    const eng::Point p(body->GetPosition().x * kPtm, body->GetPosition().y * kPtm);

    if (sprite) sprite->setVisible(false);
    DestroyPlayer();

    rollSprite = eng::Sprite::create("rollPlayer-ipad.png");
    if (rollSprite) {
        rollSprite->setPosition(p); // the next update places and turns it
        rollSprite->setScaleX(1.32f);
        if (auto* layer = unscaledLayer()) layer->addChild(rollSprite.get(), kSpriteZ);
    }
    if (!world) return;

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.x / kPtm, (p.y - kBallDrop) / kPtm);
    def.fixedRotation = true; // no contact changes the spin
    def.allowSleep = false;
    def.userData = bodyTag.bodyUserData();
    body = physics::createBody(*world, def);
    if (!body) return;

    b2CircleShape ball;
    ball.m_radius = kBallRadius;
    ball.m_p.SetZero();
    addFixture(ball, 1.0f);
    restoreUnitMass();

    body->SetLinearVelocity(v);
    body->SetAngularVelocity(kBallSpin);
    setClassName(body, bodytag::kPlayer);
    lastPosition = bodyPosition();
}

void Player::StartRunningAfterRolling() {
    if (!body) return;
    const b2Vec2 v = body->GetLinearVelocity();
    const eng::Point p(body->GetPosition().x * kPtm, body->GetPosition().y * kPtm);

    // Three rays straight up, 10 to 25 units above the ball: middle, left, right.
    RayCastCallback rays[3];
    const float xs[3] = {p.x, p.x - kCeilingSpread, p.x + kCeilingSpread};
    const double top = (double(p.y) + kCeilingTo) / kPtm;
    if (world) {
        for (int i = 0; i < 3; ++i) {
            const b2Vec2 from(xs[i] / kPtm, (p.y + kCeilingFrom) / kPtm);
            const b2Vec2 to(xs[i] / kPtm, static_cast<float>(top));
            world->RayCast(&rays[i], from, to);
        }
    }
    const b2Fixture* ceiling = rays[0].fixture ? rays[0].fixture : rays[1].fixture ? rays[1].fixture : rays[2].fixture;
    // Only ground and platforms hold the roll; an obstacle overhead does not.
    if (holdsRoll(ceiling)) return;

    rollforPlayer = false;
    const eng::Point at(p.x, p.y + kRunAfterRollLift);
    if (bikeMode) {
        DestroyPlayer();
        CreatePlayerWithBike(at);
        SetSpeedUp(1.0f / 60.0f); // the bike picks up a little speed as he sits up
    } else if (bikeBody) {
        leaveBike(); // a glider took the bike while he ducked
        return;
    } else {
        DestroyPlayer();
        CreatePlayerBody(at);
    }
    if (body) body->SetLinearVelocity(v);
}

// ------------------------------------------------------------------ rope

void Player::SwingPlayer() {
    // Once per rope: the body is rebuilt without hands when he leaves it. (Without a
    // sprite, e.g. a missing image, the hands must not pile up either.)
    if (handsAdded) return;
    handsAdded = true;
    AnimationforPlayer2(true);
    if (!body) return;

    // The hands rest on the rope when he hangs: the dispatcher lets runner circles touch
    // rope segments. Zero density keeps the unit mass.
    for (const float x : {-kHandX, kHandX}) {
        b2CircleShape hand;
        hand.m_radius = kHandRadius;
        hand.m_p.Set(x, kHandY);
        b2FixtureDef fd;
        fd.shape = &hand;
        fd.friction = 0.0f;
        fd.density = 0.0f;
        body->CreateFixture(&fd);
    }
    body->SetLinearVelocity(b2Vec2(runSpeed, 0.0f));
}

void Player::AnimationforPlayer2(bool) {
    if (!sprite) return;
    auto showImage = [this](const char* file) {
        if (auto tex = eng::Director::getInstance()->getTextureCache().addImage(file)) {
            sprite->setTexture(tex.get());
            sprite->setTextureRect(eng::Rect(0, 0, float(tex->pixelsWide()), float(tex->pixelsHigh())));
        }
    };
    if (secondCharacter()) {
        if (skating) {
            showImage("2runtoskate/2runtoSkate1.png");
            sprite->setAnchorPoint(eng::Vec2(0.5f, 0.55f));
            sprite->runAction(eng::Sequence::create(eng::CallFunc::create([this] { TransitionRuntoSkate(); }),
                                                    eng::DelayTime::create(0.27f),
                                                    eng::CallFunc::create([this] { Skate(); })));
        } else {
            showImage("2runtohang/2runtoHang0.png");
            sprite->setAnchorPoint(eng::Vec2(0.5f, 0.68f));
            sprite->runAction(eng::Sequence::create(eng::CallFunc::create([this] { TranisitionRuntoHang(); }),
                                                    eng::DelayTime::create(0.275f),
                                                    eng::CallFunc::create([this] { Hang(); })));
        }
        return;
    }
    // The first character shows a still pose on a rope.
    if (skating) {
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0.55f));
        showImage("stick_skate.png");
    } else {
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        showImage("ropePlayer1.png");
    }
}

void Player::StartRunningAfterSwing() {
    handsAdded = false;
    if (sprite) sprite->stopAllActions();
    if (!body) return;
    const b2Vec2 v = body->GetLinearVelocity();
    const eng::Point p(body->GetPosition().x * kPtm, body->GetPosition().y * kPtm);
    // A new body and sprite without hands, at once (the warm-up has run).
    CreatePlayerBody(p);
    if (body) body->SetLinearVelocity(v);
}
