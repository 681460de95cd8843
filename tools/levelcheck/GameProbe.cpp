#include "GameProbe.h"

#include <memory>
#include <vector>

#include "director/Director.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "runner/Player.h"
#include "storage/SettingsStore.h"

namespace levelcheck {

namespace {

struct Observer {
    Goal goal;
    std::vector<float> stageStarts; // jungle: x of every chained stage's start after the first

    Probe operator()(long frame) {
        Probe p;
        p.frame = frame;
        auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
        GameLayer* layer = scene ? scene->getGameLayer() : nullptr;
        auto* store = eng::UserDefault::getInstance();
        if (!layer || !store) return p; // the level opens at the start of frame 0

        const Player* runner = layer->getPlayerObject();
        const eng::Point at = layer->getPlayerPos();
        p.x = at.x;
        p.y = at.y;
        if (runner) {
            if (const b2Body* body = runner->getPlayerBody()) {
                p.hasBody = true;
                p.vx = body->GetLinearVelocity().x;
                p.vy = body->GetLinearVelocity().y;
            }
            p.onGround = runner->isOnGround();
            p.onRope = runner->isOnRope();
            p.rolling = runner->getRollforPlayer();
        }
        p.stars = store->getIntegerForKey("NewStarCount");
        p.flags = layer->getFlagsCollected();

        if (goal.jungle) {
            p.endlessLevel = layer->getInfiniteLevel();
            const float offset = layer->getChainedOffset();
            if (offset > 0.0f && (stageStarts.empty() || offset > stageStarts.back())) stageStarts.push_back(offset);
            for (float start : stageStarts) p.stages += at.x >= start ? 1 : 0;
            if (p.stages >= goal.stages) p.outcome = Outcome::Finished;
        } else if (store->getIntegerForKey("CurrentLevel") != goal.level) {
            p.outcome = Outcome::Finished;
        }
        if (p.outcome == Outcome::Playing && (layer->isLevelFailed() || (layer->getIsPaused() && !layer->isLevelEnd())))
            p.outcome = Outcome::Failed;
        return p;
    }
};

} // namespace

Explorer::Observe makeObserver(const Goal& goal) {
    auto observer = std::make_shared<Observer>();
    observer->goal = goal;
    return [observer](long frame) { return (*observer)(frame); };
}

} // namespace levelcheck
