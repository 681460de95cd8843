// The runner on the bike in a real game scene, frames driven: the bike body (two wheels
// and the rider, 1 kg) standing where he stood, its frames and smoke (hidden by the pause
// screen), jumping as high as on foot, ducking under
// a platform that stops the bike upright, the glider back to running (also while
// ducked), a bike taken while rolling or while landing, and both ends of an attempt on
// the bike.
#include <gtest/gtest.h>

#include <string>

#include "GameTestFixture.h"
#include "levels/ObstacleTypes.h"

namespace {

using gametest::GameTest;
namespace ot = obstacletype;

constexpr const char* kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="5000" PosY2="50"/>)";
// Underside 25 units over the ground, like the first level's: only a roll passes.
constexpr const char* kLowPlatform =
    R"(<Asset AssetType="Rectangle" PosX1="400" PosY1="75" PosX2="600" PosY2="75" PosX3="600" PosY3="115" PosX4="400" PosY4="115"/>)";

class BikeTest : public GameTest {
protected:
    void level(const std::string& assets = "") { openStanding(kCity, 2, std::string(kGround) + assets); }
    b2Body* body() const { return runner().getPlayerBody(); }
    // The bike pickup as the dispatcher reports it; the update builds the bike.
    void takeBike() {
        runner().onTouchObstacle(ot::kBike);
        frames(1);
        ASSERT_TRUE(runner().isOnBike());
        for (int i = 0; i < 30 && !runner().isOnGround(); ++i) frames(1);
    }
    int circles() const {
        int n = 0;
        for (const b2Fixture* f = body()->GetFixtureList(); f; f = f->GetNext()) n += f->GetType() == b2Shape::e_circle;
        return n;
    }
    // Highest the lowest point of his body gets in `n` frames.
    float peak(int n) {
        float top = runner().getPlayerPos().y;
        for (int i = 0; i < n; ++i) {
            frames(1);
            top = std::max(top, runner().getPlayerPos().y);
        }
        return top;
    }
};

TEST_F(BikeTest, TheBikeStandsWhereHeStoodWithTwoWheelsAndTheRunnersMassAndPuffsSmoke) {
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        store->setIntegerForKey("PlayerType", type);
        level();
        const b2Vec2 v = body()->GetLinearVelocity();
        takeBike();
        EXPECT_EQ(circles(), 2) << "the wheels, which stand on the ground like feet";
        EXPECT_FLOAT_EQ(body()->GetMass(), 1.0f);
        EXPECT_FLOAT_EQ(body()->GetInertia(), 0.0f);
        frames(10);
        EXPECT_TRUE(runner().isOnGround());
        EXPECT_NEAR(runner().getPlayerPos().y, 80.0f, 0.5f) << "his lowest point on the ground";
        EXPECT_NEAR(body()->GetLinearVelocity().x, v.x, 1e-4f) << "at the run speed";
        EXPECT_EQ(runner().getDust(), nullptr) << "smoke, not dust";
        ASSERT_NE(runner().getBikeSmoke(), nullptr);
        EXPECT_GT(runner().getBikeSmoke()->getParticleCount(), 0);

        // The riding frames loop on the runner's sprite.
        const std::string first = runner().getPlayerSprite()->imageName();
        EXPECT_EQ(first.rfind(type == 2 ? "2bike/2bike" : "bike_", 0), 0u) << first;
        ASSERT_NE(runner().getLoopAction(), nullptr);
        frames(3);
        EXPECT_NE(runner().getPlayerSprite()->imageName(), first);

        // The pause screen hides the bike with its smoke.
        layer().onPauseBtnClicked(nullptr);
        EXPECT_FALSE(runner().getPlayerSprite()->isVisible());
        EXPECT_FALSE(runner().getBikeSmoke()->isVisible());
        layer().onResumeBtnClicked(nullptr);
        EXPECT_TRUE(runner().getBikeSmoke()->isVisible());
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(BikeTest, OnTheBikeHeJumpsAsHighAsOnFoot) {
    level();
    runner().onTouchBegin({100, 100});
    runner().onTouchEnded({100, 100});
    const float onFoot = peak(40) - 80.0f;
    for (int i = 0; i < 60 && !runner().isOnGround(); ++i) frames(1);
    takeBike();
    frames(5);
    runner().onTouchBegin({100, 100});
    runner().onTouchEnded({100, 100});
    frames(1);
    EXPECT_NEAR(body()->GetLinearVelocity().y, 6.5f, 1e-4f) << "the impulse, after the step";
    EXPECT_NEAR(peak(40) - 80.0f, onFoot, 1.0f);
    EXPECT_NEAR(onFoot, 45.0f, 2.0f) << "6.5 m/s against 15 m/s²";
}

TEST_F(BikeTest, TheRidingBikeIsStoppedByALowPlatformADuckedOnePassesUnderIt) {
    for (const bool duck : {false, true}) {
        SCOPED_TRACE(duck ? "ducked" : "riding");
        level(kLowPlatform);
        takeBike();
        for (int i = 0; i < 200 && runner().getPlayerPos().x < 330; ++i) frames(1);
        if (duck) {
            runner().onTouchBegin({900, 100});
            frames(1);
            ASSERT_TRUE(runner().isOnBike()) << "still on the bike";
            ASSERT_NE(runner().getRollSprite(), nullptr);
            EXPECT_EQ(runner().getPlayerSprite(), nullptr);
        }
        frames(30); // under the platform by now
        runner().onTouchEnded({900, 100});
        frames(5);
        const float x = runner().getPlayerPos().x;
        if (!duck) {
            EXPECT_LT(x, 400.0f) << "the rider hit the platform's edge";
            scene.reset();
            eng::Director::purge();
            continue;
        }
        EXPECT_GT(x, 420.0f);
        EXPECT_LT(x, 600.0f);
        EXPECT_TRUE(runner().getRollforPlayer()) << "released, but the platform holds the duck";
        for (int i = 0; i < 100 && runner().getRollforPlayer(); ++i) frames(1);
        EXPECT_GT(runner().getPlayerPos().x, 600.0f - 10.0f) << "he sits up once clear of it";
        EXPECT_TRUE(runner().isOnBike());
        ASSERT_NE(runner().getPlayerSprite(), nullptr);
        EXPECT_EQ(runner().getRollSprite(), nullptr);
        EXPECT_GT(runner().getRunSpeed(), 8.0f) << "the bike picks up a little speed as he sits up";
    }
}

TEST_F(BikeTest, TheGliderTakesHimBackToRunningAlsoFromADuck) {
    for (const bool ducked : {false, true}) {
        SCOPED_TRACE(ducked ? "ducked" : "riding");
        level(ducked ? kLowPlatform : "");
        takeBike();
        if (ducked) {
            for (int i = 0; i < 200 && runner().getPlayerPos().x < 330; ++i) frames(1);
            runner().onTouchBegin({900, 100});
            frames(30); // under the platform
            runner().onTouchEnded({900, 100});
            frames(1);
            ASSERT_TRUE(runner().getRollforPlayer());
        }
        const eng::RefPtr<eng::ParticleSystem> smoke(runner().getBikeSmoke()); // outlives its removal
        runner().onTouchObstacle(ot::kGlider);
        frames(1);
        EXPECT_FALSE(runner().isBikeMode());
        EXPECT_EQ(runner().isOnBike(), ducked) << "a duck under a platform waits to be clear of it";
        for (int i = 0; i < 100 && runner().getRollforPlayer(); ++i) frames(1);
        EXPECT_FALSE(runner().isOnBike());
        EXPECT_EQ(circles(), 1) << "the running body: the chest box and the foot";
        EXPECT_EQ(runner().getBikeSmoke(), nullptr);
        EXPECT_FALSE(smoke->isActive()) << "the trail stops";
        for (int i = 0; i < 30 && !runner().isOnGround(); ++i) frames(1);
        frames(5);
        EXPECT_NEAR(runner().getPlayerPos().y, 80.0f, 0.5f);
        const std::string image = runner().getPlayerSprite()->imageName();
        EXPECT_EQ(image.rfind("run_", 0), 0u) << image;
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(BikeTest, ABikeTakenWhileRollingDucksAndOneTakenWhileLandingIsKept) {
    level(kLowPlatform);
    for (int i = 0; i < 200 && runner().getPlayerPos().x < 380; ++i) frames(1);
    runner().onTouchBegin({900, 100}); // a ball, about to go under the platform
    frames(5);
    takeBike();
    EXPECT_NE(runner().getRollSprite(), nullptr) << "ducked on the bike";
    runner().onTouchEnded({900, 100});
    frames(40);
    EXPECT_TRUE(runner().isOnBike());
    EXPECT_GT(runner().getPlayerPos().x, 500.0f) << "not stuck under the platform";

    // The pickup and a landing in one step (the dispatcher's order): the bike comes.
    scene.reset();
    eng::Director::purge();
    level();
    runner().onTouchObstacle(ot::kBike);
    runner().onTouchGround();
    frames(1);
    EXPECT_TRUE(runner().isOnBike());
    EXPECT_TRUE(runner().isBikeMode());
}

TEST_F(BikeTest, OnTheBikeAHitFlingsHimAndTheEndFlagFinishes) {
    level("<Asset AssetType=\"Obstacle\" PosX1=\"400\" PosY1=\"65\" Type=\"10\"/>");
    takeBike();
    for (int i = 0; i < 200 && !runner().getTouchObstacle(); ++i) frames(1);
    ASSERT_TRUE(runner().getTouchObstacle());
    EXPECT_TRUE(body()->GetFixtureList()->IsSensor());
    for (int i = 0; i < 200 && !layer().isLevelFailed(); ++i) frames(1);
    EXPECT_TRUE(layer().isLevelFailed());

    scene.reset();
    eng::Director::purge();
    level("<Asset AssetType=\"Obstacle\" PosX1=\"400\" PosY1=\"67.5\" Type=\"13\"/>");
    takeBike();
    for (int i = 0; i < 200 && !layer().isLevelEnd(); ++i) frames(1);
    EXPECT_TRUE(layer().isLevelEnd());
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 3);
}

} // namespace
