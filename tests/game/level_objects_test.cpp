// The level's objects on a bare world (FakeLevel): the rules a whole scene reaches only by
// chance — the push a chest gets when it leaves a platform, the exact frame a flag counts
// again, contacts that change no body inside the step — and the one stage-chaining rule.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "support/FakeLevel.h"
#include "levels/ObstacleTypes.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleManager.h"
#include "terrain/Rectangle.h"
#include "terrain/RectangleManager.h"
#include "terrain/RopeManager.h"
#include "terrain/StageChain.h"

namespace {

using leveltest::FakeLevel;
using leveltest::LevelObjectTest;
using namespace obstacletype;

// Grid units to metres and back.
b2Vec2 metres(eng::Point p) { return b2Vec2(p.x / kPtm, p.y / kPtm); }
void place(b2Body* body, eng::Point centre, b2Vec2 velocity) {
    body->SetTransform(metres(centre), 0.0f);
    body->SetLinearVelocity(velocity);
}

// --------------------------------------------------------------- the chest's push

TEST_F(LevelObjectTest, AChestLeavingAPlatformWhileNotRunningOnGetsOnePushForwardAndUp) {
    struct Case {
        const char* what;
        bool chest; // the chest leaves the platform's underside, or the foot its top
        float vx;   // m/s when it leaves
        bool pushed;
    };
    const Case cases[] = {
        {"chest, stopped", true, 0.0f, true},
        {"chest, moving back", true, -1.0f, true},
        {"chest, still running on", true, 0.5f, false},
        {"foot, stopped", false, 0.0f, false},
    };
    // The platform: 100 to 300 wide, its underside at 200 and its top at 240.
    constexpr float kChestTop = 0.4f * kPtm, kFootDrop = (0.375f + 0.1578125f) * kPtm, kGap = 0.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLevel lvl;
        lvl.world().SetGravity(b2Vec2(0.0f, 0.0f));
        auto platform = eng::makeRef<Rectangle>(&lvl, eng::Point(100, 200), eng::Point(100, 240),
                                                eng::Point(300, 200), eng::Point(300, 240), nullptr);
        b2Body* body = lvl.addRunner({200, 0}).getPlayerBody();
        ASSERT_NE(body, nullptr);
        const eng::Point touching = c.chest ? eng::Point(200, 200 - kGap - kChestTop) : eng::Point(200, 240 + kGap + kFootDrop);
        const eng::Point away = touching + eng::Point(0, c.chest ? -20.0f : 20.0f);

        place(body, touching, b2Vec2(c.vx, 0.0f));
        lvl.step();
        ASSERT_NE(lvl.count("SetFirstTouch 1"), 0u) << "the runner touched the platform";
        place(body, away, b2Vec2(c.vx, 0.0f));
        lvl.step();
        const b2Vec2 v = body->GetLinearVelocity();
        // 20 N forward and 10 N up on 1 kg for one 1/60 s step.
        EXPECT_NEAR(v.x, c.vx + (c.pushed ? 20.0f / 60 : 0.0f), 1e-4f);
        EXPECT_NEAR(v.y, c.pushed ? 10.0f / 60 : 0.0f, 1e-4f);
        lvl.step();
        EXPECT_NEAR(body->GetLinearVelocity().x, v.x, 1e-4f) << "one step only";
    }
}

// --------------------------------------------------------------- the flag lock

TEST_F(LevelObjectTest, AFlagCountsAgainFromTheEleventhFrameAfterTheLastCountOrTheAttemptsStart) {
    struct Case {
        const char* what;
        bool attemptStarts; // the level begins an attempt before frame 0
        int touchedAt;      // the runner touches the flag in frame 0 (unless an attempt starts) and in this one
        int counted;
    };
    const Case cases[] = {
        {"ten frames after a count", false, 10, 1},
        {"eleven frames after a count", false, 11, 2},
        {"in the tenth frame of an attempt", true, 10, 0},
        {"in the eleventh frame of an attempt", true, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLevel lvl;
        lvl.world().SetGravity(b2Vec2(0.0f, 0.0f));
        auto flag = eng::makeRef<Obstacle>(&lvl, eng::Point(400, 100), eng::Point(), kCheckpointFlag, false);
        flag->UnHideObstacle();
        ASSERT_NE(flag->getObstacleBody(), nullptr);
        const b2Vec2 f = flag->getObstacleBody()->GetPosition();
        const eng::Point atFlag(f.x * kPtm, f.y * kPtm), away = atFlag + eng::Point(300, 0);
        b2Body* body = lvl.addRunner(away).getPlayerBody();
        if (c.attemptStarts) lvl.flagLock.lockForAttempt();

        int touches = 0;
        for (int frame = 0; frame <= c.touchedAt; ++frame) {
            const bool touch = frame == c.touchedAt || (frame == 0 && !c.attemptStarts);
            touches += touch;
            place(body, touch ? atFlag : away, b2Vec2(0.0f, 0.0f));
            lvl.step();
        }
        EXPECT_EQ(lvl.count("setFlagCollected 1"), size_t(2 * touches)) << "his chest and his foot report each touch";
        EXPECT_EQ(lvl.flagsCollected, c.counted);
    }
}

// --------------------------------------------------------------- inside the step

// What the world holds: every body with its kind, whether it is on, and its fixtures.
std::vector<std::tuple<const b2Body*, int, bool, int>> bodiesOf(b2World& world) {
    std::vector<std::tuple<const b2Body*, int, bool, int>> out;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        int fixtures = 0;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
        out.emplace_back(b, int(b->GetType()), b->IsEnabled(), fixtures);
    }
    return out;
}

bool touchingAnything(const b2Body* body) {
    for (const b2ContactEdge* e = body->GetContactList(); e; e = e->next)
        if (e->contact->IsTouching()) return true;
    return false;
}

TEST_F(LevelObjectTest, WhatTheRunnerTouchesReactsInsideTheStepWithoutMakingOrUnmakingABody) {
    for (int type : {kRoller1, kStar, kCheckpointFlag, kSpring, kHeart, kCityEndFlag, kGlider, kBike, kBooster, kBlade,
                     kMagnet, kAutorun, kCrate}) {
        SCOPED_TRACE("obstacle type " + std::to_string(type));
        FakeLevel lvl;
        lvl.world().SetGravity(b2Vec2(0.0f, 0.0f));
        auto obstacle = eng::makeRef<Obstacle>(&lvl, eng::Point(400, 100), eng::Point(), type, false);
        obstacle->UnHideObstacle();
        ASSERT_NE(obstacle->getObstacleBody(), nullptr);
        const b2Vec2 at = obstacle->getObstacleBody()->GetPosition();
        b2Body* body = lvl.addRunner({at.x * kPtm, at.y * kPtm}).getPlayerBody();

        const auto before = bodiesOf(lvl.world());
        eng::LogCapture log;
        lvl.step();
        EXPECT_TRUE(touchingAnything(body)) << "the runner touched it";
        EXPECT_EQ(bodiesOf(lvl.world()), before);
        EXPECT_FALSE(log.contains("physics:")) << "nothing asked for a body change in the step";
    }
}

// --------------------------------------------------------------- stage chaining

TEST(StageChain, CreatesThePendingRecordsWithinReachInOrderWithTheNewestOffset) {
    struct Record {
        float x;
        int level;
    };
    StageChain<Record> chain([](const Record& r) { return r.x; });
    std::vector<std::pair<float, float>> made; // stored x, offset
    auto release = [&](float runnerX) {
        chain.release(runnerX, 490.0f, [&](const Record& r, float offset) { made.emplace_back(r.x, offset); });
    };
    chain.queue({{600, 1}, {100, 1}, {50, 2}, {490, 1}}, 1, 1000.0f);
    release(std::nanf(""));
    EXPECT_TRUE(made.empty()) << "a runner x that is no number reaches nothing";
    release(0.0f);
    EXPECT_EQ(made, (std::vector<std::pair<float, float>>{{100, 1000}, {490, 1000}}));
    ASSERT_EQ(chain.pending().size(), 1u);

    made.clear();
    chain.queue({{600, 1}, {100, 1}, {50, 2}}, 2, 3000.0f); // a second stage before the first is done
    release(110.0f);
    EXPECT_EQ(made, (std::vector<std::pair<float, float>>{{600, 3000}, {50, 3000}}));
    EXPECT_TRUE(chain.pending().empty());
    EXPECT_EQ(chain.level(), 2);
}

// Each manager's reach: platforms come 490 · mXOffsetFactor ahead, ropes and obstacles
// 490, all measured from the x a record was saved with (the stage offset left out), then
// placed at that x plus the offset.
TEST_F(LevelObjectTest, EachManagerCreatesAChainedRecordFromItsOwnReachOnwards) {
    const float platformReach = kChainReach * mXOffsetFactor;
    auto past = [](float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); };
    constexpr float kOffset = 5000.0f;
    struct Case {
        const char* what;
        float savedX;
        bool created;
    };
    // Returns how many pieces the manager has after one chaining pass with the runner at
    // x 0, and the x of the first.
    auto platforms = [&](FakeLevel& lvl, float x) {
        auto m = RectangleManager::create(&lvl);
        m->SavetoActualArray(3, {x, 80}, {x, 120}, {x + 200, 80}, {x + 200, 120});
        m->setStageWidth(kOffset);
        m->CreateifThemeisJungle();
        const auto placed = m->getPlacedRecords();
        return std::pair(placed.size(), placed.empty() ? 0.0f : placed[0].p1.x);
    };
    auto ropes = [&](FakeLevel& lvl, float x) {
        auto m = RopeManager::create(&lvl);
        m->SaveAllRopes({x, 200}, {x + 300, 200}, 3);
        m->SetStageWidth(kOffset);
        m->CreateIfJungleTheme();
        const auto placed = m->getPlacedRecords();
        return std::pair(placed.size(), placed.empty() ? 0.0f : placed[0].start.x);
    };
    auto obstacles = [&](FakeLevel& lvl, float x) {
        auto m = ObstacleManager::create(&lvl);
        m->SaveObstacleArray(3, {x, 150}, {}, kStar);
        m->setStageWidth(kOffset);
        m->CreateifJungleTheme();
        const auto placed = m->getPlacedRecords();
        return std::pair(placed.size(), placed.empty() ? 0.0f : placed[0].position.x);
    };
    using Make = std::function<std::pair<size_t, float>(FakeLevel&, float)>;
    const std::vector<std::tuple<Make, Case>> cases = {
        {platforms, {"platform at its reach", platformReach, true}},
        {platforms, {"platform just past it", past(platformReach), false}},
        {ropes, {"rope at its reach", kChainReach, true}},
        {ropes, {"rope just past it", past(kChainReach), false}},
        {ropes, {"rope at the platforms' reach", platformReach, false}},
        {obstacles, {"obstacle at its reach", kChainReach, true}},
        {obstacles, {"obstacle just past it", past(kChainReach), false}},
    };
    for (const auto& [make, c] : cases) {
        SCOPED_TRACE(c.what);
        FakeLevel lvl;
        lvl.theme = kJungle;
        lvl.stageLevel = 3;
        lvl.playerPos = {0, 100};
        const auto [count, x] = make(lvl, c.savedX);
        EXPECT_EQ(count, c.created ? 1u : 0u);
        if (c.created) {
            EXPECT_EQ(x, c.savedX + kOffset);
        }
    }
}

} // namespace
