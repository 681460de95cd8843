#pragma once
// A game scene for obstacle tests: the level's obstacle manager, obstacles added by hand
// (grid units), and a runner held still in the air so distances stay put.
#include <gtest/gtest.h>

#include <string>

#include "GameTestFixture.h"
#include "audio/AudioEngine.h"
#include "obstacles/ObstacleManager.h"

namespace gametest {

class ObstacleFixture : public GameTest {
protected:
    ObstacleManager& obstacles() const { return *layer().getObstacleManager(); }
    // The live obstacle of `type` that was created first, or null.
    Obstacle* find(int type) const {
        for (const auto& o : obstacles().getObstacleArray())
            if (o->getObstacleType() == type) return o.get();
        return nullptr;
    }
    bool live(const Obstacle* o) const {
        for (const auto& p : obstacles().getObstacleArray())
            if (p.get() == o) return true;
        return false;
    }
    // Created as the level file's records are: through the manager, into its array.
    Obstacle& add(int type, eng::Point at, eng::Point pathEnd = {}) {
        obstacles().createObstacleWithType(at, pathEnd, type, false);
        return *obstacles().getObstacleArray().back();
    }
    // An empty level, the runner held still in the air, his foot at `foot`, gravity off.
    void openStill(eng::Point foot, int theme = kCity) {
        writeLevel(1, "");
        if (theme == kJungle) store->setIntegerForKey("StoredLevel", 1);
        open(theme, 1);
        frames(2);
        ASSERT_NE(runner().getPlayerBody(), nullptr);
        world().SetGravity(b2Vec2(0, 0));
        placeRunner(foot);
    }
    // Effects of this file requested so far.
    static size_t effects(const std::string& file) {
        size_t n = 0;
        for (const auto& r : eng::AudioEngine::getInstance().requests()) n += r.kind == "effect" && r.file == file;
        return n;
    }
};

} // namespace gametest
