// The runner's power-ups in a real game scene, frames driven: the booster's frame counts
// (a table of start speeds, a booster during a booster, one cut short and continued by
// the next runner), the magnet's times by upgrade level and a second magnet, the rings
// following him and hidden by the pause screen, the autorun's touches and its end (also
// waiting for a roll), the markers' rules, the first level's instructions during an
// autorun, and the types that never hit him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameTestFixture.h"
#include "audio/AudioEngine.h"
#include "levels/ObstacleTypes.h"

namespace {

using gametest::GameTest;
using gametest::kFx;
using gametest::kFy;
namespace ot = obstacletype;

// Each test opens a level with the runner already standing, calls the runner's or the layer's
// entry points directly, steps frames and reads the state back. level() has to come first, since
// runner(), layer() and body() speak of the scene it opens. Expected times are in frames at 60 to
// the second, and positions convert at 32 grid units to the metre. The store, the audio request
// log and the booster's frame count lie outside a single runner, so a test that depends on one of
// them sets, clears or checks it first.
constexpr const char* kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="20000" PosY2="50"/>)";

class PowerUpsTest : public GameTest {
protected:
    // The values are stored before a test calls level(), so the scene opens with them in place.
    void SetUp() override {
        GameTest::SetUp();
        store->setIntegerForKey("AutoRunCount", 10);
        store->setIntegerForKey("Life", 3);
        store->setBoolForKey("sound", true);
    }
    // City level `n` of a long ground line, the runner standing on it at x 100.
    void level(int n = 2) { openStanding(kCity, n, kGround); }
    // Counts the logged effect requests for exactly this file; each match adds 1 as a bool. The
    // log keeps growing, so a test that wants a count from a certain moment calls clearRequests()
    // there first.
    static int effects(const std::string& file) {
        int n = 0;
        for (const auto& r : eng::AudioEngine::getInstance().requests()) n += r.kind == "effect" && r.file == file;
        return n;
    }
    // Asked for anew on each call rather than kept, because a continue brings a new runner and a
    // kept pointer would still mean the old body.
    b2Body* body() const { return runner().getPlayerBody(); }
    // Goes straight to the runner, so it starts a roll even while the layer refuses touches. The
    // roll lasts until rollReleased().
    void rollHeld() { runner().onTouchBegin({900, 100}); }
    void rollReleased() { runner().onTouchEnded({900, 100}); }
    // A touch on the play area as a finger gives it: taken, or refused while blocked.
    void tapLeft() {
        // Both events only wait in the queue here; the caller has to step a frame before the tap
        // can have an effect.
        auto* d = eng::Director::getInstance();
        d->queueInput({eng::InputEvent::Type::TouchDown, 7, {100, 100}});
        d->queueInput({eng::InputEvent::Type::TouchUp, 7, {100, 100}});
    }
};

// ------------------------------------------------------------------ booster

TEST_F(PowerUpsTest, TheBoosterTakesTheSpeedTo15AndLeavesItAt10) {
    // Two boosters one after the other: the first from the run speed of 8, the second from
    // the 10 the first leaves.
    struct Case {
        float start;                // m/s
        // framesUp is the first frame at exactly 15, counted from the touch. framesDown is the
        // first frame at exactly 10, counted from frame 180, so 134 means frame 314.
        int framesUp, framesDown;   // to 15 from the start; to 10 once slowing down
    } cases[] = {{8.0f, 48, 134}, {10.0f, 36, 134}};
    level();
    // Both cases run in one scene and in this order: the second start speed exists only because
    // the first booster has ended. Swapped, the check of the start speed would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_EQ(runner().getRunSpeed(), c.start);
        // The count rests at 1, not 0, so after n frames of a booster it reads n + 1.
        ASSERT_EQ(Player::getBoosterFrame(), 1);
        runner().onTouchObstacle(ot::kBooster);
        // -1 marks a speed not reached yet, and low starts above any speed expected here so that
        // the first sample replaces it.
        int up = -1, held = 0, down = -1, frame = 0;
        float top = 0.0f, low = 100.0f, before = c.start;
        // The limit of 400 ends the loop if the booster never does; a normal run takes 361 frames.
        while (runner().isBoosterOn() && frame < 400) {
            frames(1);
            ++frame;
            // The run speed is forced on him before the booster changes it.
            EXPECT_NEAR(body()->GetLinearVelocity().x, before, 1e-4f) << "he runs at it, frame " << frame;
            // Keeps this frame's new speed for the next pass, because the body runs one frame
            // behind: it moves at the speed set in the frame before.
            const float s = before = runner().getRunSpeed();
            top = std::max(top, s);
            // Sampled only in the slowing half. The first case starts at 8, which would otherwise
            // be the lowest value and hide whether the slowing stops at 10.
            if (frame > 180) low = std::min(low, s);
            // The comparison is exact on purpose: the speed must land on 15 itself, not just near
            // it.
            if (up < 0 && s == 15.0f) up = frame;
            held += frame <= 180 && s == 15.0f;
            if (down < 0 && frame > 180 && s == 10.0f) down = frame - 180;
        }
        EXPECT_EQ(frame, 361) << "the frame after the count passes 360 ends it";
        EXPECT_EQ(up, c.framesUp);
        // Both ends count: reaching 15 on frame 48 gives 180 - 48 + 1 = 133 frames, and on frame
        // 36 it gives 145.
        EXPECT_EQ(held, 180 - c.framesUp + 1) << "held at 15 to frame 180";
        EXPECT_EQ(down, c.framesDown);
        EXPECT_EQ(top, 15.0f);
        EXPECT_EQ(low, 10.0f) << "never below 10";
        frames(60);
        EXPECT_EQ(runner().getRunSpeed(), 10.0f) << "after a booster he keeps running at 10";
    }
}

TEST_F(PowerUpsTest, ABoosterDuringABoosterChangesNothingAndOneCutShortIsContinued) {
    level();
    runner().onTouchObstacle(ot::kBooster);
    frames(30);
    const int count = Player::getBoosterFrame();
    EXPECT_EQ(count, 31);
    runner().onTouchObstacle(ot::kBooster);
    frames(1);
    EXPECT_EQ(Player::getBoosterFrame(), count + 1) << "the second one changes nothing";

    // He dies on frame 100 of the count; the next runner's booster carries on from there.
    frames(100 - count - 1);
    // The count was 31, the frame after the second booster made it 32, and 100 - 31 - 1 = 68 more
    // frames bring it to 100.
    ASSERT_EQ(Player::getBoosterFrame(), 100);
    // Type 10 is an obstacle that does hit him, which the wait for the failed level relies on.
    runner().onTouchObstacle(10);
    framesUntil([&] { return layer().isLevelFailed(); });
    EXPECT_EQ(Player::getBoosterFrame(), 100) << "no count while he falls: nothing starts after a hit";
    layer().onContinueBtnClicked(nullptr);
    // The body is tested first, so the ground is only asked about once the new runner has one.
    framesUntil([&] { return runner().getPlayerBody() && runner().isOnGround(); });
    EXPECT_EQ(runner().getRunSpeed(), 8.0f) << "a new runner";
    EXPECT_FALSE(runner().isBoosterOn());
    runner().onTouchObstacle(ot::kBooster);
    int up = 0;
    // Counts frames, not speed: the count goes from 100 to 181, which takes 81 of them.
    while (Player::getBoosterFrame() <= 180) {
        frames(1);
        ++up;
    }
    EXPECT_EQ(up, 81) << "frames 100 to 180 speed him up";
    // 180 frames take the count from 181 to 361, and one more finds it past 360 and ends the
    // booster.
    EXPECT_EQ(framesUntil([&] { return !runner().isBoosterOn(); }), 181) << "then 180 of slowing down";
    EXPECT_EQ(runner().getRunSpeed(), 10.0f);
}

// ------------------------------------------------------------------ magnet

TEST_F(PowerUpsTest, TheMagnetLasts2LevelsPlus5SecondsAndWarnsFrom2LevelsPlus3) {
    for (const int magnetLevel : {0, 2}) {
        SCOPED_TRACE(magnetLevel);
        // Stored before the scene opens and before the magnet starts. Level 0 gives a warning at
        // 180 frames and the end at 300; level 2 gives 420 and 540.
        store->setIntegerForKey("MagnetUpgrade", magnetLevel);
        level();
        runner().StartMagnetEffect();
        eng::Sprite* ring = runner().getMagnetSprite();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->imageName(), "MagnetCircle.png");
        EXPECT_EQ(ring->getLocalZOrder(), 4);
        ASSERT_EQ(ring->getChildren().size(), 1u);
        EXPECT_EQ(ring->getChildren().front()->describeImage(), "Magnet.png");
        EXPECT_TRUE(layer().getMagnetTouched()) << "the manager pulls stars";

        const int warn = framesUntil([&] { return runner().isMagnetWarned(); });
        EXPECT_NEAR(warn, (2 * magnetLevel + 3) * 60, 1);
        frames(6);
        // 0.95 is the ring's scale at rest, so a smaller value means that the pulse has begun.
        EXPECT_LT(ring->getScaleX(), 0.95f) << "the ring pulses";
        // Adds up all frames since the start: those to the warning, the 6 for the pulse and the
        // rest. The ring pointer is not used after this, as the runner lets go of the ring at the
        // end.
        const int end = warn + 6 + framesUntil([&] { return !runner().getMagnetTouched(); });
        EXPECT_NEAR(end, (2 * magnetLevel + 5) * 60, 1);
        EXPECT_EQ(runner().getMagnetSprite(), nullptr);
        EXPECT_FALSE(runner().isMagnetWarned());
        EXPECT_FALSE(layer().getMagnetTouched());
        // The scene goes before the director is purged, and the next upgrade level then opens a
        // fresh one.
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(PowerUpsTest, ASecondMagnetRestartsTheTimeWithANewRingAndNoSecondWarning) {
    level();
    runner().StartMagnetEffect();
    frames(4 * 60); // warned at 3 s
    ASSERT_TRUE(runner().isMagnetWarned());
    // Holds a reference to the first ring. Without it the ring could be freed on replacement, its
    // address used again for the new one, and the parent check would read a dead object.
    const eng::RefPtr<eng::Sprite> first(runner().getMagnetSprite());
    runner().StartMagnetEffect();
    EXPECT_NE(runner().getMagnetSprite(), first.get());
    EXPECT_EQ(first->getParent(), nullptr) << "the first ring is gone";
    EXPECT_EQ(runner().getMagnetTime(), 0.0f);
    frames(4 * 60);
    EXPECT_EQ(runner().getMagnetSprite()->getNumberOfRunningActions(), 0u) << "no pulse the second time";
    EXPECT_EQ(runner().getMagnetSprite()->getScaleX(), 0.95f);
    EXPECT_TRUE(runner().getMagnetTouched());
    // 240 frames have passed since the second magnet, so 60 remain of its 300.
    EXPECT_NEAR(framesUntil([&] { return !runner().getMagnetTouched(); }), 60, 1) << "5 s after the second";
}

TEST_F(PowerUpsTest, TheRingsFollowHimAndTheBallAndThePauseScreenHidesThem) {
    level();
    runner().StartMagnetEffect();
    layer().AutoRunClicked(true);
    ASSERT_NE(runner().getSprAutoRun(), nullptr);
    for (const bool rolling : {false, true}) {
        SCOPED_TRACE(rolling ? "rolling" : "running");
        if (rolling) {
            runner().onTouchBegin({900, 100}); // straight to the runner: the layer blocks touches
            frames(1);
            ASSERT_NE(runner().getRollSprite(), nullptr);
        }
        frames(10);
        const b2Vec2 c = runner().getPlayerBody()->GetPosition();
        // Running, the ring sits at the body's position turned from metres into grid units, moved
        // by 3 and 2 units and then scaled to points: a body at x 10 m gives (320 + 3) * kFx.
        // Rolling, it shares the ball sprite's position.
        const eng::Vec2 expected = rolling ? runner().getRollSprite()->getPosition()
                                           : eng::Vec2((c.x * 32 + 3) * kFx, (c.y * 32 + 2) * kFy);
        for (eng::Sprite* ring : {runner().getMagnetSprite(), runner().getSprAutoRun()}) {
            EXPECT_NEAR(ring->getPositionX(), expected.x, 1e-3);
            EXPECT_NEAR(ring->getPositionY(), expected.y, 1e-3);
        }
        // No frame is stepped between the button calls and the checks, so hiding and showing must
        // happen within the calls themselves.
        layer().onPauseBtnClicked(nullptr);
        EXPECT_FALSE(runner().getMagnetSprite()->isVisible());
        EXPECT_FALSE(runner().getSprAutoRun()->isVisible());
        layer().onResumeBtnClicked(nullptr);
        EXPECT_TRUE(runner().getMagnetSprite()->isVisible());
        EXPECT_TRUE(runner().getSprAutoRun()->isVisible());
    }
}

// ------------------------------------------------------------------ autorun

TEST_F(PowerUpsTest, AnAutorunHoldsTheTouchesUntil8SecondsAndEndsAt10) {
    level();
    // Drops the requests made while the level opened, so that the count below belongs to this
    // autorun alone.
    eng::AudioEngine::getInstance().clearRequests();
    layer().AutoRunClicked(true);
    eng::Sprite* ring = runner().getSprAutoRun();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->imageName(), "CircularParticle1.png");
    EXPECT_EQ(effects("PowerUp.mp3"), 1);
    const float angle = ring->getRotation();
    frames(15);
    // 0.6 s is 36 frames, so 15 frames turn the ring by 150 degrees.
    EXPECT_NEAR(ring->getRotation() - angle, 360.0f * 15 / 36, 0.5f) << "a turn every 0.6 s";

    // A finger on the play area does nothing until the warning.
    tapLeft();
    frames(1);
    EXPECT_TRUE(runner().isOnGround()) << "refused";
    // The 16 are the 15 frames of turning and the one after the refused tap; 8 s make 480 in all.
    const int warned = 16 + framesUntil([&] { return !layer().isInputBlocked(); });
    EXPECT_NEAR(warned, 480, 1);
    EXPECT_TRUE(runner().isAutorunWarned());
    EXPECT_EQ(ring->getOpacity(), 150);
    tapLeft();
    frames(1);
    EXPECT_FALSE(runner().isOnGround()) << "the touches are his again";
    EXPECT_TRUE(runner().isAutorunOn());

    // The extra 1 is the frame of the accepted tap; 10 s make 600.
    const int ended = warned + 1 + framesUntil([&] { return !runner().isAutorunOn(); });
    EXPECT_NEAR(ended, 600, 1);
    EXPECT_EQ(runner().getSprAutoRun(), nullptr);
    EXPECT_TRUE(layer().getAutorunButton()->isVisible());
    EXPECT_EQ(text(layer().getAutorunMessageLabel()), "U can take Control");

    // Finishing again changes nothing more: no second message, button or release.
    const size_t labelActions = layer().getAutorunMessageLabel()->getNumberOfRunningActions();
    // A touch is held first, so that a release played by the second finish would show.
    runner().onTouchBegin({900, 100});
    runner().finishAutorun();
    EXPECT_TRUE(runner().isRightHeld()) << "no release played";
    EXPECT_EQ(layer().getAutorunMessageLabel()->getNumberOfRunningActions(), labelActions);
}

TEST_F(PowerUpsTest, AnAutorunEndingDuringARollWaitsForTheRollToEnd) {
    level();
    layer().AutoRunClicked(true);
    // Ten frames short of the end at 600, so the roll is already under way when the time runs out.
    frames(590);
    rollHeld();
    frames(30); // past 10 s, still rolling
    EXPECT_TRUE(runner().isAutorunOn());
    EXPECT_TRUE(runner().isAutorunEndPending());
    EXPECT_NE(runner().getSprAutoRun(), nullptr);
    rollReleased();
    // The two steps take a frame each: the first ends the roll, and only the second finds him free
    // to end the autorun.
    frames(1);
    EXPECT_FALSE(runner().getRollforPlayer()) << "the roll ended";
    frames(1);
    EXPECT_FALSE(runner().isAutorunOn()) << "the autorun ends in the next frame";
    EXPECT_FALSE(runner().isAutorunEndPending());
    EXPECT_TRUE(layer().getAutorunButton()->isVisible());
    const float x = runner().getPlayerPos().x;
    frames(30);
    // Half a second at 8 m/s is 4 m, or 128 grid units.
    EXPECT_NEAR(runner().getPlayerPos().x - x, 8.0f * 32 / 2, 10.0f) << "and he runs on";
}

TEST_F(PowerUpsTest, MarkersActOnlyDuringAnAutorun) {
    struct Case {
        int type;
        bool autorun;
        const char* shape; // "ground", "hanging" or "skating"
        // What one frame after the marker must show: an upward speed above 3 m/s, a ball sprite,
        // or the rope let go.
        bool jumps, rolls, lets_go;
    } cases[] = {
        {ot::kJumpMarker, false, "ground", false, false, false},
        {ot::kRollMarker, false, "ground", false, false, false},
        {ot::kExitMarker, false, "ground", false, false, false},
        {ot::kJumpMarker, true, "ground", true, false, false},
        {ot::kJumpMarker, true, "skating", true, false, false},
        {ot::kJumpMarker, true, "hanging", false, false, true},
        {ot::kRollMarker, true, "ground", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.autorun ? " autorun " : " ") + c.shape);
        level();
        if (c.autorun) layer().AutoRunClicked(true);
        if (std::string(c.shape) != "ground") {
            // The first argument picks skating over hanging. The frame after it is needed before
            // the hands are there.
            runner().onTouchRope(std::string(c.shape) == "skating", 10000.0f);
            frames(1);
            ASSERT_TRUE(runner().areHandsAdded());
        }
        const float y = runner().getPlayerBody()->GetPosition().y;
        runner().onTouchObstacle(c.type);
        EXPECT_FALSE(runner().getTouchObstacle()) << "a marker never hits him";
        // Read before the next frame, since it is the update that carries out the letting go.
        EXPECT_EQ(runner().isTapPending(), c.lets_go) << "letting go waits for the update";
        frames(1);
        // Compared with the expected flag rather than just tested, so a jump where none is due
        // fails as well.
        EXPECT_EQ(runner().getPlayerBody()->GetLinearVelocity().y > 3.0f, c.jumps);
        EXPECT_EQ(runner().getRollSprite() != nullptr, c.rolls);
        if (std::string(c.shape) == "hanging") {
            EXPECT_EQ(!runner().isOnRope(), c.lets_go);
        }
        if (!c.jumps && !c.rolls && std::string(c.shape) == "ground") {
            EXPECT_NEAR(runner().getPlayerBody()->GetPosition().y, y, 1e-3f) << "on the ground as before";
        }
        scene.reset();
        eng::Director::purge();
    }

    // The exit marker ends a marker's roll, and an autorun that waited for it.
    level();
    layer().AutoRunClicked(true);
    runner().onTouchObstacle(ot::kRollMarker);
    // Nothing releases a marker's roll by itself, so it lasts past frame 600 and holds the end of
    // the autorun back.
    frames(610);
    ASSERT_TRUE(runner().isAutorunEndPending());
    runner().onTouchObstacle(ot::kExitMarker);
    EXPECT_FALSE(runner().isRightHeld());
    // No frame has passed since the marker, so the autorun ends inside that call, while the ball
    // sprite goes in the next update.
    EXPECT_FALSE(runner().isAutorunOn()) << "finished at the marker";
    frames(1);
    EXPECT_EQ(runner().getRollSprite(), nullptr) << "nothing overhead: he runs";
}

TEST_F(PowerUpsTest, TheFirstLevelsInstructionsDoNotHandBackTheTouchesOfAnAutorun) {
    level(1); // the instructions show on level 1 and go after 7.5 s
    frames(30);
    layer().AutoRunClicked(true);
    // The overlay's 7.5 s are 450 frames, 30 of them already gone, so a release by the overlay
    // would show here at 420 or sooner instead of 480.
    const int gone = framesUntil([&] { return !layer().isInputBlocked(); });
    EXPECT_NEAR(gone, 480, 1) << "the autorun's 8 s, not the overlay's 7.5 s";
}

TEST_F(PowerUpsTest, PickupsFlagsBirdsAndMarkersNeverHitHim) {
    level();
    // One runner takes all the types in turn with no new scene between, so whatever one leaves
    // behind is still there for the next. The ground check also catches a type that lifts him
    // without a hit.
    for (const int type : {ot::kStar, ot::kCheckpointFlag, ot::kHeart, ot::kBird1, ot::kBird2, ot::kEmpty,
                           ot::kMagnet, ot::kAutorun, ot::kJumpMarker, ot::kRollMarker, ot::kExitMarker}) {
        runner().onTouchObstacle(type);
        frames(1);
        EXPECT_FALSE(runner().getTouchObstacle()) << type;
        EXPECT_TRUE(runner().isOnGround()) << type;
    }
}

} // namespace
