// The two ends of an attempt in a real game scene, frames driven: a hit flings the runner
// up through everything, spinning, shakes the scene and fails the attempt half a second
// after he has fallen out of the level (running and rolling); a hit and the end flag in
// one step end in death; the end flag completes a city level after a 0.3 s glide (also
// while rolling, on the roll sprite) and does nothing in the jungle; pause requests during
// the glide are ignored, so the completion is never lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameTestFixture.h"
#include "obstacles/ObstacleManager.h"
#include "levels/ObstacleTypes.h"
#include "terrain/BodyTags.h"

namespace {

using gametest::GameTest;

constexpr int kSpikes = 10;
constexpr const char* kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="3000" PosY2="50"/>)";

std::string obstacle(float x, float y, int type) {
    return "<Asset AssetType=\"Obstacle\" PosX1=\"" + std::to_string(x) + "\" PosY1=\"" + std::to_string(y) +
           "\" Type=\"" + std::to_string(type) + "\"/>";
}

class EndingsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        store->setIntegerForKey("Life", 3);
        store->setIntegerForKey("level", 1);
    }
    // City level 1 of the ground and `assets`, the runner standing on the ground at x 100.
    void level(const std::string& assets, int theme = kCity) { openStanding(theme, 1, std::string(kGround) + assets); }
    b2Body* body() const { return runner().getPlayerBody(); }
    void roll() { runner().onTouchBegin({900, 100}); }
    eng::Node* gameScene() const { return layer().getParent(); }
    bool levelCompletePopup() const { return item(layer().getPopupMenu(), "1next_normal.png") != nullptr; }
};

TEST_F(EndingsTest, AHitFlingsHimUpThroughEverythingSpinningAndTheAttemptFailsHalfASecondAfterTheFall) {
    for (const bool rolling : {false, true}) {
        SCOPED_TRACE(rolling ? "rolling" : "running");
        // Spikes on the ground, a star in his way up, a spring under the ground where he
        // falls through.
        level(obstacle(300, 65, kSpikes) + obstacle(285, 140, obstacletype::kStar) +
              obstacle(278, 0, obstacletype::kSpring));
        if (rolling) roll();
        framesUntil([&] { return runner().getTouchObstacle(); });
        const float vyAtHit = body()->GetLinearVelocity().y;

        EXPECT_TRUE(runner().getStopCamera());
        EXPECT_EQ(bodyOwner<Player>(body()), nullptr) << "nobody behind his contacts";
        EXPECT_TRUE(hasClassName(body(), bodytag::kPlayer)) << "still listed as the runner's";
        for (const b2Fixture* f = body()->GetFixtureList(); f; f = f->GetNext()) EXPECT_TRUE(f->IsSensor());
        EXPECT_EQ(body()->GetGravityScale(), 5.0f);
        EXPECT_EQ(body()->GetAngularVelocity(), 20.0f);
        EXPECT_EQ(runner().getRollSprite() != nullptr, rolling) << "a ball stays a ball";

        frames(1);
        EXPECT_NEAR(body()->GetLinearVelocity().y - vyAtHit, 1000.0f / 60 - 5 * 15.0f / 60, 0.01f)
            << "1000 N for one step, then five times the gravity";
        EXPECT_NE(gameScene()->getPositionX(), 0.0f) << "the scene shakes";
        const float angle = body()->GetAngle();
        frames(17); // 0.3 s since the hit
        EXPECT_EQ(gameScene()->getPosition(), eng::Vec2(0, 0)) << "and is back where it began";
        EXPECT_NEAR(body()->GetAngle() - angle, 20.0f * 17 / 60, 1e-3) << "spinning on, nothing turns him back";
        if (rolling) {
            ASSERT_NE(runner().getRollSprite(), nullptr);
            EXPECT_NEAR(runner().getRollSprite()->getRotation(), -body()->GetAngle() * 57.29578f, 0.01f);
            EXPECT_TRUE(runner().getRollSprite()->isVisible());
        } else {
            EXPECT_NEAR(runner().getPlayerSprite()->getRotation(), body()->GetAngle() * 57.29578f, 0.01f);
        }

        framesUntil([&] { return layer().getIsPaused(); });
        EXPECT_LE(body()->GetPosition().y * 32, -20.0f) << "through the ground, out of the level";
        EXPECT_EQ(store->getIntegerForKey("NewStarCount"), 0) << "the star on the way was not taken";
        EXPECT_FALSE(runner().getTouchSpring()) << "nor the spring";
        EXPECT_EQ(framesUntil([&] { return layer().isLevelFailed(); }), 30) << "0.5 s after the fall";
        EXPECT_TRUE(item(layer().getPopupMenu(), "continue_normal.png"));
        EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 1);
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(EndingsTest, AHitAndTheEndFlagInOneStepEndInDeath) {
    level("");
    // As the dispatcher reports two contacts of one step: the update sees both flags.
    runner().onTouchObstacle(kSpikes);
    runner().onTouchObstacle(obstacletype::kCityEndFlag);
    frames(1);
    EXPECT_TRUE(runner().isLevelEndReached());
    EXPECT_FALSE(runner().isFinishing());
    EXPECT_TRUE(body()->GetFixtureList()->IsSensor()) << "flung";
    framesUntil([&] { return layer().isLevelFailed(); });
    EXPECT_FALSE(layer().isLevelEnd());
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 1);
    EXPECT_EQ(store->getIntegerForKey("level"), 1);
}

TEST_F(EndingsTest, TheEndFlagCompletesACityLevelAfterAGlideRunningOrRolling) {
    for (const bool rolling : {false, true}) {
        SCOPED_TRACE(rolling ? "rolling" : "running");
        level(obstacle(400, 67.5f, obstacletype::kCityEndFlag));
        if (rolling) roll();
        framesUntil([&] { return runner().isFinishing(); });
        EXPECT_TRUE(runner().getStopCamera());
        EXPECT_TRUE(layer().isInputBlocked()) << "touches off";
        EXPECT_EQ(body()->GetGravityScale(), 0.0f);
        EXPECT_NEAR(body()->GetLinearVelocity().x, 0.95f * 8.0f, 1e-4f);
        EXPECT_FALSE(runner().getRollforPlayer());

        // 0.3 s on, the body goes and the level is complete.
        EXPECT_EQ(framesUntil([&] { return !runner().isFinishing(); }), 18);
        EXPECT_EQ(body(), nullptr);
        EXPECT_TRUE(layer().isLevelEnd());
        EXPECT_TRUE(layer().getIsPaused());
        EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 2);
        EXPECT_EQ(store->getIntegerForKey("level"), 2) << "the next level unlocked";
        // He ends as he was: the ball stays a ball.
        eng::Sprite* shown = rolling ? runner().getRollSprite() : runner().getPlayerSprite();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(rolling ? runner().getPlayerSprite() : runner().getRollSprite(), nullptr);
        EXPECT_EQ(framesUntil([&] { return levelCompletePopup(); }), 42) << "0.7 s later the popup";
        scene.reset();
        eng::Director::purge();
        store->setIntegerForKey("level", 1);
    }
}

TEST_F(EndingsTest, EndFlagsFinishOnlyInTheCity) {
    struct Case {
        int theme, type;
        bool finishes;
    } cases[] = {{kCity, obstacletype::kCityEndFlag, true},
                 {kCity, obstacletype::kForestEndFlag, true},
                 {kJungle, obstacletype::kCityEndFlag, false},
                 {kJungle, obstacletype::kForestEndFlag, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme * 100 + c.type);
        level("", c.theme);
        runner().onTouchObstacle(c.type);
        frames(1);
        EXPECT_EQ(runner().isFinishing(), c.finishes);
        EXPECT_FALSE(runner().getTouchObstacle()) << "a flag never hits him";
        frames(20);
        EXPECT_EQ(layer().isLevelEnd(), c.finishes);
        EXPECT_EQ(runner().getPlayerBody() != nullptr, !c.finishes);
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(EndingsTest, PauseRequestsDuringTheGlideAreIgnoredAndTheLevelCompletes) {
    struct Case {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"pause button", [&] { tap(layer().getPauseButton()); }},
        {"back key",
         [&] {
             // Each case purges the director: take the one running now.
             auto* d = eng::Director::getInstance();
             d->queueInput({eng::InputEvent::Type::KeyDown, 0, {}, eng::KeyCode::KEY_BACK});
             d->queueInput({eng::InputEvent::Type::KeyUp, 0, {}, eng::KeyCode::KEY_BACK});
             frames(1);
         }},
        {"background", [&] { mEnteredBackGround = true; frames(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level(obstacle(400, 67.5f, obstacletype::kCityEndFlag));
        framesUntil([&] { return runner().isFinishing(); });
        frames(5);
        c.ask();
        EXPECT_FALSE(layer().getIsPaused());
        EXPECT_EQ(layer().getPopupMenu(), nullptr) << "no pause screen";
        framesUntil([&] { return levelCompletePopup(); }, 60);
        EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 2);
        scene.reset();
        eng::Director::purge();
        store->setIntegerForKey("level", 1);
    }
    // Before the flag and after the completion the same requests still pause or go home.
    level("");
    tap(layer().getPauseButton());
    EXPECT_TRUE(layer().getIsPaused());
    EXPECT_TRUE(item(layer().getPopupMenu(), "play_normal.png"));
}

} // namespace
