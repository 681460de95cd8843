// The runner in a real game scene, frames driven: jumping only from the ground, the
// touch parts of the screen, the spring launch, the enforced run speed, ground counting
// over overlapping pieces, the rolling form with its ceiling check and constant spin,
// falling out of the level, the warm-up and the position without a body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "terrain/BodyTags.h"
#include "GameTestFixture.h"
#include "terrain/LineManager.h"
#include "terrain/RectangleManager.h"
#include "audio/AudioEngine.h"

namespace {

using gametest::GameTest;
using gametest::kFx;
using gametest::kFy;

// Heights in the level text come out 30 higher in the scene: 50 here is the ground at y 80. The x
// values are unchanged.
constexpr const char* kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="5000" PosY2="50"/>)";

// Nothing moves unless a test calls frames(), and each frame is 1/60 s. Bodies are measured in
// metres of 32 design units, hence the factors of 32 throughout.
class RunnerTest : public GameTest {
protected:
    // Level 1 of `assets` (a long ground line at y 80 unless told otherwise); the runner's
    // body exists once it returns.
    void level(const std::string& assets = kGround) {
        // The level must be written before the scene opens it, and the body appears only in the
        // first frame after that.
        writeLevel(1, assets);
        open(kCity, 1);
        frames(1);
        ASSERT_NE(body(), nullptr);
    }
    // Looked up afresh each time: changing between running and rolling makes a new body, so a
    // pointer kept across a change would be stale.
    b2Body* body() const { return runner().getPlayerBody(); }
    // Stands him on the ground line at x and lets him settle.
    void stand(float x) {
        placeRunner({x, 80});
        // Ground contact is noticed only as frames run, so he gets up to ten. Once on the ground
        // he runs at 8 m/s, about 4.3 units a frame, so he does not stay exactly at x.
        for (int i = 0; i < 10 && !runner().isOnGround(); ++i) frames(1);
        ASSERT_TRUE(runner().isOnGround());
    }
    static int effects(const std::string& file) {
        // Counts the requests since the last clearRequests() that match both the kind and the
        // file.
        int n = 0;
        for (const auto& r : eng::AudioEngine::getInstance().requests()) n += r.kind == "effect" && r.file == file;
        return n;
    }
    // Touch points in design points, low on the screen.
    static eng::Point left() { return {100, 100}; }
    static eng::Point right() { return {900, 100}; }
    // Both halves come before any frame runs, so a jump has to survive the release of the touch
    // that asked for it.
    void tap(eng::Point p) {
        runner().onTouchBegin(p);
        runner().onTouchEnded(p);
    }
    bool rolling() const { return runner().getRollforPlayer() && runner().getRollSprite(); }
};

TEST_F(RunnerTest, WarmUpBuildsTheBodyOnTheFirstActionUpdateAndThenFormsChangeAtOnce) {
    // level() is not used here, since it runs the first frame and the state before that frame is
    // what is checked.
    writeLevel(1, kGround);
    open(kCity, 1);
    EXPECT_EQ(runner().getPlayerBody(), nullptr) << "the warm-up has not run yet";
    EXPECT_TRUE(runner().isWarmedUp());
    EXPECT_EQ(runner().getPlayerPos().x, 80.0f) << "no body: where he will be, not (0, 0)";
    frames(1);
    ASSERT_NE(body(), nullptr);
    // With a mass of 1 kg an impulse in N·s equals the change of speed in m/s, which the jump test
    // relies on.
    EXPECT_FLOAT_EQ(body()->GetMass(), 1.0f) << "zero-density fixtures, Box2D 2.3's 1 kg restored";
    EXPECT_FLOAT_EQ(body()->GetInertia(), 0.0f);
    EXPECT_EQ(runner().getPlayerSprite()->getNumberOfRunningActions(), 0u)
        << "the warm-up stopped every animation it started";
    EXPECT_EQ(runner().getPlayerSprite()->imageName(), "run_10-ipad.png");
    // Circles come first in the list (added last): the foot's lowest point.
    const eng::Point p = runner().getPlayerPos();
    // The reported position is the foot, not the body's centre: 0.5328125 m is 17.05 units below
    // it.
    EXPECT_NEAR(p.y, body()->GetPosition().y * 32 - 0.5328125f * 32, 1e-3);

    // Without a body he reports where he was last seen.
    stand(300);
    // Read before the body goes, as the value he must keep reporting afterwards.
    const eng::Point seen = runner().getPlayerPos();
    runner().DestroyPlayer();
    EXPECT_EQ(runner().getPlayerPos(), seen);
    runner().CreatePlayerBody({300, 120});
    ASSERT_NE(body(), nullptr) << "after the warm-up a body comes at once";
}

TEST_F(RunnerTest, JumpsOnlyFromTheGroundAndATapInTheAirIsDropped) {
    // Set before the scene opens, because the test counts the jump sound.
    store->setBoolForKey("sound", true);
    level();
    stand(200);
    eng::AudioEngine::getInstance().clearRequests();

    tap(left());
    frames(1);
    // Gravity takes 0.25 m/s in a frame, far more than the tolerance, so the full 6.5 shows that
    // the frame which starts the jump has not yet slowed it.
    EXPECT_NEAR(body()->GetLinearVelocity().y, 6.5f, 0.01f) << "6.5 N·s on 1 kg";
    EXPECT_FALSE(runner().isOnGround());
    EXPECT_EQ(effects("ML2Jump_New.mp3"), 1);

    // Five frames cost about 1.25 m/s, so he is still rising when the second tap comes.
    frames(5);
    const float vy = body()->GetLinearVelocity().y;
    tap(left()); // in the air
    frames(1);
    EXPECT_NEAR(body()->GetLinearVelocity().y, vy - 15.0f / 60, 1e-3) << "only gravity changed it";
    EXPECT_FALSE(runner().isJumpRequested()) << "dropped, not kept for the landing";

    // The flight lasts about 2 * 6.5 / 15 = 0.87 s, or 52 frames, so 120 leave plenty of room.
    for (int i = 0; i < 120 && !runner().isOnGround(); ++i) frames(1);
    ASSERT_TRUE(runner().isOnGround());
    // Extra frames on the ground, in which a remembered tap would have made him jump again.
    frames(10);
    EXPECT_NEAR(body()->GetLinearVelocity().y, 0.0f, 0.05f) << "no jump after the landing";
    EXPECT_NEAR(runner().getPlayerPos().y, 80.0f, 0.5f);
    EXPECT_EQ(effects("ML2Jump_New.mp3"), 1);
}

TEST_F(RunnerTest, LeftPartJumpsRightPartRollsTheMiddleStripDoesNothing) {
    level();
    // Both edges belong to the lower side: 230 * kFx still jumps and 240 * kFx still does nothing,
    // while half a unit more changes the answer.
    struct Case {
        float x; // design points
        bool jump, roll;
    } cases[] = {
        {230 * kFx, true, false},        {230 * kFx + 0.5f, false, false}, {240 * kFx, false, false},
        {240 * kFx + 0.5f, false, true}, {10, true, false},                {1020, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        stand(200);
        // No frame runs before the checks: the touch itself starts a roll, but only records the
        // wish to jump.
        runner().onTouchBegin({c.x, 100});
        EXPECT_EQ(runner().isJumpRequested(), c.jump);
        EXPECT_EQ(rolling(), c.roll);
        EXPECT_EQ(runner().isLeftHeld(), c.jump);
        EXPECT_EQ(runner().isRightHeld(), c.roll);
        runner().onTouchEnded({c.x, 100});
        EXPECT_FALSE(runner().isLeftHeld() || runner().isRightHeld()) << "the release clears what the touch held";
        // This frame carries out the jump. Without it the loop below would find him still on the
        // ground and stop at once, with the jump pending.
        frames(1);
        for (int i = 0; i < 120 && !(runner().isOnGround() && !rolling()); ++i) frames(1);
    }
}

TEST_F(RunnerTest, RightHeldRollsUnlessLeftIsHeldAndWhileHeldNoJump) {
    level();
    stand(200);
    // This touch is not released after the jump, so the left part is still held when the right one
    // goes down.
    runner().onTouchBegin(left()); // held: a jump
    frames(1);
    for (int i = 0; i < 120 && !runner().isOnGround(); ++i) frames(1);
    runner().onTouchBegin(right());
    EXPECT_FALSE(rolling()) << "the left part is held";
    EXPECT_TRUE(runner().isRightHeld());
    runner().onTouchEnded(left());
    runner().onTouchBegin(left()); // asks for a jump, but the right part is held
    EXPECT_TRUE(runner().isJumpRequested());
    // The request is there and he is on the ground, so only the held right part can stop the jump
    // in this frame.
    frames(1);
    EXPECT_TRUE(runner().isOnGround());
    EXPECT_NEAR(body()->GetLinearVelocity().y, 0.0f, 0.05f);
    runner().onTouchEnded(left());
    runner().onTouchEnded(right());

    // A new touch is needed: the earlier right touch began while left was held and started no
    // roll.
    runner().onTouchBegin(right());
    ASSERT_TRUE(rolling());
    const b2Fixture* ball = body()->GetFixtureList();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetNext(), nullptr) << "the ball is the only fixture";
    EXPECT_EQ(ball->GetShape()->GetType(), b2Shape::e_circle);
    // 0.3125 m is 10 units, so on the ground at 80 the ball's centre is at 90, the height used by
    // the ceiling tests.
    EXPECT_FLOAT_EQ(ball->GetShape()->m_radius, 0.3125f);
    EXPECT_TRUE(body()->IsFixedRotation());
    EXPECT_FLOAT_EQ(body()->GetMass(), 1.0f);
    EXPECT_STREQ(getClassName(body()), "Player");
    frames(30);
    EXPECT_TRUE(rolling()) << "held: still rolling";
    runner().onTouchEnded(right());
    // The roll ends in an update, not in the release itself, so one frame must pass before the
    // check.
    frames(1);
    EXPECT_FALSE(rolling()) << "released with nothing overhead: running again";
    EXPECT_NE(runner().getPlayerSprite(), nullptr);
}

TEST_F(RunnerTest, SpringLaunchesAtLeastAtEightAndTenUp) {
    level();
    // One speed below the minimum of 8, which is raised to it, and one above, which is kept.
    for (float vx : {3.0f, 12.0f}) {
        SCOPED_TRACE(vx);
        // On the ground the run speed would be set back to 8 and hide whether 12 was kept.
        placeRunner({400, 300}); // in the air
        // Falling at first, so exactly 10 afterwards shows that the upward speed is replaced, not
        // added to.
        body()->SetLinearVelocity(b2Vec2(vx, -1.0f));
        runner().setTouchSpring(true);
        frames(1);
        EXPECT_FLOAT_EQ(body()->GetLinearVelocity().x, std::max(vx, 8.0f));
        EXPECT_FLOAT_EQ(body()->GetLinearVelocity().y, 10.0f);
        // The flag works once; left set, it would launch him again in the next frame.
        EXPECT_FALSE(runner().getTouchSpring());
        EXPECT_FALSE(runner().isOnGround());
    }
}

TEST_F(RunnerTest, OnTheGroundTheSpeedIsResetEveryFrameEvenAgainstAWallInTheAirKept) {
    // A higher segment from x 1000: its left wall stands in his way.
    level(std::string(kGround) + R"(<Asset AssetType="Line" PosX1="1000" PosY1="170" PosX2="1400" PosY2="170"/>)");
    stand(200);
    // Slower than a run, so reading 8 after one frame shows that the speed was set and not merely
    // kept.
    body()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    frames(1);
    EXPECT_FLOAT_EQ(body()->GetLinearVelocity().x, 8.0f);

    // He starts 50 units before the wall and covers about 4.3 a frame, so most of the 30 frames
    // are spent pressing against it.
    stand(950);
    for (int i = 0; i < 30; ++i) {
        frames(1);
        // The wall takes his speed in the physics step, so 8 after the frame means the reset comes
        // later than the step.
        ASSERT_FLOAT_EQ(body()->GetLinearVelocity().x, 8.0f) << "frame " << i;
    }
    EXPECT_LT(runner().getPlayerPos().x, 1000.0f) << "the wall holds him";

    placeRunner({600, 400});
    body()->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    frames(1);
    EXPECT_FALSE(runner().isOnGround());
    EXPECT_FLOAT_EQ(body()->GetLinearVelocity().x, 3.0f) << "in the air nothing forces it";
}

TEST_F(RunnerTest, LeavingOneOfOverlappingGroundPiecesKeepsHimOnTheGround) {
    struct Case {
        const char* name;
        std::string assets;
        bool groundAfter; // on the ground 30 units past the end of the first piece
    } cases[] = {
        {"overlapping",
         R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="600" PosY2="50"/>
            <Asset AssetType="Line" PosX1="400" PosY1="50" PosX2="3000" PosY2="50"/>)",
         true},
        {"a gap follows", R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="600" PosY2="50"/>)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level(c.assets);
        stand(500);
        // Gathers every frame, so even a single frame off the ground at the end of the first piece
        // is caught.
        bool alwaysOnGround = true;
        // In the gap case he still gets to 630, since his forward speed is kept in the air. In the
        // overlapping case he touches both pieces from 400 to 600, and losing the first must not
        // cancel the second.
        while (runner().getPlayerPos().x < 630.0f) {
            frames(1);
            alwaysOnGround = alwaysOnGround && runner().isOnGround();
        }
        EXPECT_EQ(alwaysOnGround, c.groundAfter);
        EXPECT_EQ(runner().isOnGround(), c.groundAfter);
    }
}

TEST_F(RunnerTest, RollUnderAPlatformGoesOnAfterReleaseUntilTheRaysFindNothing) {
    // Platform underside 20 units above the ball's centre (80 + 10), from x 300 to 500.
    level(std::string(kGround) +
          R"(<Asset AssetType="Rectangle" PosX1="300" PosY1="80" PosX2="500" PosY2="80" PosX3="500" PosY3="120" PosX4="300" PosY4="120"/>)");
    stand(150);
    runner().onTouchBegin(right());
    ASSERT_TRUE(rolling());
    while (body()->GetPosition().x * 32 < 350) frames(1);
    EXPECT_NEAR(body()->GetPosition().y * 32, 90.0f, 0.5f) << "the ball rolls on the ground";
    // Let go at about x 350, well under the platform, so only the ceiling check keeps him rolling
    // from here.
    runner().onTouchEnded(right());

    float lastBallX = 0;
    int frame = 0;
    // From 350 to the far side takes about 38 frames at 8 m/s; the limit of 120 only stops an
    // endless loop if the roll never ends.
    while (rolling() && frame++ < 120) {
        // Taken before the frame, so after the loop it holds the last place where the check still
        // kept the roll going.
        lastBallX = body()->GetPosition().x * 32;
        frames(1);
    }
    ASSERT_FALSE(rolling());
    // The new running body stands where the ball was in that update, 5 units higher.
    const float endedAt = body()->GetPosition().x * 32;
    // The left ray is one ball radius, 10 units, behind the centre, so the roll ends once the
    // centre is past 510 and not at the platform's edge of 500.
    EXPECT_GT(endedAt - 10, 500.0f) << "no ray meets the platform any more";
    EXPECT_LE(lastBallX - 10, 500.0f) << "one frame earlier the left ray still met it";
    EXPECT_NEAR(body()->GetPosition().y * 32, 95.0f, 0.5f);
    EXPECT_NEAR(body()->GetLinearVelocity().x, 8.0f, 1e-3) << "the ball's velocity carried over";
}

TEST_F(RunnerTest, OnlyGroundAndPlatformsOverheadHoldARoll) {
    class Plain : public eng::Ref {};
    Plain owner;
    // The obstacle is made by hand, so it needs a tag for setClassName to work on. The tag is
    // declared outside the loop and so outlives each body that points to it.
    BodyTag obstacleTag{&owner};
    struct Case {
        const char* name;
        bool holds;
    } cases[] = {{"platform", true}, {"ground line", true}, {"obstacle", false}, {"nothing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens the level again, so a ceiling from the case before is not in the way.
        level();
        // A ceiling from x 200 to 2000 whose underside is 20 above the ball's centre.
        const std::string what = c.name;
        b2Body* obstacle = nullptr;
        if (what == "platform")
            layer().GetRectangleManager()->createRectangleBody({200, 110}, {200, 130}, {2000, 110}, {2000, 130}, false);
        if (what == "ground line") layer().getLineManager()->CreateLineBody({200, 110}, {2000, 110}, false);
        if (what == "obstacle") {
            b2BodyDef def;
            def.userData = obstacleTag.bodyUserData();
            obstacle = world().CreateBody(&def);
            b2PolygonShape box;
            // Half sizes 900 and 5 around (1100, 115) give x 200 to 2000 and y 110 to 120, so the
            // underside is at 110 as with the other ceilings.
            box.SetAsBox(900.0f / 32, 5.0f / 32, b2Vec2(1100.0f / 32, 115.0f / 32), 0.0f);
            obstacle->CreateFixture(&box, 0.0f);
            setClassName(obstacle, bodytag::kObstacle);
        }
        stand(100);
        runner().onTouchBegin(right());
        ASSERT_TRUE(rolling());
        // The roll starts at x 100, clear of the ceiling, and the ball is then put under the
        // middle part of it, far from both ends.
        body()->SetTransform(b2Vec2(800.0f / 32, 90.0f / 32), body()->GetAngle());
        // Still held, so the roll goes on whatever is overhead; only the frame after the release
        // asks the ceiling check.
        frames(2);
        runner().onTouchEnded(right());
        frames(1);
        EXPECT_EQ(rolling(), c.holds);
        // The test made this body itself, so it also removes it, before the next case opens a new
        // scene.
        if (obstacle) world().DestroyBody(obstacle);
    }
}

TEST_F(RunnerTest, TheBallSpinsAtMinus27RadPerSecondHoweverItBounces) {
    // A drop onto the ground, then a wall (the left end of a higher segment) to hit.
    level(std::string(kGround) + R"(<Asset AssetType="Line" PosX1="700" PosY1="120" PosX2="900" PosY2="120"/>)");
    stand(200);
    runner().onTouchBegin(right());
    ASSERT_TRUE(rolling());
    // The centre drops from 250 to 90, that is 5 m in about 49 frames, so the 120 frames below
    // include the landing.
    body()->SetTransform(b2Vec2(300.0f / 32, 250.0f / 32), body()->GetAngle());
    float angle = body()->GetAngle();
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_FLOAT_EQ(body()->GetAngularVelocity(), -27.0f) << "frame " << i;
        // 27 / 60 is 0.45 rad a frame. Checking the angle as well as the speed shows that the step
        // really turned the ball by that much.
        ASSERT_NEAR(body()->GetAngle() - angle, -27.0f / 60, 1e-4) << "frame " << i;
        angle = body()->GetAngle();
        // The roll sprite turns the other way round (sprite angles run clockwise).
        ASSERT_NEAR(runner().getRollSprite()->getRotation(), -angle * 57.29578f, 1e-2);
    }
    // At 8 m/s, 120 frames would take the ball about 512 units, from 300 to beyond 800, so staying
    // below 700 means it met the wall.
    EXPECT_LT(body()->GetPosition().x * 32, 700.0f) << "the wall stopped the ball";
}

TEST_F(RunnerTest, AFallBelowMinus20EndsTheAttemptOnceRunningOrRolling) {
    store->setBoolForKey("sound", true);
    for (bool roll : {false, true}) {
        SCOPED_TRACE(roll ? "rolling" : "running");
        level(""); // nothing to land on
        // Cleared in each pass, because the failure sound must be counted exactly once per
        // attempt.
        eng::AudioEngine::getInstance().clearRequests();
        if (roll) {
            runner().onTouchBegin(right());
            ASSERT_TRUE(rolling());
        }
        float y = body()->GetPosition().y * 32;
        while (!layer().getIsPaused()) {
            // y is from the frame before, so this fails if a frame ended at or below -20 without
            // pausing: the pause must come in the very frame that crosses the line.
            ASSERT_GT(y, -20.0f) << "not paused although below -20";
            frames(1);
            // The failure must leave the body in place, as its height is read right after.
            ASSERT_NE(body(), nullptr);
            y = body()->GetPosition().y * 32;
        }
        EXPECT_LE(y, -20.0f);
        EXPECT_FALSE(runner().getRollforPlayer());
        // Two seconds for the failure to finish, and for a second one to show up in the sound
        // count if there were one.
        frames(120);
        EXPECT_TRUE(layer().isLevelFailed());
        EXPECT_EQ(effects("ML2Level_Fail_New.mp3"), 1) << "one failure, one popup";
    }
}

TEST_F(RunnerTest, RunningLeavesAPuffOfDustEveryFifthOfASecond) {
    level();
    stand(200);
    // Each puff stays where it was emitted: a new x is a new puff.
    int puffs = 0;
    // The frames run by stand() may already have left a puff, which must not count as new; -1
    // stands for none yet.
    float lastX = runner().getDust() ? runner().getDust()->getPositionX() : -1.0f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        eng::Sprite* d = runner().getDust();
        ASSERT_NE(d, nullptr) << "frame " << i;
        if (d->getPositionX() != lastX) {
            ++puffs;
            EXPECT_EQ(d->imageName(), "dirt.png");
            EXPECT_EQ(d->getLocalZOrder(), 10);
            EXPECT_EQ(d->getPosition(), runner().getPlayerSprite()->getPosition()) << "at his feet";
        }
        lastX = d->getPositionX();
    }
    // A fifth of a second is 12 frames, so 60 frames hold five puffs, or four if the timer's phase
    // puts one just outside the window.
    EXPECT_GE(puffs, 4);
    EXPECT_LE(puffs, 5);
}

} // namespace
