// The obstacle manager in a real game scene, frames driven: removal, hiding and showing by
// distance, nothing without a runner body, the magnet's pull, the end flags of both
// themes, the pause screen, chained stages (with the checkpoint of an earlier stage, a
// continue and a restart), and a long endless run that keeps only what is near the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ObstacleTestFixture.h"
#include "terrain/BodyTags.h"

namespace {

using gametest::kFx;

class ObstacleManagerTest : public gametest::ObstacleFixture {
protected:
    // The endless run over the stage fixtures, starting with stage `first`.
    void jungle(int first) {
        store->setIntegerForKey("StoredLevel", first);
        open(kJungle, 1);
        frames(2);
        ASSERT_NE(runner().getPlayerBody(), nullptr);
    }
    // The stage fixtures' star: at 300 + n in level n, at 600 in level 1 (grid x).
    static float fixtureStarX(int level) { return level == 1 ? 600.0f : 300.0f + float(level); }
};

// ------------------------------------------------------------------ distances

TEST_F(ObstacleManagerTest, RemovedFrom100BehindHiddenBeyond500TimesTheFactorAhead) {
    // x 320 is exactly 10 m: the distances below are exact in single precision.
    openStill({320, 250});
    struct Case {
        float dx;
        bool stays, shown;
    } cases[] = {{-100.0f, false, false}, {-99.9f, true, true}, {500.0f * kFx, true, true},
                 {500.0f * kFx + 0.01f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        Obstacle& cone = add(14, {320.0f + c.dx, 200});
        frames(1);
        ASSERT_EQ(runner().getPlayerPos().x, 320.0f);
        ASSERT_EQ(live(&cone), c.stays);
        if (!c.stays) continue;
        EXPECT_EQ(cone.getObsSprite()->isVisible(), c.shown);
        EXPECT_EQ(cone.getObstacleBody() != nullptr, c.shown) << "the body comes with the first showing";
    }

    // The pause screen hides them all; the next update after the resume shows the near ones.
    Obstacle& near = *obstacles().getObstacleArray().front();
    layer().onPauseBtnClicked(nullptr);
    EXPECT_FALSE(near.getObsSprite()->isVisible());
    layer().onResumeBtnClicked(nullptr);
    frames(1);
    EXPECT_TRUE(near.getObsSprite()->isVisible());
}

// Obstacles along a long stretch, the runner carried forward, back and on again (held
// high above them): every frame each one kept is shown exactly when it is at most
// 500 · mXOffsetFactor ahead, has its body once it has been that near, and is gone once
// it is 100 behind him.
TEST_F(ObstacleManagerTest, EveryObstacleOfALongStretchFollowsTheRulesInEveryFrameForwardAndBack) {
    openStill({320, 600});
    const int kinds[] = {14, 6, 1, 48, 12};
    for (int i = 0; i < 60; ++i) add(kinds[i % 5], {1500.0f + 300 * float(i), 200});
    std::vector<float> path;
    for (float x = 320; x < 7000; x += 47) path.push_back(x);
    for (float x = 7000; x > 3000; x -= 900) path.push_back(x);
    for (float x = 3000; x < 20000; x += 67) path.push_back(x);
    std::vector<const Obstacle*> reached;
    for (float x : path) {
        placeRunner({x, 600});
        frames(1);
        const float p = runner().getPlayerPos().x;
        for (const auto& o : obstacles().getObstacleArray()) {
            const float dx = o->getObsPosition().x - p;
            ASSERT_GT(dx, -100.0f) << "kept 100 behind, at " << p;
            const bool shown = dx <= 500 * kFx;
            if (shown && std::find(reached.begin(), reached.end(), o.get()) == reached.end()) reached.push_back(o.get());
            ASSERT_EQ(o->getObsSprite()->isVisible(), shown) << "type " << o->getObstacleType() << " at " << dx;
            const bool wasNear = std::find(reached.begin(), reached.end(), o.get()) != reached.end();
            ASSERT_EQ(o->getObstacleBody() != nullptr, wasNear) << "type " << o->getObstacleType() << " at " << dx;
        }
    }
    EXPECT_TRUE(obstacles().getObstacleArray().empty());
}

TEST_F(ObstacleManagerTest, WithoutARunnerBodyNothingIsDrivenShownHiddenOrRemoved) {
    openStill({320, 250});
    Obstacle& behind = add(6, {100, 200});
    Obstacle& roller = add(1, {400, 200});
    runner().DestroyPlayer();
    frames(3);
    EXPECT_TRUE(live(&behind));
    EXPECT_EQ(behind.getObstacleBody(), nullptr);
    EXPECT_EQ(roller.getObstacleBody(), nullptr);
    EXPECT_TRUE(behind.getObsSprite()->isVisible()) << "as it was built";
}

// ------------------------------------------------------------------ the magnet

TEST_F(ObstacleManagerTest, TheMagnetPullsStarsWithinReach5UnitsAFrameAndNeverPastTheRunner) {
    openStill({320, 250});
    // The runner's touches reach nobody, as after a fatal hit, so stars on him stay.
    BodyTag::of(runner().getPlayerBody())->setOwner(nullptr);
    runner().SetMagnetTouched(true);
    const eng::Point at = runner().getPlayerPos();
    struct Case {
        eng::Point offset;
        float after; // distance to the runner one frame later
    } cases[] = {{{853.0f, 0}, 848.0f}, {{0, -600.0f}, 595.0f}, {{854.0f, 0}, 854.0f},
                 {{3.0f, 4.0f}, 0.0f}, {{0, 0}, 0.0f}};
    std::vector<Obstacle*> stars;
    for (const Case& c : cases) stars.push_back(&add(6, at + c.offset));
    frames(1); // first showing: bodies are made, nothing moves yet
    for (size_t i = 0; i < stars.size(); ++i) EXPECT_EQ(stars[i]->getObsPosition(), at + cases[i].offset);
    frames(1);
    for (size_t i = 0; i < stars.size(); ++i) {
        SCOPED_TRACE(i);
        const eng::Point p = stars[i]->getObsPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_NEAR(p.distance(at), cases[i].after, 2e-3);
        EXPECT_NEAR(stars[i]->getObsSprite()->getPositionX(), p.x * kFx, 1e-2);
    }
    EXPECT_EQ(stars[3]->getObsPosition(), at) << "within 5 it lands on him";

    // From 853 it reaches him in 171 frames, without overshooting.
    int frameCount = 1;
    while (stars[0]->getObsPosition() != at && frameCount < 300) {
        frames(1);
        ++frameCount;
        ASSERT_LE(stars[0]->getObsPosition().x, at.x + 853.0f);
        ASSERT_GE(stars[0]->getObsPosition().x, at.x);
    }
    EXPECT_EQ(frameCount, 171);
}

// ------------------------------------------------------------------ end flags

TEST_F(ObstacleManagerTest, EndFlagsStopTheCityCameraWithin200AndLeaveTheEndlessRunWithin500) {
    struct Case {
        int theme, type;
        float dx;
        bool cameraStops, removed;
    } cases[] = {
        {kCity, 13, 201, false, false},   {kCity, 13, 199, true, false},
        {kCity, 38, 100, false, false},   {kJungle, 13, 499, false, true},
        {kJungle, 13, 501, false, false}, {kJungle, 38, 499, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.theme) + " " + std::to_string(c.type) + " " + std::to_string(c.dx));
        openStill({320, 250}, c.theme);
        Obstacle& flag = add(c.type, {320 + c.dx, 300});
        frames(3);
        EXPECT_EQ(layer().isCameraStopped(), c.cameraStops);
        EXPECT_EQ(live(&flag), !c.removed);
        scene.reset();
        eng::Director::purge();
    }
    // The city's end flag goes only once it is 100 behind.
    openStill({320, 250});
    Obstacle& flag = add(13, {420, 300});
    placeRunner({519.9f, 250});
    frames(1);
    EXPECT_TRUE(live(&flag));
    placeRunner({520, 250});
    frames(1);
    EXPECT_FALSE(live(&flag));
}

// ------------------------------------------------------------------ the endless chain

TEST_F(ObstacleManagerTest, ChainedStagesCreateWhatTheRunnerApproachesWithTheNewestOffset) {
    // Chained by hand in the city, where the layer chains nothing itself: setStageWidth
    // appends the records saved under the game layer's current level (0 here).
    openStill({100, 250});
    ObstacleManager& m = obstacles();
    ASSERT_EQ(layer().getInfiniteLevel(), 0);
    for (float x : {200.0f, 500.0f, 600.0f}) m.SaveObstacleArray(0, {x, 150}, {x + 40, 150}, 6);
    m.SaveObstacleArray(5, {100, 150}, {}, 6); // another level's: not appended
    m.setStageWidth(1000);
    ASSERT_EQ(m.getPendingRecords().size(), 3u);
    frames(1);
    // The stored x, without the offset, against the runner's 100: 200 and 500 are within
    // 490 and are both created in this one frame; 600 waits.
    ASSERT_EQ(m.getObstacleArray().size(), 2u);
    EXPECT_EQ(m.getObstacleArray()[0]->getObsPosition(), eng::Point(1200, 150));
    EXPECT_EQ(m.getObstacleArray()[1]->getObsPosition(), eng::Point(1500, 150));
    EXPECT_EQ(m.getObstacleArray()[0]->getStageLevel(), 0);
    EXPECT_EQ(m.getObstacleArray()[0]->getStageOffset(), 1000.0f);
    ASSERT_EQ(m.getPendingRecords().size(), 1u);

    // Chained again: the same level's records are appended again, and the one still
    // pending from before is created with the newest offset.
    m.setStageWidth(3000);
    EXPECT_EQ(m.getPendingRecords().size(), 4u);
    placeRunner({110, 250});
    frames(1);
    EXPECT_TRUE(m.getPendingRecords().empty());
    std::vector<float> xs;
    for (const auto& o : m.getObstacleArray()) xs.push_back(o->getObsPosition().x);
    EXPECT_EQ(xs, (std::vector<float>{1200, 1500, 3600, 3200, 3500, 3600}));
    EXPECT_EQ(m.getSavedRecords().size(), 4u) << "saved records stay";
}

TEST_F(ObstacleManagerTest, AFlagOfAnEarlierStageRestartsTheRunnerInThatStage) {
    jungle(7);
    store->setIntegerForKey("Life", 2);
    // The first stage's flag, then the next stage is chained before the runner reaches it.
    Obstacle& flag = add(7, {900, 112.5f});
    EXPECT_EQ(flag.getStageLevel(), 7);
    EXPECT_EQ(flag.getStageOffset(), 0.0f);
    layer().LoadlevelforInfiniteMode(0);
    const int next = layer().getInfiniteLevel();
    ASSERT_NE(next, 7);
    ASSERT_GT(layer().getChainedOffset(), 0.0f);

    flag.onCollisionWithPlayer();
    EXPECT_EQ(store->getIntegerForKey("StoredLevel"), 7) << "the flag's own stage, not the one chained last";
    EXPECT_NEAR(layer().getResetGamePos().x, 900, 1e-3) << "measured from that stage's start";

    layer().onContinueBtnClicked(nullptr);
    EXPECT_EQ(layer().getLevelReader()->getFileName(), "LevelData7.xml") << "the attempt starts with the flag's stage";
    frames(30);
    ASSERT_NE(runner().getPlayerBody(), nullptr);
    EXPECT_TRUE(runner().isOnGround());
    EXPECT_GT(runner().getPlayerPos().x, 900.0f) << "from the flag, on its stage's ground";
    EXPECT_LT(runner().getPlayerPos().x, 1030.0f);
}

TEST_F(ObstacleManagerTest, ChainedStagesBringTheirObstaclesAfterAContinueAndAfterARestart) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "continue");
        jungle(7);
        store->setIntegerForKey("Life", 3);
        if (restart)
            layer().RestartBtnClicked(nullptr);
        else
            layer().onContinueBtnClicked(nullptr);
        frames(2);
        ASSERT_EQ(layer().getInfiniteLevel(), 7);
        // Near the stage's end the next one is chained and its star streams in.
        placeRunner({layer().getTrackEnd() - 500, 80});
        frames(2);
        ASSERT_TRUE(layer().isChainingStarted());
        const int next = layer().getInfiniteLevel();
        const float offset = layer().getChainedOffset();
        bool found = false;
        for (const auto& o : obstacles().getObstacleArray())
            found |= o->getStageLevel() == next && o->getObsPosition().x == fixtureStarX(next) + offset;
        EXPECT_TRUE(found) << "stage " << next << " at " << offset;
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(ObstacleManagerTest, ALongEndlessRunKeepsOnlyWhatIsNearTheRunner) {
    // The stage fixtures, each with a row of stars above the runner's head every 40 units,
    // birds and a cone high up: nothing he touches, so he runs for good.
    for (int n = 1; n <= 24; ++n) {
        std::ifstream in(MIRELOCK_TEST_DIR "/game/fixtures/LevelData" + std::to_string(n) + ".xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string level = text.str();
        const float width = n == 1 ? 2000.0f : 1200.0f + 50.0f * float(n);
        std::string extra;
        for (float x = 0; x < width; x += 40)
            extra += "<Asset AssetType=\"Obstacle\" PosX1=\"" + std::to_string(x) + "\" PosY1=\"215\" Type=\"6\"/>\n";
        for (int type : {27, 28, 14, 44, 41})
            extra += "<Asset AssetType=\"Obstacle\" PosX1=\"" + std::to_string(width / 2) + "\" PosY1=\"300\" Type=\"" +
                     std::to_string(type) + "\"/>\n";
        level.insert(level.rfind("</Level>"), extra);
        dir.write("LevelData" + std::to_string(n) + ".xml", level);
    }
    jungle(7);
    // Live obstacles must stay within the track built so far and no more than 100 behind
    // him (plus one frame's run): whatever the run's length, only what is near him.
    size_t earlyMax = 0, lateMax = 0;
    float worstBehind = 0, worstPastTrack = -1e9f;
    for (int frame = 0; frame < 10000; ++frame) {
        frames(1);
        ASSERT_FALSE(layer().getIsPaused()) << "frame " << frame;
        const float x = runner().getPlayerPos().x;
        const size_t count = obstacles().getObstacleArray().size();
        if (frame < 2000) earlyMax = std::max(earlyMax, count);
        if (frame >= 8000) lateMax = std::max(lateMax, count);
        for (const auto& o : obstacles().getObstacleArray()) {
            if (o->getIsRemove()) continue;
            worstBehind = std::max(worstBehind, x - o->getObsPosition().x);
            worstPastTrack = std::max(worstPastTrack, o->getObsPosition().x - layer().getTrackEnd());
        }
    }
    EXPECT_GT(runner().getPlayerPos().x, 40000.0f);
    EXPECT_GT(earlyMax, 30u);
    EXPECT_LT(worstBehind, 100.0f + 5.0f) << "everything passed goes in the next update";
    EXPECT_LE(worstPastTrack, 0.0f) << "nothing beyond the stages chained so far";
    RecordProperty("liveEarlyMax", static_cast<int>(earlyMax));
    RecordProperty("liveLateMax", static_cast<int>(lateMax));
}

} // namespace
