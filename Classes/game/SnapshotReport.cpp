#include "game/SnapshotReport.h"

#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "runner/Player.h"
#include "scene/Layer.h"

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
    out["camera"] = {layer.getCameraPos().x, layer.getCameraPos().y};
    out["resetPos"] = {layer.getResetGamePos().x, layer.getResetGamePos().y};
    out["flagsCollected"] = layer.getFlagsCollected();
    out["trackEnd"] = layer.getTrackEnd();
    out["chainedOffset"] = layer.getChainedOffset();
    out["endlessLevel"] = layer.getInfiniteLevel();
    out["bagSize"] = layer.getLevelBagSize();

    nlohmann::json runner;
    const Player* player = layer.getPlayerObject();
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
    out["runner"] = runner;
    return true;
}
