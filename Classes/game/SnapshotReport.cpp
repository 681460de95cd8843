/*
 * Turns a running game scene into JSON by two separate reports: one of the level, its runner and
 * its obstacles, the other of the bodies in its physics world. Both reach the play layer through
 * the scene and only read from it. The first copies values as the getters give them, while the
 * second passes its numbers through tidy() and takes names and sizes from the small helpers
 * between the two.
 */
#include "game/SnapshotReport.h"

#include <cmath>

#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "obstacles/ObstacleManager.h"
#include "runner/Player.h"
#include "scene/Layer.h"
#include "terrain/BodyTags.h"

// A null scene fails the cast like a scene of another class, and `out` is then left untouched.
// Otherwise keys are set one at a time, so entries already in `out` under other names survive.
// `out` must be null or an object on entry, since nlohmann throws when a string key is used on any
// other kind of value.
bool describeGameState(eng::Scene* scene, nlohmann::json& out) {
    auto* gameScene = dynamic_cast<GameScene*>(scene);
    if (!gameScene || !gameScene->getGameLayer()) return false;
    const GameLayer& layer = *gameScene->getGameLayer();

    // Positions in grid units.
    out["theme"] = layer.getThemeNumber();
    out["level"] = layer.getCurrentLevel();
    out["paused"] = layer.getIsPaused();
    out["score"] = layer.getScoreValue();
    out["firstTouch"] = layer.getFirstTouch();
    // Two numbers in braces become a JSON array, so this is [x, y] and not an object.
    out["camera"] = {layer.getCameraPos().x, layer.getCameraPos().y};
    out["resetPos"] = {layer.getResetGamePos().x, layer.getResetGamePos().y};
    out["flagsCollected"] = layer.getFlagsCollected();
    out["trackEnd"] = layer.getTrackEnd();
    out["chainedOffset"] = layer.getChainedOffset();
    out["endlessLevel"] = layer.getInfiniteLevel();
    out["bagSize"] = layer.getLevelBagSize();
    out["inputBlocked"] = layer.isInputBlocked();
    out["levelEnd"] = layer.isLevelEnd();
    out["levelFailed"] = layer.isLevelFailed();

    nlohmann::json runner;
    const Player* player = layer.getPlayerObject();
    // The runner and his body can be missing independently. Without a runner every per-player
    // value below falls back to false or 0, so the keys are the same in each report. With a runner
    // but no body, the position still comes from the runner, while velocity and gravity scale read
    // 0; "hasBody" tells that apart from a body at rest.
    const b2Body* body = player ? player->getPlayerBody() : nullptr;
    const eng::Point p = player ? player->getPlayerPos() : eng::Point();
    const b2Vec2 v = body ? body->GetLinearVelocity() : b2Vec2(0.0f, 0.0f);
    runner["hasBody"] = body != nullptr;
    runner["x"] = p.x;
    runner["y"] = p.y;
    runner["vx"] = v.x;
    runner["vy"] = v.y;
    runner["onGround"] = player && player->isOnGround();
    runner["onRope"] = player && player->isOnRope();
    runner["skating"] = player && player->isSkating();
    runner["rolling"] = player && player->getRollforPlayer();
    runner["touchObstacle"] = player && player->getTouchObstacle();
    runner["runSpeed"] = player ? player->getRunSpeed() : 0.0f;
    runner["stopCamera"] = player && player->getStopCamera();
    runner["levelEndReached"] = player && player->isLevelEndReached();
    runner["finishing"] = player && player->isFinishing();
    runner["gravityScale"] = body ? body->GetGravityScale() : 0.0f;
    // Power-ups: times in seconds, the booster's count in frames (one for the program).
    runner["magnet"] = player && player->getMagnetTouched();
    runner["magnetTime"] = player ? player->getMagnetTime() : 0.0f;
    runner["autorun"] = player && player->isAutorunOn();
    runner["autorunTime"] = player ? player->getAutorunTime() : 0.0f;
    runner["booster"] = player && player->isBoosterOn();
    // Read from the class and not from the runner, so this is the one runner value that needs no
    // null check.
    runner["boosterFrame"] = Player::getBoosterFrame();
    runner["bikeMode"] = player && player->isBikeMode();
    runner["onBike"] = player && player->isOnBike();
    out["runner"] = runner;

    // The live obstacles in the manager's order; "removed" is a request the manager carries
    // out in its next update.
    nlohmann::json obstacles = nlohmann::json::array();
    // Without a manager the loop is skipped and "obstacles" is still written, as an empty array.
    if (const ObstacleManager* manager = layer.getObstacleManager()) {
        for (const auto& o : manager->getObstacleArray()) {
            // The sprite may be null; "visible" is then false, the same as for a hidden sprite.
            const eng::Sprite* sprite = o->getObsSprite();
            obstacles.push_back({{"type", o->getObstacleType()},
                                 {"x", o->getObsPosition().x},
                                 {"y", o->getObsPosition().y},
                                 {"visible", sprite && sprite->isVisible()},
                                 {"hasBody", o->getObstacleBody() != nullptr},
                                 {"removed", o->getIsRemove()}});
        }
    }
    out["obstacles"] = obstacles;
    return true;
}

namespace {


// Rounds to 1/1000 so snapshots stay readable and stable across tiny float noise.
double tidy(float v) { return std::round(double(v) * 1000.0) / 1000.0; }

// The switch has no default; the return after it only serves a value outside the three
// enumerators.
const char* typeName(b2BodyType type) {
    switch (type) {
    case b2_staticBody: return "static";
    case b2_kinematicBody: return "kinematic";
    case b2_dynamicBody: return "dynamic";
    }
    return "static";
}

// e_typeCount is Box2D's count of shape types and not a shape, so it shares the fallback name
// after the switch.
const char* shapeName(b2Shape::Type type) {
    switch (type) {
    case b2Shape::e_circle: return "circle";
    case b2Shape::e_edge: return "edge";
    case b2Shape::e_polygon: return "polygon";
    case b2Shape::e_chain: return "chain";
    case b2Shape::e_typeCount: break;
    }
    return "polygon";
}

// Width and height of what a shape covers in its body's frame, grid units.
nlohmann::json shapeSize(const b2Shape& shape) {
    // A circle has no vertices to cover, so its diameter serves for both sides: a radius of 0.5 m
    // gives 2 * 0.5 * 32 = 32 grid units. Where its centre lies in the body does not matter to the
    // size.
    if (shape.GetType() == b2Shape::e_circle) {
        const float d = 2.0f * shape.m_radius * kPtm;
        return {tidy(d), tidy(d)};
    }
    b2Vec2 lo(0.0f, 0.0f), hi(0.0f, 0.0f);
    bool first = true;
    // Grows the box from lo to hi by one point. The first point replaces the zeros; without that
    // the body's origin would count as covered, and a polygon from x = 1 m to x = 3 m would report
    // 96 grid units instead of 64.
    auto cover = [&](const b2Vec2& p) {
        lo = first ? p : b2Min(lo, p);
        hi = first ? p : b2Max(hi, p);
        first = false;
    };
    switch (shape.GetType()) {
    case b2Shape::e_edge: {
        const auto& e = static_cast<const b2EdgeShape&>(shape);
        cover(e.m_vertex1);
        cover(e.m_vertex2);
        break;
    }
    // Only the vertices count; the thin skin Box2D keeps around polygons and edges is not added.
    case b2Shape::e_polygon: {
        const auto& p = static_cast<const b2PolygonShape&>(shape);
        for (int i = 0; i < p.m_count; ++i) cover(p.m_vertices[i]);
        break;
    }
    case b2Shape::e_chain: {
        const auto& c = static_cast<const b2ChainShape&>(shape);
        for (int i = 0; i < c.m_count; ++i) cover(c.m_vertices[i]);
        break;
    }
    // A type without a case covers no point, so lo and hi stay equal and the size is [0, 0].
    default: break;
    }
    return {tidy((hi.x - lo.x) * kPtm), tidy((hi.y - lo.y) * kPtm)};
}

} // namespace

// False means there is no play layer to ask, and `out` is then unchanged. A play layer without a
// world returns true with an empty array, so a caller can tell the two apart. Whatever `out` held
// before is replaced, unlike in describeGameState.
bool describeBodies(eng::Scene* scene, nlohmann::json& out) {
    auto* gameScene = dynamic_cast<GameScene*>(scene);
    const GameLayer* layer = gameScene ? gameScene->getGameLayer() : nullptr;
    if (!layer) return false;
    out = nlohmann::json::array();
    const b2World* world = layer->getWorld();
    if (!world) return true;
    // Box2D puts a new body at the head of this list, so entries run from the newest body to the
    // oldest. The fixtures of a body are listed the same way.
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        nlohmann::json fixtures = nlohmann::json::array();
        // Starts false for a body without fixtures, which would otherwise pass as all sensors.
        // With fixtures it starts true, and a single solid one turns it false for good.
        bool allSensors = b->GetFixtureList() != nullptr;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            fixtures.push_back({{"shape", shapeName(f->GetType())},
                                {"sensor", f->IsSensor()},
                                {"size", shapeSize(*f->GetShape())}});
            allSensors = allSensors && f->IsSensor();
        }
        const char* tag = getClassName(b);
        const b2Vec2 p = b->GetPosition();
        const b2Vec2 v = b->GetLinearVelocity();
        // The null tag is tested first because a JSON string cannot be built from a null pointer.
        // Positions are scaled to grid units, so 2.5 m becomes 80, while velocities stay in metres
        // per second.
        out.push_back({{"tag", tag ? nlohmann::json(tag) : nlohmann::json(nullptr)},
                       {"type", typeName(b->GetType())},
                       {"x", tidy(p.x * kPtm)},
                       {"y", tidy(p.y * kPtm)},
                       {"angle", tidy(b->GetAngle())},
                       {"enabled", b->IsEnabled()},
                       {"awake", b->IsAwake()},
                       {"sensor", allSensors},
                       {"vx", tidy(v.x)},
                       {"vy", tidy(v.y)},
                       {"fixtures", std::move(fixtures)}});
    }
    return true;
}
