// Obstacle: the catalogue of type codes, construction, the sprite, the body helpers and
// the destructor. Behaviour on contact and over time is in Obstacle_Behaviour.cpp.
#include "obstacles/Obstacle.h"

#include <cstdio>
#include <cstdlib>

#include "app/AppGlobals.h"
#include "levels/LevelContext.h"
#include "levels/ObstacleTypes.h"
#include "terrain/Physics.h"
#include "scene/Layer.h"

namespace {

using namespace obstacletype;

constexpr int kSpriteZ = 5;
constexpr float kFlagDrop = 2.5f;     // grid units: checkpoint and city end flags stand lower
constexpr float kReachedFlagNear = 20.0f; // grid units from the reset position

// Body kind codes of the level's catalogue.
constexpr int kStatic = 1;
constexpr int kDynamic = 2;
constexpr int kKinematic = 3;

// Hinge arm, metres.
constexpr float kHingeHalfWidth = 0.15f;
constexpr float kHingeHalfLength = 1.25f;
constexpr float kHingeBallRadius = 0.5625f;
constexpr float kHingeBallOffset = 2.1875f; // 70 grid units from the pivot

// ------------------------------------------------------------------ the catalogue

enum class Source { None, Frame, File, SpikeFile };

// Catalogue part 1: the image and its set-up (engine defaults unless said otherwise).
struct Look {
    Source source = Source::None;
    const char* name = nullptr; // sheet frame or image file
    eng::Vec2 anchor{0.5f, 0.5f};
    float scale = 1.0f;
    float rotation = 0.0f; // degrees, clockwise
    uint8_t opacity = 255;
    bool jungleOnly = false;
    bool hidden = false; // autorun markers are never seen

    constexpr Look anchored(float x, float y) const { Look l = *this; l.anchor = {x, y}; return l; }
    constexpr Look scaled(float s) const { Look l = *this; l.scale = s; return l; }
    constexpr Look turned(float degrees) const { Look l = *this; l.rotation = degrees; return l; }
    constexpr Look faint(uint8_t o) const { Look l = *this; l.opacity = o; return l; }
    constexpr Look inJungleOnly() const { Look l = *this; l.jungleOnly = true; return l; }
    constexpr Look invisible() const { Look l = *this; l.hidden = true; return l; }
};
constexpr Look frame(const char* name) { return Look{Source::Frame, name}; }
constexpr Look file(const char* name) { return Look{Source::File, name}; }
constexpr Look spikes() { return Look{Source::SpikeFile, "spike_%d.png"}; }
constexpr Look nothing() { return Look{}; }

enum class Shape { None, Circle, Box, HangingHinge, StandingHinge };
enum class Loop { None, Star, Heart, Flag, HalfRoller, Bird, Blade };

// Catalogue part 2: the body CreateObstacleBody makes and the animation it starts.
struct Body {
    int kind = 0;
    Shape shape = Shape::None;
    float a = 0.0f, b = 0.0f; // circle: radius in grid units; box: half-extents in metres
    bool sensor = false;
    bool fixedRotation = false;
    bool material = false; // friction 1, restitution 0, density 1 (circles only)
    Loop loop = Loop::None;

    constexpr Body asSensor() const { Body x = *this; x.sensor = true; return x; }
    constexpr Body fixed() const { Body x = *this; x.fixedRotation = true; return x; }
    constexpr Body withMaterial() const { Body x = *this; x.material = true; return x; }
    constexpr Body starting(Loop l) const { Body x = *this; x.loop = l; return x; }
};
constexpr Body circle(int kind, float radius) { return Body{kind, Shape::Circle, radius}; }
constexpr Body box(int kind, float hx, float hy) { return Body{kind, Shape::Box, hx, hy}; }
constexpr Body hinge(bool hanging) { return Body{kKinematic, hanging ? Shape::HangingHinge : Shape::StandingHinge}; }
constexpr Body none() { return Body{}; }

struct Entry {
    Look look;
    Body body;
};

// Index = type code - 1. Hinges start their swing inside CreateHingeBody.
constexpr Entry kCatalogue[kLast] = {
    /*  1 roller          */ {frame("newRoller1.png"), circle(kDynamic, 18).fixed().withMaterial()},
    /*  2 roller          */ {frame("newRoller1.png"), circle(kDynamic, 18).fixed().withMaterial()},
    /*  3 roller          */ {frame("newRoller3.png"), circle(kDynamic, 18).fixed().withMaterial()},
    /*  4 roller          */ {frame("newRoller4.png"), circle(kDynamic, 18).fixed().withMaterial()},
    /*  5 hanging hinge   */ {frame("hinge.png").anchored(0.5f, 1.0f).scaled(0.63f), hinge(true)},
    /*  6 star            */ {frame("str_1.png"), circle(kStatic, 10).asSensor().starting(Loop::Star)},
    /*  7 checkpoint flag */ {frame("flag_2.png"), box(kStatic, 0.02f, 1.0f).asSensor()},
    /*  8 anchor          */ {frame("Anchor_a.png"), circle(kStatic, 15)},
    /*  9 spring          */ {frame("spring2_edit.png").anchored(0.5f, 0.0f), box(kStatic, 0.5f, 0.75f)},
    /* 10 spikes          */ {spikes().scaled(1.2f), box(kStatic, 0.53125f, 0.46875f)},
    /* 11 spikes          */ {spikes().scaled(1.2f), box(kStatic, 0.53125f, 0.46875f)},
    /* 12 heart           */ {frame("life2.png"), circle(kStatic, 10).asSensor().starting(Loop::Heart)},
    /* 13 city end flag   */ {file("1fg_1.png"), box(kStatic, 0.46875f, 0.46875f).asSensor().starting(Loop::Flag)},
    /* 14 cone            */ {frame("newCone.png"), circle(kStatic, 17)},
    /* 15 breaker         */ {file("obs_deadBreaker.png"), box(kStatic, 1.0f, 0.25f).asSensor().fixed()},
    /* 16 breaker         */ {file("obs_deadBreaker.png").turned(180), box(kStatic, 1.0f, 0.25f).asSensor().fixed()},
    /* 17 breaker         */ {file("obs_deadBreaker.png").turned(-90), box(kStatic, 0.25f, 1.0f).asSensor().fixed()},
    /* 18 glider          */ {frame("glider.png"), box(kStatic, 0.05f, 0.25f).fixed()},
    /* 19 bike            */ {frame("bike.png"), box(kStatic, 1.35f, 0.35f).asSensor().fixed()},
    /* 20 fire hurdle     */ {frame("hurdleFire.png").faint(10), box(kStatic, 0.53f, 0.125f).fixed()},
    /* 21 forest block    */ {frame("forest1.png"), box(kStatic, 1.1f, 0.3f)},
    /* 22 forest block    */ {frame("forest2.png"), box(kStatic, 0.3f, 0.5f)},
    /* 23 forest block    */ {frame("forest3.png"), circle(kStatic, 15)},
    /* 24 half roller     */ {frame("newHalfRoller1.png"), circle(kStatic, 30).withMaterial().starting(Loop::HalfRoller)},
    /* 25 half roller     */ {frame("newHalfRoller2.png"), circle(kStatic, 30).withMaterial().starting(Loop::HalfRoller)},
    /* 26 half roller     */ {frame("newHalfRoller3.png"), circle(kStatic, 30).withMaterial().starting(Loop::HalfRoller)},
    /* 27 bird            */ {file("2Bird1.png").scaled(0.63f).inJungleOnly(), box(kKinematic, 0.1f, 0.1f).asSensor().starting(Loop::Bird)},
    /* 28 bird            */ {file("2Bird1.png").scaled(0.5f).inJungleOnly(), box(kKinematic, 0.1f, 0.1f).asSensor().starting(Loop::Bird)},
    /* 29 booster         */ {frame("booster.png"), box(kStatic, 1.0f, 0.04f).asSensor().fixed()},
    /* 30 spikes          */ {spikes().turned(-90).scaled(1.2f), box(kStatic, 0.3125f, 0.625f).fixed()},
    /* 31 blade           */ {frame("hurdleNormalBlade.png"), circle(kKinematic, 20).withMaterial().starting(Loop::Blade)},
    /* 32 forest block    */ {frame("forest4.png"), box(kStatic, 0.7f, 0.25f).asSensor().fixed()},
    /* 33 forest block    */ {frame("forest5.png"), box(kStatic, 0.7f, 0.3f).asSensor().fixed()},
    /* 34 forest block    */ {frame("forest6.png"), box(kStatic, 0.7f, 0.25f).asSensor().fixed()},
    /* 35 forest block    */ {frame("forest7.png"), box(kStatic, 0.7f, 0.25f).asSensor().fixed()},
    /* 36 forest anchor   */ {frame("forestAnchor.png"), circle(kStatic, 15).fixed()},
    /* 37 forest roller   */ {frame("forestRoller.png"), circle(kKinematic, 30).withMaterial().starting(Loop::HalfRoller)},
    /* 38 forest end flag */ {frame("forestEndFlag.png"), box(kStatic, 0.03125f, 0.9375f).fixed()},
    /* 39 fire hurdle     */ {frame("hurdleFire.png").faint(10).turned(-90), box(kStatic, 0.125f, 0.53f).fixed()},
    /* 40 fire hurdle     */ {frame("hurdleFire.png").faint(10).turned(180), box(kStatic, 0.53f, 0.125f).fixed()},
    /* 41 jump marker     */ {file("jumpPlayer.png").scaled(0.4f).invisible(), box(kStatic, 0.2f, 0.2f).asSensor().fixed()},
    /* 42 roll marker     */ {file("jumpPlayer.png").scaled(0.4f).invisible(), box(kStatic, 0.2f, 0.2f).asSensor().fixed()},
    /* 43 exit marker     */ {file("jumpPlayer.png").scaled(0.25f).invisible(), box(kStatic, 0.2f, 0.2f).asSensor().fixed()},
    /* 44 (none)          */ {nothing(), none()},
    /* 45 magnet          */ {file("Magnet.png"), box(kStatic, 0.4f, 0.4f).asSensor().fixed()},
    /* 46 autorun         */ {file("autorun.png").scaled(0.2f), box(kStatic, 0.4f, 0.4f).asSensor().fixed()},
    /* 47 standing hinge  */ {file("hingerotate.png").anchored(0.5f, 0.0f).scaled(0.63f), hinge(false)},
    /* 48 crate           */ {file("crate.png").scaled(1.25f), box(kDynamic, 0.5f, 0.48f)},
};

// The catalogue row of a type; null outside 1 to 48.
const Entry* entryOf(int type) { return type >= kFirst && type <= kLast ? &kCatalogue[type - 1] : nullptr; }

b2BodyType bodyTypeOf(int kind) {
    switch (kind) {
    case kStatic: return b2_staticBody;
    case kDynamic: return b2_dynamicBody;
    case kKinematic: return b2_kinematicBody;
    default: return b2_staticBody; // Box2D's default
    }
}

} // namespace

// ------------------------------------------------------------------ construction

Obstacle::Obstacle(LevelContext* layer, eng::Point a, eng::Point c, int typeCode, bool storePathEnd)
    : gameLayer(layer), world(layer ? layer->getWorld() : nullptr), type(typeCode), position(a) {
    removeFlag = false;
    if (storePathEnd) pathEnd = c;
    // Loads the images of the looping animations before the level starts; nothing of it stays.
    switch (type) {
    case kCityEndFlag: warmUp("fg_1.png", &Obstacle::AnimateFlag); break;
    case kHeart: warmUp("life2.png", &Obstacle::AnimateHeart); break;
    case kStar: warmUp("str_1.png", &Obstacle::AnimateStar); break;
    default: break;
    }
    CreateObstacleSprite();
}

void Obstacle::warmUp(const char* frameName, void (Obstacle::*animate)()) {
    eng::Layer* layer = unscaledLayer();
    auto warm = eng::Sprite::createWithSpriteFrameName(frameName);
    if (!warm || !layer) return;
    layer->addChild(warm.get());
    sprite = warm;
    (this->*animate)();
    warm->stopAllActions();
    warm->removeFromParentAndCleanup(true);
    sprite.reset();
}

Obstacle::~Obstacle() {
    // Box2D ends the body's contacts inside DestroyBody: they must find no obstacle here.
    bodyTag.setOwner(nullptr);
    if (sprite) {
        sprite->stopAllActions();
        sprite->removeFromParentAndCleanup(true);
        sprite.reset();
    }
    if (body && world) physics::destroyBody(*world, body); // between world steps only
    body = nullptr;
}

eng::Layer* Obstacle::unscaledLayer() const { return gameLayer ? gameLayer->getUnScalelayer() : nullptr; }

void Obstacle::CreateObstacleSprite() {
    if (sprite) {
        sprite->stopAllActions();
        sprite->removeFromParentAndCleanup(true);
        sprite.reset();
    }
    const Entry* entry = entryOf(type);
    if (!entry) return; // unknown codes stay inert
    const Look& look = entry->look;
    if (look.jungleOnly && (!gameLayer || gameLayer->getThemeNumber() != kJungle)) return;

    switch (look.source) {
    case Source::None: return;
    case Source::Frame: {
        const char* name = look.name;
        if (type == kCheckpointFlag && gameLayer) {
            // A flag the attempt starts at shows as reached.
            const bool reached = position.distance(gameLayer->getResetGamePos()) <= kReachedFlagNear;
            name = reached ? "flag_1.png" : "flag_2.png";
        }
        sprite = eng::Sprite::createWithSpriteFrameName(name);
        break;
    }
    case Source::File: sprite = eng::Sprite::create(look.name); break;
    case Source::SpikeFile: {
        char name[32];
        std::snprintf(name, sizeof name, look.name, static_cast<int>(random() % 3) + 1);
        sprite = eng::Sprite::create(name);
        break;
    }
    }
    if (type == kCheckpointFlag || type == kCityEndFlag) position.y -= kFlagDrop; // the body goes lower too
    if (!sprite) return; // the image is missing (logged by the cache): no sprite, no body

    sprite->setAnchorPoint(look.anchor);
    sprite->setScale(look.scale);
    sprite->setRotation(look.rotation);
    sprite->setOpacity(look.opacity);
    if (type == kCityEndFlag) sprite->setColor(eng::Color3B::RED);
    if (type == kAutorun) sprite->setColor(eng::Color3B::WHITE);
    if (look.hidden) sprite->setVisible(false);
    if (type == kSpring) {
        // The pad is a child, so it squashes with the coil.
        if (auto pad = eng::Sprite::createWithSpriteFrameName("base.png")) {
            pad->setAnchorPoint(eng::Vec2(0.2f, -2.5f));
            sprite->addChild(pad.get());
        }
    }
    sprite->setPosition(position.x * xOff, position.y * yOff);
    if (eng::Layer* layer = unscaledLayer()) layer->addChild(sprite.get(), kSpriteZ);
}

// ------------------------------------------------------------------ bodies

void Obstacle::CreateObstacleBody() {
    const Entry* entry = entryOf(type);
    if (body || !sprite || !entry) return; // no sprite, no body
    const Body& b = entry->body;
    switch (b.shape) {
    case Shape::None: return;
    case Shape::Circle: CreateCircularBody(b.kind, b.a, b.material, b.fixedRotation, b.sensor); break;
    case Shape::Box: CreatePolyGonBody(b.kind, b2Vec2(b.a, b.b), b.fixedRotation, b.sensor); break;
    case Shape::HangingHinge: CreateHingeBody(true); break;
    case Shape::StandingHinge: CreateHingeBody(false); break;
    }
    if (!body) return;

    // The crate's density-0 box would weigh nothing and hang in the air for good.
    if (type == kCrate) physics::setUnitMass(*body);
    // A pickup taken before the last checkpoint is not offered again.
    if ((type == kHeart || type == kAutorun) && gameLayer && gameLayer->CheckPosisInArray(position))
        removeFlag = true;

    switch (b.loop) {
    case Loop::None: break;
    case Loop::Star: AnimateStar(); break;
    case Loop::Heart: AnimateHeart(); break;
    case Loop::Flag: AnimateFlag(); break;
    case Loop::HalfRoller: AnimateHalfRoller(); break;
    case Loop::Bird: AnimateBird(); break;
    case Loop::Blade: AnimateBlade(); break;
    }
}

b2Body* Obstacle::makeBody(int kind, bool fixedRotation) {
    if (!world) return nullptr;
    b2BodyDef def;
    def.type = bodyTypeOf(kind);
    def.position.Set(position.x / kPtm, position.y / kPtm);
    def.angle = 0.0f;
    def.fixedRotation = fixedRotation;
    def.userData = bodyTag.bodyUserData();
    return physics::createBody(*world, def); // null during the world step (refused and logged)
}

void Obstacle::CreateCircularBody(int kind, float radius, bool material, bool fixedRotation, bool sensor) {
    body = makeBody(kind, fixedRotation);
    if (!body) return;
    b2CircleShape shape;
    shape.m_radius = radius / kPtm;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.userData = bodyTag.fixtureUserData();
    fd.isSensor = sensor;
    if (material) {
        fd.friction = 1.0f;
        fd.restitution = 0.0f;
        fd.density = 1.0f;
    }
    if (kind == kDynamic) physics::asLooseHazard(fd);
    body->CreateFixture(&fd);
    setClassName(body, bodytag::kObstacle);
}

void Obstacle::CreatePolyGonBody(int kind, b2Vec2 halfExtents, bool fixedRotation, bool sensor) {
    body = makeBody(kind, fixedRotation);
    if (!body) return;
    b2PolygonShape shape;
    shape.SetAsBox(halfExtents.x, halfExtents.y);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.userData = bodyTag.fixtureUserData();
    fd.isSensor = sensor;
    if (kind == kDynamic) physics::asLooseHazard(fd);
    body->CreateFixture(&fd);
    setClassName(body, bodytag::kObstacle);
}

void Obstacle::CreateHingeBody(bool hanging) {
    body = makeBody(kKinematic, false);
    if (!body) return;
    b2PolygonShape arm;
    arm.SetAsBox(kHingeHalfWidth, kHingeHalfLength);
    b2FixtureDef armDef;
    armDef.shape = &arm;
    armDef.userData = bodyTag.fixtureUserData();
    body->CreateFixture(&armDef);

    b2CircleShape ball;
    ball.m_radius = kHingeBallRadius;
    ball.m_p.Set(0.0f, hanging ? -kHingeBallOffset : kHingeBallOffset);
    b2FixtureDef ballDef;
    ballDef.shape = &ball;
    ballDef.userData = bodyTag.fixtureUserData();
    ballDef.friction = 0.0f;
    ballDef.restitution = 0.0f;
    body->CreateFixture(&ballDef);

    body->SetEnabled(true);
    setClassName(body, bodytag::kObstacle);
    AnimateHinge();
}
