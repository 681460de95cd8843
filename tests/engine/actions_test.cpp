// Actions as the game drives them: frames of exactly 1/60 s through the director.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "actions/Action.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {

using ActionFactory = std::function<RefPtr<FiniteTimeAction>()>;

// Base of the suites below. Their expected values count in steps of 1/60 s, so 6 frames stand for
// 0.1 s, and every change to a node is checked between two calls of frames().
class ActionsTest : public test::CoreTest {
protected:
    // A plain node in the running scene, owned by the scene.
    Node* addNode() {
        // The local reference ends with this method, so the returned raw pointer is good only
        // while the scene keeps the child. A test that removes the node has to hold its own
        // reference or stop using the pointer.
        auto n = Node::create();
        scene().addChild(n.get());
        return n.get();
    }
    // Tests compare this with absolute numbers such as 12 or 30, which works only while the
    // director's count is 0 at the start of a test.
    static long frameNow() { return director().getTotalFrames(); }
};

// Angles as seen on screen: equal modulo a full turn.
::testing::AssertionResult SameAngle(float a, float b) {
    // fmod keeps the sign of its first argument, so 0 against 10 gives -10 and becomes 350 below.
    // A difference just under 360 is as good a match as one just over 0, hence the two
    // comparisons.
    float d = std::fmod(a - b, 360.0f);
    if (d < 0) d += 360.0f;
    if (d < 1e-3f || 360.0f - d < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << "° is not " << b << "° modulo 360";
}

// ---------------------------------------------------------------- time model

struct LeftoverCase {
    const char* name;
    // A factory instead of a finished action, so that each test run builds its own object inside
    // the running fixture and none is made while the cases are being registered.
    ActionFactory first; // 0.025 s in all, i.e. one and a half frames
};

class SequenceLeftover : public ActionsTest, public ::testing::WithParamInterface<LeftoverCase> {};

// The next action gets the part of the frame its predecessor did not use: after 2 frames
// (0.0333 s) the 0.1 s move of 60 points has run 0.00833 s, i.e. 5 points.
TEST_P(SequenceLeftover, NextActionGetsTheRestOfTheFrame) {
    Node* n = addNode();
    n->runAction(Sequence::create(GetParam().first(), MoveBy::create(0.1f, Vec2(0, 60))));
    // One entry per frame. Frame 1 (0.0167 s) is still inside the first action; from frame 2 on
    // the move gains 10 points a frame. At frame 8 it would have run 0.1083 s of its 0.1 s, so it
    // stops at 60, and the ninth entry shows that it stays there.
    const float expectedY[] = {0, 5, 15, 25, 35, 45, 55, 60, 60};
    for (float y : expectedY) {
        frames();
        EXPECT_NEAR(n->getPositionY(), y, 1e-3f) << "after frame " << frameNow();
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Each case reaches 0.025 s by another route, so every kind of composite has to report its unused
// time to the sequence around it.
INSTANTIATE_TEST_SUITE_P(
    Actions, SequenceLeftover,
    ::testing::Values(
        LeftoverCase{"move", [] { return RefPtr<FiniteTimeAction>(MoveBy::create(0.025f, Vec2(10, 0))); }},
        LeftoverCase{"nested_sequence",
                     [] {
                         // Two hand-overs in a row: frame 1 leaves 0.0067 s to the second delay,
                         // and frame 2 leaves 0.0083 s to the outer sequence's move.
                         return RefPtr<FiniteTimeAction>(
                             Sequence::create(DelayTime::create(0.01f), DelayTime::create(0.015f)));
                     }},
        LeftoverCase{"repeat",
                     [] { return RefPtr<FiniteTimeAction>(Repeat::create(DelayTime::create(0.0125f).get(), 2)); }},
        LeftoverCase{"spawn", [] {
                         // The longer member decides: the spawn ends at 0.025 s, not at 0.01 s.
                         return RefPtr<FiniteTimeAction>(
                             Spawn::create(DelayTime::create(0.01f), DelayTime::create(0.025f)));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

struct CallbackCase {
    const char* name;
    ActionFactory before;
    // Counted from 1: an action that takes no time fires in frame 1, the first one run after
    // runAction.
    long expectedFrame;
};

class CallbackTiming : public ActionsTest, public ::testing::WithParamInterface<CallbackCase> {};

// Comparing the whole list with a single entry catches a call-back that comes early, late or
// twice; the 60 frames run well past the latest expected one, frame 30.
TEST_P(CallbackTiming, FiresInTheFrameWhereItsTimeHasPassed) {
    Node* n = addNode();
    std::vector<long> fired;
    n->runAction(Sequence::create(GetParam().before(), CallFunc::create([&] { fired.push_back(frameNow()); })));
    frames(60);
    EXPECT_EQ(fired, std::vector<long>{GetParam().expectedFrame});
}

// The expected frame is the duration times 60. Twelve steps of 1/60 s have to count as 0.2 s
// although neither value is exact in binary; an action that waited for one more step because of
// rounding would fire in frame 13.
INSTANTIATE_TEST_SUITE_P(
    Actions, CallbackTiming,
    ::testing::Values(
        CallbackCase{"move_0_2s", [] { return RefPtr<FiniteTimeAction>(MoveBy::create(0.2f, Vec2(100, 0))); }, 12},
        CallbackCase{"delay_0_5s", [] { return RefPtr<FiniteTimeAction>(DelayTime::create(0.5f)); }, 30},
        CallbackCase{"one_frame", [] { return RefPtr<FiniteTimeAction>(DelayTime::create(1.0f / 60)); }, 1},
        CallbackCase{"two_delays_0_1s",
                     [] {
                         // The rounding of two parts must not add up to a lost frame: 6 + 6
                         // frames, still 12.
                         return RefPtr<FiniteTimeAction>(
                             Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.1f)));
                     },
                     12},
        CallbackCase{"repeat_3x_0_1s",
                     [] { return RefPtr<FiniteTimeAction>(Repeat::create(DelayTime::create(0.1f).get(), 3)); }, 18},
        CallbackCase{"spawn_longest_0_2s",
                     [] {
                         // The shorter move ends at frame 6, but what follows the spawn waits for
                         // the 0.2 s delay.
                         return RefPtr<FiniteTimeAction>(
                             Spawn::create(DelayTime::create(0.2f), MoveBy::create(0.1f, Vec2(1, 0))));
                     },
                     12},
        CallbackCase{"instant_only", [] { return RefPtr<FiniteTimeAction>(Show::create()); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, CallbackAfterAMoveSeesTheMoveFinished) {
    Node* n = addNode();
    n->setPosition(10, 20);
    Vec2 seen(-1, -1);
    n->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(100, 50)), CallFunc::create([&] { seen = n->getPosition(); })));
    // 11 frames are 0.1833 s, so the call-back has not run and the marker value (-1, -1) is
    // untouched. In the twelfth the move is first brought to its end, (10 + 100, 20 + 50), and
    // then the call-back reads the position.
    frames(11);
    EXPECT_EQ(seen, Vec2(-1, -1));
    frames();
    EXPECT_TRUE(Near(seen, Vec2(110, 70)));
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    auto n = Node::create();
    n->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    // 10 frames are longer than the whole move, so time counted while the node is outside the
    // scene would show as x = 60 once it enters.
    frames(10);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    scene().addChild(n.get());
    // 3 frames are 0.05 s, half of the move, counted from the moment the node was added.
    frames(3);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f);
}

// ---------------------------------------------------------------- blink

enum class BlinkStop { None, StopAll, StopSequence, RemoveNode };

struct BlinkCase {
    const char* name;
    bool startVisible;
    // How the blink is cut short; None lets it run its full 36 frames and makes stopAfter
    // irrelevant.
    BlinkStop stop;
    int stopAfter; // frames; chosen where the node shows the opposite of how it started
};

class BlinkRestores : public ActionsTest, public ::testing::WithParamInterface<BlinkCase> {};

// Blink(0.6 s, 3): three blinks of 12 frames each.
TEST_P(BlinkRestores, VisibilityItFound) {
    const BlinkCase& c = GetParam();
    auto n = Node::create(); // held here so it can be checked after removal
    scene().addChild(n.get());
    n->setVisible(c.startVisible);
    // Built for every case but run only for StopSequence, where stopAction needs the handle. There
    // the stop has to pass through the sequence to the blink inside it.
    auto seq = Sequence::create(Blink::create(0.6f, 3), DelayTime::create(1.0f));
    if (c.stop == BlinkStop::StopSequence)
        n->runAction(seq.get());
    else
        n->runAction(Blink::create(0.6f, 3).get());

    if (c.stop == BlinkStop::None) {
        // Counts changes from visible to hidden. Each blink hides first and shows afterwards,
        // whatever the node started as. A visible node is hidden once per blink, three times in
        // all. A hidden node sees no change in blink 1, is hidden by blinks 2 and 3, and a third
        // time when its first state comes back at the end.
        int hiddenPhases = 0;
        bool was = n->isVisible();
        for (int i = 0; i < 36; ++i) {
            frames();
            if (was && !n->isVisible()) ++hiddenPhases;
            was = n->isVisible();
        }
        EXPECT_EQ(hiddenPhases, 3);
        EXPECT_EQ(n->isVisible(), c.startVisible);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        return;
    }
    frames(c.stopAfter);
    // Without this the check after the stop could pass for a blink that restores nothing.
    ASSERT_NE(n->isVisible(), c.startVisible) << "the stop must come while the blink shows the opposite";
    switch (c.stop) {
    case BlinkStop::StopAll: n->stopAllActions(); break;
    case BlinkStop::StopSequence: n->stopAction(seq.get()); break;
    case BlinkStop::RemoveNode: n->removeFromParent(); break;
    case BlinkStop::None: break;
    }
    EXPECT_EQ(n->isVisible(), c.startVisible);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // Longer than what was left of the blink, so an action that survived the stop would still have
    // time to change the visibility.
    frames(40);
    EXPECT_EQ(n->isVisible(), c.startVisible);
}

// The stop frames follow from 12 frames per blink, hidden in the first half: frame 3 is hidden,
// frame 9 is shown, and frame 15 is 3 frames into the second blink, hidden again. A change of the
// blink's duration or count means choosing them anew.
INSTANTIATE_TEST_SUITE_P(Actions, BlinkRestores,
                         ::testing::Values(BlinkCase{"visible_to_the_end", true, BlinkStop::None, 0},
                                           BlinkCase{"hidden_to_the_end", false, BlinkStop::None, 0},
                                           BlinkCase{"visible_stopped", true, BlinkStop::StopAll, 3},
                                           BlinkCase{"hidden_stopped", false, BlinkStop::StopAll, 9},
                                           BlinkCase{"visible_sequence_stopped", true, BlinkStop::StopSequence, 15},
                                           BlinkCase{"hidden_node_removed", false, BlinkStop::RemoveNode, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- rotate to

struct RotateCase {
    // turn is written by hand, not computed, so the test does not repeat the arithmetic it checks.
    float from, to, turn; // turn: signed degrees of the shortest way
};

class RotateToShortest : public ActionsTest, public ::testing::WithParamInterface<RotateCase> {};

// The half-way angle is what tells the two directions apart, as both end at the same angle. From
// 350 to 10 the short way passes 0, the long way passes 180.
TEST_P(RotateToShortest, TurnsTheShortWay) {
    const RotateCase& c = GetParam();
    Node* n = addNode();
    n->setRotation(c.from);
    n->runAction(RotateTo::create(0.2f, c.to));
    frames(6);
    EXPECT_TRUE(SameAngle(n->getRotation(), c.from + c.turn / 2)) << "half-way";
    frames(6);
    EXPECT_TRUE(SameAngle(n->getRotation(), c.to));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Angles outside 0 to 360 count as the direction they show: 370 is 10, so going to 350 turns by
// -20; -350 is also 10, so going to 20 turns by 10. No case is exactly 180 apart, where both ways
// are equally short.
INSTANTIATE_TEST_SUITE_P(Actions, RotateToShortest,
                         ::testing::Values(RotateCase{350, 10, 20}, RotateCase{10, 350, -20}, RotateCase{0, 90, 90},
                                           RotateCase{0, 270, -90}, RotateCase{370, 350, -20},
                                           RotateCase{-10, 10, 20}, RotateCase{-350, 20, 10},
                                           RotateCase{720, 90, 90}, RotateCase{0, 730, 10},
                                           RotateCase{0, -350, 10}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in a case name,
                             // so a minus sign becomes "m": -350 gives "m350". Fractions are cut
                             // off, and two cases with the same pair of angles would get the same
                             // name, which gtest refuses.
                             auto deg = [](float d) { return (d < 0 ? "m" : "") + std::to_string(int(std::fabs(d))); };
                             return "from_" + deg(info.param.from) + "_to_" + deg(info.param.to);
                         });

// ---------------------------------------------------------------- repeat

struct RepeatCase {
    const char* name;
    bool forever;
    std::vector<long> expectedFrames; // frames in which the call-back fires, over 60 frames
};

class RepeatTimes : public ActionsTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTimes, CallbackEveryTenthOfASecond) {
    Node* n = addNode();
    std::vector<long> fired;
    // One round is 6 frames. The instant call-back ends a round in the same frame as its delay, so
    // the next round starts without losing a frame.
    auto once = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { fired.push_back(frameNow()); }));
    if (GetParam().forever)
        n->runAction(RepeatForever::create(once.get()).get());
    else
        n->runAction(Repeat::create(once.get(), 3).get());
    frames(60);
    EXPECT_EQ(fired, GetParam().expectedFrames);
    // A finished Repeat leaves the node's list after its third round at frame 18; an endless one
    // still counts as one action, however many rounds it has run.
    EXPECT_EQ(n->getNumberOfRunningActions(), GetParam().forever ? 1u : 0u);
}

// The long list guards against drift: a small loss of time per round would push one of the later
// entries, up to the tenth at frame 60, into the following frame.
INSTANTIATE_TEST_SUITE_P(Actions, RepeatTimes,
                         ::testing::Values(RepeatCase{"three_times", false, {6, 12, 18}},
                                           RepeatCase{"forever", true, {6, 12, 18, 24, 30, 36, 42, 48, 54, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, RepeatedRelativeActionsAccumulate) {
    Node* mover = addNode();
    Node* spinner = addNode();
    // Each round must start from where the last one ended. Three moves of 10 give 30; a round
    // starting from the first position again would stay at 10. The spinner makes two rounds of 90
    // degrees in 60 frames.
    mover->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(10, 0)).get(), 3).get());
    spinner->runAction(RepeatForever::create(RotateBy::create(0.5f, 90).get()).get());
    frames(60);
    EXPECT_NEAR(mover->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(spinner->getRotation(), 180.0f, 1e-2f);
}

TEST_F(ActionsTest, RepeatOfAnInstantActionRunsItEveryTimeInOneFrame) {
    Node* n = addNode();
    int calls = 0;
    // Rounds that take no time leave the whole frame unused, so all three fit into the first one.
    // The five frames afterwards show that the count stops there.
    n->runAction(Repeat::create(CallFunc::create([&] { ++calls; }).get(), 3).get());
    frames();
    EXPECT_EQ(calls, 3);
    frames(5);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, RepeatForeverOfAnInstantActionRunsOncePerFrame) {
    Node* n = addNode();
    int calls = 0;
    // An endless repeat of something that takes no time could never use up a frame; one round per
    // frame is the rule that lets the step return.
    n->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; }).get()).get());
    frames(5);
    EXPECT_EQ(calls, 5);
}

// ---------------------------------------------------------------- stopping from a call-back

enum class Wrap { Sequence, RepeatForever, Spawn };

class StopFromOwnCallback : public ActionsTest, public ::testing::WithParamInterface<Wrap> {};

// The call-back stops every action of its own node, including a second one running beside it.
TEST_P(StopFromOwnCallback, StopsEverythingOfTheNode) {
    Node* n = addNode();
    int calls = 0;
    // The stop arrives while the action that holds this call-back is itself being stepped, so the
    // step has to cope with its own action being taken off the node.
    auto stopper = CallFunc::create([&] {
        ++calls;
        n->stopAllActions();
    });
    auto afterwards = MoveBy::create(0.1f, Vec2(0, 100));
    RefPtr<Action> action;
    switch (GetParam()) {
    case Wrap::Sequence:
        action = Sequence::create(DelayTime::create(0.1f), stopper, afterwards);
        break;
    case Wrap::RepeatForever:
        // Besides skipping the move, the repeat must not begin another round; calls staying at 1
        // shows that.
        action = RepeatForever::create(Sequence::create(DelayTime::create(0.1f), stopper, afterwards).get());
        break;
    case Wrap::Spawn:
        // The move starts in the same frame as the call-back, as its neighbour and not its
        // successor, so it has to be stopped as well.
        action = Sequence::create(DelayTime::create(0.1f), Spawn::create(stopper, afterwards));
        break;
    }
    // 10 points per frame. The expected x of 60 includes this move's sixth step, which therefore
    // comes before the call-back stops it in that frame.
    n->runAction(MoveBy::create(1.0f, Vec2(600, 0)).get());
    n->runAction(action.get());
    frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    const Vec2 stoppedAt = n->getPosition();
    EXPECT_NEAR(stoppedAt.x, 60.0f, 1e-3f);
    // Long enough for the stopped actions to show themselves: the first move would raise x, the
    // one after the call-back would raise y, and a live repeat would call again.
    frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getPosition(), stoppedAt);
}

INSTANTIATE_TEST_SUITE_P(Actions, StopFromOwnCallback,
                         ::testing::Values(Wrap::Sequence, Wrap::RepeatForever, Wrap::Spawn));

TEST_F(ActionsTest, CallbackMayStopItsNodeAndStartANewAction) {
    Node* n = addNode();
    // Only actions present at the stop are affected: the rest of this sequence is dropped, so x
    // stays 0, while the move started after the stop survives.
    n->runAction(Sequence::create(CallFunc::create([&] {
                                      n->stopAllActions();
                                      n->runAction(MoveBy::create(0.1f, Vec2(0, 60)).get());
                                  }),
                                  MoveBy::create(0.1f, Vec2(60, 0))));
    frames(); // the new action starts with the next frame
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    frames(3);
    EXPECT_TRUE(Near(n->getPosition(), Vec2(0, 30)));
    frames(10);
    EXPECT_TRUE(Near(n->getPosition(), Vec2(0, 60)));
}

TEST_F(ActionsTest, CallbackMayRemoveAndDestroyItsOwnNode) {
    Node* n = addNode(); // owned only by the scene
    int after = 0;
    // The scene holds the only reference, so the node may be destroyed in the middle of its own
    // action's step. The second call-back must not run, and n must not be used after the frames
    // below.
    n->runAction(Sequence::create(CallFunc::create([&] { n->removeFromParent(); }),
                                  CallFunc::create([&] { ++after; })));
    frames(3);
    EXPECT_EQ(scene().getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
    // Asked of the manager because the node can no longer be asked; an entry left behind would
    // refer to a node that is gone.
    EXPECT_EQ(director().getActionManager().actionCount(), 0u);
}

// ---------------------------------------------------------------- spawn and fade

TEST_F(ActionsTest, SpawnRunsItsActionsTogetherAndLastsAsLongAsTheLongest) {
    Node* n = addNode();
    n->runAction(Spawn::create(MoveBy::create(0.2f, Vec2(20, 0)), FadeTo::create(0.1f, 55)));
    frames(3);
    EXPECT_NEAR(n->getPositionX(), 5.0f, 1e-3f);
    EXPECT_EQ(n->getOpacity(), 155); // half-way from 255 to 55
    frames(3);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3f);
    EXPECT_EQ(n->getOpacity(), 55);
    // The fade is over at frame 6, but the spawn counts as one action until its move ends at frame
    // 12.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(6);
    EXPECT_NEAR(n->getPositionX(), 20.0f, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

struct FadeCase {
    const char* name;
    uint8_t from;
    std::function<RefPtr<Action>()> make;
    // Frames are counted from the start and must ascend, since the test runs only the difference
    // to the previous entry.
    std::vector<std::pair<int, int>> opacityAtFrame; // (frames run so far, opacity)
};

class Fade : public ActionsTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(Fade, OpacityFollowsTime) {
    Node* n = addNode();
    n->setOpacity(GetParam().from);
    n->runAction(GetParam().make().get());
    int done = 0;
    for (auto [frame, opacity] : GetParam().opacityAtFrame) {
        frames(frame - done);
        done = frame;
        EXPECT_EQ(n->getOpacity(), opacity) << "after frame " << frame;
    }
}

// Opacity runs in a straight line from the value found at the start: 255 to 0 over 30 frames is
// 153 at frame 12, and fading out from 200 is 100 half-way. Fractions are rounded: a quarter of
// 255 is 63.75 and reads 64, also at frame 15 of out_then_in, 3 frames into its second fade.
INSTANTIATE_TEST_SUITE_P(
    Actions, Fade,
    ::testing::Values(
        FadeCase{"to_zero", 255, [] { return RefPtr<Action>(FadeTo::create(0.5f, 0)); }, {{12, 153}, {30, 0}, {40, 0}}},
        FadeCase{"out", 200, [] { return RefPtr<Action>(FadeOut::create(0.2f)); }, {{6, 100}, {12, 0}}},
        FadeCase{"in", 0, [] { return RefPtr<Action>(FadeIn::create(0.2f)); }, {{3, 64}, {12, 255}}},
        FadeCase{"up_from_100", 100, [] { return RefPtr<Action>(FadeTo::create(1.0f, 200)); }, {{30, 150}, {60, 200}}},
        FadeCase{"out_then_in", 255,
                 [] { return RefPtr<Action>(Sequence::create(FadeOut::create(0.2f), FadeIn::create(0.2f))); },
                 {{12, 0}, {15, 64}, {24, 255}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- frame animation

class AnimateTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        image("still.png", 8, 8);
        // Widths 10 to 13 let a test tell from the content size, too, which frame is shown.
        for (int i = 0; i < 4; ++i) names.push_back(image("run" + std::to_string(i) + ".png", 10 + i, 12));
        sprite = Sprite::create("still.png");
        ASSERT_TRUE(sprite);
        scene().addChild(sprite.get());
        animation = Animation::create();
        for (const auto& f : names) ASSERT_TRUE(animation->addSpriteFrameWithFile(f));
        animation->setDelayPerUnit(0.1f); // 6 frames each
    }
    // The fixture object outlives TearDown, so its references are dropped by hand before the base
    // class takes down what they were used with.
    void TearDown() override {
        sprite.reset();
        animation.reset();
        ActionsTest::TearDown();
    }
    std::vector<std::string> names;
    RefPtr<Sprite> sprite;
    RefPtr<Animation> animation;
};

// Frame i of the animation shows from 0.1·i s on: after frame 6·i of the game.
TEST_F(AnimateTest, ShowsFrameIAtItsTime) {
    sprite->runAction(Animate::create(animation.get()).get());
    // Pairs of frame and image index on both sides of each change: 5 and 6, 11 and 12, 17 and 18.
    // At frame 24 the animation is over and its last image stays.
    const std::vector<std::pair<int, int>> shown = {{1, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2}, {17, 2},
                                                    {18, 3}, {23, 3}, {24, 3}, {40, 3}};
    int done = 0;
    for (auto [frame, index] : shown) {
        frames(frame - done);
        done = frame;
        EXPECT_EQ(sprite->imageName(), names[size_t(index)]) << "after frame " << frame;
        EXPECT_EQ(sprite->getContentSize(), Size(float(10 + index), 12)) << "after frame " << frame;
        EXPECT_EQ(sprite->getNumberOfRunningActions(), frame < 24 ? 1u : 0u) << "after frame " << frame;
    }
}

TEST_F(AnimateTest, LoopsStartOverAndTheOriginalFrameCanBeRestored) {
    animation->setLoops(2);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation.get()).get());
    // One loop is 24 frames, so frame 30 is 6 into the second loop, image 1. Frame 47 is the last
    // one of image 3, and frame 48 ends both loops and brings back the first picture.
    frames(30); // 0.5 s: the second loop's frame 1
    EXPECT_EQ(sprite->imageName(), names[1]);
    frames(17);
    EXPECT_EQ(sprite->imageName(), names[3]);
    frames();
    EXPECT_EQ(sprite->imageName(), "still.png");
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
}

TEST_F(AnimateTest, ForeverInsideARepeat) {
    sprite->runAction(RepeatForever::create(Animate::create(animation.get()).get()).get());
    // 13 frames into a round is past 2 x 6, hence image 2; the end of the first round must not
    // leave a gap.
    frames(24 + 13); // the second round's frame 2
    EXPECT_EQ(sprite->imageName(), names[2]);
}

} // namespace
