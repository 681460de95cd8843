/*
 * Reads the running game into a Probe, decides from it whether the goal is reached or the attempt
 * is over, and offers that reading as an Explorer's observer or as launcher hooks. Both forms go
 * through one Observer, so a search and a replay are judged alike. In the jungle the Observer
 * remembers stage starts between calls, so it must see the frames in order. The speed hook wraps
 * the beforeFrame it finds, so the hooks' own must be in place first.
 */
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
    // Jungle: the first stage's level, then the start (x) and level of every chained stage.
    int firstLevel = 0;
    // Starts ascend, since a pair is added just when the offset passes the last one.
    std::vector<std::pair<float, int>> stages;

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
            p.autorun = runner->getSprAutoRun() != nullptr;
            p.hit = runner->getTouchObstacle();
        }
        if (const eng::Sprite* button = layer->getAutorunButton(); button && button->isEffectivelyVisible()) {
            const eng::Rect box = button->getWorldBoundingBox();
            p.autorunButtonX = box.getMidX();
            p.autorunButtonY = box.getMidY();
        }
        p.stars = store->getIntegerForKey("NewStarCount");
        p.flags = layer->getFlagsCollected();

        if (goal.jungle) {
            // Read once, so later writes to the key cannot relabel the first stage; a value of 0
            // is read again on the next frame.
            if (!firstLevel) firstLevel = store->getIntegerForKey("StoredLevel");
            const float offset = layer->getChainedOffset();
            if (offset > 0.0f && (stages.empty() || offset > stages.back().first))
                stages.emplace_back(offset, layer->getInfiniteLevel());
            p.endlessLevel = firstLevel;
            for (const auto& [start, level] : stages) {
                // With starts 3000 and 6500 and the runner at 7000, both count: stages is 2 and
                // stageStart 6500.
                if (at.x < start) break;
                ++p.stages;
                p.endlessLevel = level;
                p.stageStart = start;
            }
            if (p.stages >= goal.stages) p.outcome = Outcome::Finished;
        } else if (store->getIntegerForKey("CurrentLevel") != goal.level) {
            p.outcome = Outcome::Finished;
        }
        // Tested last and just while Playing, so a goal reached on this frame stands; a pause at a
        // level end is no failure by itself.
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

void startAtSpeed(desktop::RunHooks& hooks, float speed) {
    if (speed == kStartSpeed) return;
    // next takes the old hook before the new one is assigned over it.
    hooks.beforeFrame = [speed, done = false, next = std::move(hooks.beforeFrame)](
                            long frame, std::vector<desktop::ScriptEvent>& events) mutable {
        if (!done) {
            auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
            Player* runner = scene && scene->getGameLayer() ? scene->getGameLayer()->getPlayerObject() : nullptr;
            if (runner) {
                done = true;
                // A booster's whole program: it ends when the count comes back round to 1.
                constexpr float kFrame = 1.0f / 60.0f;
                if (speed == kAfterBoosterSpeed) {
                    // The call comes before the test because the count may stand at 1 already when
                    // the program begins.
                    do runner->setSpeedWithBooster(kFrame);
                    while (Player::getBoosterFrame() != 1);
                }
            }
        }
        return next ? next(frame, events) : true;
    };
}

desktop::RunHooks watchOutcome(const Goal& goal, Outcome& outcome) {
    desktop::RunHooks hooks;
    outcome = Outcome::Playing;
    hooks.beforeFrame = [observe = makeObserver(goal), &outcome](long frame, std::vector<desktop::ScriptEvent>&) {
        // The first verdict stands, as nothing is observed after it; false from the hook stops the
        // run.
        if (frame > 0 && outcome == Outcome::Playing) outcome = observe(frame).outcome;
        return outcome == Outcome::Playing;
    };
    return hooks;
}

} // namespace levelcheck
