// The frame as the director runs it: its order, scene replacement from inside handlers,
// pause, and the scheduler's order, timing and unscheduling from inside call-backs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "actions/Action.h"
#include "input/EventDispatcher.h"
#include "scene/Layer.h"
#include "scene/Node.h"

using namespace eng;

namespace {

using Log = std::vector<std::string>;

// A scene that reports entering, leaving, clean-up and destruction.
class TrackedScene : public Scene {
public:
    // The log is held by reference and written to even from the destructor, so it must outlive the
    // scene, including any reference the director still holds.
    TrackedScene(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    ~TrackedScene() override { m_log.push_back(m_name + ":destroyed"); }
    void onEnter() override {
        m_log.push_back(m_name + ":enter");
        Scene::onEnter();
    }
    void onExit() override {
        m_log.push_back(m_name + ":exit");
        Scene::onExit();
    }
    void cleanup() override {
        m_log.push_back(m_name + ":cleanup");
        Scene::cleanup();
    }

private:
    std::string m_name;
    Log& m_log;
};

class DirectorTest : public test::CoreTest {
protected:
    // Frame numbers below count from 1: during the first call of frames() this returns 1.
    static EventDispatcher& dispatcher() { return director().getEventDispatcher(); }
    static long frameNow() { return director().getTotalFrames(); }

    // Registers a touch listener on `node` that runs `onBegan` and claims the touch.
    static RefPtr<EventListenerTouchOneByOne> listen(Node* node, std::function<void()> onBegan,
                                                     std::function<void()> onEnded = nullptr) {
        // An empty onBegan or onEnded is allowed, and the touch is claimed either way. A test can
        // therefore pass nullptr and still own the finger until it lifts.
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [onBegan](Touch*, Event*) {
            if (onBegan) onBegan();
            return true;
        };
        l->onTouchEnded = [onEnded](Touch*, Event*) {
            if (onEnded) onEnded();
        };
        // The dispatcher keeps its own hold on the listener, so a caller may drop the returned
        // reference and go on receiving touches.
        dispatcher().addEventListenerWithSceneGraphPriority(l.get(), node);
        return l;
    }
    Log log;
};

// ---------------------------------------------------------------- the frame

// Pending scene change, then input, then actions, then scheduled updates.
TEST_F(DirectorTest, FrameRunsSceneChangeInputActionsUpdatesInThatOrder) {
    // All three kinds of work hang on a node of a scene that is not running yet, so the log stays
    // empty until the director enters that scene.
    auto next = makeRef<TrackedScene>("next", log);
    auto node = Node::create();
    next->addChild(node.get());
    // Registered while the scene is not running yet; everything waits for it to enter.
    node->runAction(RepeatForever::create(CallFunc::create([&] { log.push_back("action"); }).get()).get());
    node->schedule([&](float) { log.push_back("update"); }, 0, "tick");
    listen(node.get(), [&] { log.push_back("touch"); });
    director().replaceScene(next.get());
    // Queued while the old scene is still the running one. It reaches the new node only because
    // the scene change is applied before input is delivered. The handler never looks at the
    // position, so the point does not have to hit anything.
    queueTouch(InputEvent::Type::TouchDown, 1, {10, 10});
    frames();
    EXPECT_EQ(log, (Log{"next:enter", "touch", "action", "update"}));
}

// ---------------------------------------------------------------- replacing the scene

enum class Trigger { Touch, Key, Action, Update };

// Indexed by the enum's value, so the strings must stay in the order of Trigger. GoogleTest
// accepts only letters, digits and underscores in these names, and they must be unique.
std::string triggerName(const ::testing::TestParamInfo<Trigger>& info) {
    const char* names[] = {"touch", "key", "action", "update"};
    return names[int(info.param)];
}

class ReplaceFromInside : public DirectorTest, public ::testing::WithParamInterface<Trigger> {};

// The old scene keeps running to the end of the frame that asks for the change; the next
// frame starts with the new scene, and the old one is cleaned up and (held by nobody) freed.
TEST_P(ReplaceFromInside, AppliedAtTheNextFrameStart) {
    // Entering the first scene uses up frame 1, so the triggers set up below can act from frame 2
    // on.
    auto first = makeRef<TrackedScene>("first", log);
    director().replaceScene(first.get());
    frames();
    auto node = Node::create();
    first->addChild(node.get());
    auto second = makeRef<TrackedScene>("second", log);
    long askedIn = -1;
    int oldSceneUpdates = 0;
    // The guard keeps the frame and the log entry of the first request only, whichever handler
    // calls this. The copies handed to the listener and the action share askedIn through the
    // reference.
    auto replace = [&, s = second.get()] {
        if (askedIn >= 0) return;
        askedIn = frameNow();
        log.push_back("replace");
        director().replaceScene(s);
    };
    int endedInOldScene = 0;
    // The listener claims the touch for every trigger, not just Touch. Each case thus has a finger
    // held by the old scene, and its lifting must go unreported after the change.
    auto listener = listen(node.get(), Trigger::Touch == GetParam() ? std::function<void()>(replace) : nullptr,
                           [&] { ++endedInOldScene; });
    listener.reset();
    auto keys = EventListenerKeyboard::create();
    // Key and touch handlers are installed in all four cases, and only the one named by the
    // parameter asks for the new scene.
    keys->onKeyPressed = [&](KeyCode, Event*) {
        if (GetParam() == Trigger::Key) replace();
    };
    dispatcher().addEventListenerWithSceneGraphPriority(keys.get(), node.get());
    keys.reset();
    // At 1/60 s a frame, 0.05 s is three frames: 2, 3 and 4. The call therefore comes in frame 4,
    // the same frame the Update trigger waits for.
    if (GetParam() == Trigger::Action)
        node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create(replace)).get());
    node->schedule(
        [&](float) {
            ++oldSceneUpdates;
            if (GetParam() == Trigger::Update && frameNow() == 4) replace();
        },
        0, "tick");
    // A bare pointer, so that it adds no owner. It may be used only until the next frame, which
    // frees the old scene and this node with it.
    Node* watched = node.get();
    node.reset(); // the old scene is the only owner now
    first.reset();
    // Drops "first:enter", so that the log holds only what happens from the request on.
    log.clear();

    queueTouch(InputEvent::Type::TouchDown, 1, {100, 100});
    queueKey(KeyCode::KEY_BACK);
    while (askedIn < 0 && frameNow() < 4) frames(); // every trigger fires by frame 4
    // Frame 1 went to entering the first scene, so no request can come before frame 2.
    ASSERT_GE(askedIn, 2);
    EXPECT_EQ(log, Log{"replace"}) << "nothing changes within the frame that asks";
    // Updates start in frame 2, so a request in frame 2 gives one update and a request in frame 4
    // gives three. Updates run last in a frame, so a request from touch, key or action must not
    // cut off that frame's update.
    EXPECT_EQ(oldSceneUpdates, askedIn - 1) << "the old scene's updates run to the end of that frame";
    EXPECT_NE(director().getRunningScene(), second.get());
    EXPECT_TRUE(watched->isRunning());

    log.clear();
    queueTouch(InputEvent::Type::TouchUp, 1, {100, 100}); // the old scene's touch ends now
    frames();
    EXPECT_EQ(director().getRunningScene(), second.get());
    // Whether the old scene is freed before or after the new one enters does not matter.
    EXPECT_EQ(std::count(log.begin(), log.end(), "first:destroyed"), 1);
    // Its count was checked above. Taking it out lets the rest be compared in strict order: exit,
    // clean-up, then the new scene's entry.
    std::erase(log, "first:destroyed");
    EXPECT_EQ(log, (Log{"first:exit", "first:cleanup", "second:enter"}));
    // Unchanged since the frame of the request: the old scene gets no further update in the frame
    // that swaps it out.
    EXPECT_EQ(oldSceneUpdates, askedIn - 1);
    EXPECT_EQ(endedInOldScene, 0);
    // Nothing of the old scene may stay registered. An entry left in any of the three managers
    // would refer to a node that no longer exists.
    EXPECT_EQ(director().getActionManager().actionCount(), 0u);
    EXPECT_EQ(director().getScheduler().count(), 0u);
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Director, ReplaceFromInside,
                         ::testing::Values(Trigger::Touch, Trigger::Key, Trigger::Action, Trigger::Update),
                         triggerName);

// The first scene is replaced before it ever ran, so it logs neither enter, exit nor cleanup. With
// the local reference gone it is freed before b enters.
TEST_F(DirectorTest, SecondReplaceInTheSameFrameWins) {
    auto a = makeRef<TrackedScene>("a", log);
    auto b = makeRef<TrackedScene>("b", log);
    director().replaceScene(a.get());
    director().replaceScene(b.get());
    a.reset();
    frames();
    EXPECT_EQ(log, (Log{"a:destroyed", "b:enter"}));
    EXPECT_EQ(director().getRunningScene(), b.get());
}

// ---------------------------------------------------------------- pause

TEST_F(DirectorTest, PauseStopsActionsAndUpdatesButNotInputOrDrawing) {
    auto node = LayerColor::create(Color4B(1, 2, 3, 255), 10, 10);
    scene().addChild(node.get());
    node->runAction(MoveBy::create(0.5f, Vec2(300, 0)));
    int updates = 0, touches = 0;
    node->schedule([&](float) { ++updates; }, 0, "tick");
    listen(node.get(), [&] { ++touches; });
    frames(10);
    ASSERT_EQ(updates, 10);
    // Ten frames are 1/6 s, a third of the 0.5 s move, so the node stands at 300 / 3 = 100.
    const float x = node->getPositionX();
    EXPECT_NEAR(x, 100.0f, 1e-3f);

    director().pause();
    touchDown(1, {5, 5});
    frames(20);
    // Compared exactly, without a tolerance, because a paused action must not be stepped at all.
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(touches, 1);
    // The layer is the only thing in the scene that draws, so one rectangle shows that drawing
    // goes on during the pause.
    NullRenderer r;
    director().drawScene(r);
    EXPECT_EQ(r.rects, 1u);

    director().resume();
    frames(5); // the move carries on from where it stopped
    // Fifteen frames have counted, 0.25 s or half of the move. Had the 20 paused frames counted
    // too, the move would have ended at 300.
    EXPECT_NEAR(node->getPositionX(), 150.0f, 1e-3f);
    EXPECT_EQ(updates, 15);
}

// ---------------------------------------------------------------- scheduler

class SchedulerTest : public DirectorTest {
protected:
    // Three nodes in the scene; their order in the tree is not the order of scheduling.
    void SetUp() override {
        DirectorTest::SetUp();
        // The z values run 3, 2, 1, 0, so nodes[0] comes last in the tree. A scheduler that
        // followed the tree would not give the orders expected below. The last node is scheduled
        // only by the case that adds a new call-back.
        for (int i = 0; i < 4; ++i) {
            nodes.push_back(Node::create());
            scene().addChild(nodes.back().get(), 3 - i);
        }
    }
    void TearDown() override {
        nodes.clear();
        DirectorTest::TearDown();
    }
    void tick(int i) {
        nodes[size_t(i)]->schedule(
            [this, i](float) {
                // Index 0 logs "A", 1 "B", 2 "C" and 3 "D".
                log.push_back(std::string(1, char('A' + i)));
                if (i == 0 && inA) {
                    // Taken out of the member before it is called, so A's next tick does not run
                    // it again.
                    auto f = std::move(inA);
                    f();
                }
            },
            0, "tick");
    }
    std::vector<RefPtr<Node>> nodes;
    std::function<void()> inA; // runs once, inside A's call-back
};

TEST_F(SchedulerTest, CallbacksRunInTheOrderTheyWereScheduled) {
    tick(2);
    tick(0);
    tick(1);
    frames(2);
    EXPECT_EQ(log, (Log{"C", "A", "B", "C", "A", "B"}));
}

// Node 2 schedules "tick" a second time under the same key. The entry is replaced in place: C
// still runs first, and once a frame, not twice.
TEST_F(SchedulerTest, ReschedulingAKeyKeepsItsPlace) {
    tick(2);
    tick(0);
    tick(1);
    tick(2);
    frames();
    EXPECT_EQ(log, (Log{"C", "A", "B"}));
}

// InsideCase takes a reference to the fixture while the fixture is parameterised by InsideCase, so
// one of them has to be declared ahead.
class InsideCallback;

struct InsideCase {
    const char* name;
    std::function<void(InsideCallback&)> inA;
    Log firstFrame, secondFrame;
};

// The case functions below are written outside the class and cannot reach the protected nodes and
// tick(), so these two public methods pass them on.
class InsideCallback : public SchedulerTest, public ::testing::WithParamInterface<InsideCase> {
public:
    Node& node(int i) { return *nodes[size_t(i)]; }
    void scheduleTick(int i) { tick(i); }
};

// Scheduled C, A, B; A's call-back changes the schedule once.
TEST_P(InsideCallback, ChangesTakeEffectSafely) {
    tick(2);
    tick(0);
    tick(1);
    // Only A runs this, so C has already run in the frame and B is still to come when the schedule
    // changes.
    inA = [this] { GetParam().inA(*this); };
    frames();
    EXPECT_EQ(log, GetParam().firstFrame);
    log.clear();
    frames();
    EXPECT_EQ(log, GetParam().secondFrame);
}

// A call-back taken away before its turn is skipped in the same frame: without B the first frame
// gives C, A. Removing A or C changes only the next frame, as both have started by then. A
// call-back added during the frame waits for the next one, where D comes last.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, InsideCallback,
    ::testing::Values(
        InsideCase{"unschedule_a_later_one",
                   [](InsideCallback& t) { t.node(1).unschedule("tick"); },
                   {"C", "A"},
                   {"C", "A"}},
        InsideCase{"unschedule_itself",
                   [](InsideCallback& t) { t.node(0).unschedule("tick"); },
                   {"C", "A", "B"},
                   {"C", "B"}},
        InsideCase{"unschedule_an_earlier_one",
                   [](InsideCallback& t) { t.node(2).unscheduleAllCallbacks(); },
                   {"C", "A", "B"},
                   {"A", "B"}},
        InsideCase{"remove_a_later_node",
                   [](InsideCallback& t) { t.node(1).removeFromParent(); },
                   {"C", "A"},
                   {"C", "A"}},
        InsideCase{"remove_its_own_node",
                   [](InsideCallback& t) { t.node(0).removeFromParent(); },
                   {"C", "A", "B"},
                   {"C", "B"}},
        InsideCase{"schedule_another", [](InsideCallback& t) { t.scheduleTick(3); },
                   {"C", "A", "B"},
                   {"C", "A", "B", "D"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimingCase {
    const char* name;
    // In seconds; 0 means every frame.
    float interval;
    // Runs after the first one, so 0 gives one run and 2 gives three. A negative value repeats
    // without end.
    int repeat;
    // Seconds before the first run. When it is 0 and there is an interval, the first run comes
    // after one full interval.
    float delay;
    std::vector<long> frames; // in which the call-back runs, over 60 frames
};

class Timing : public SchedulerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(Timing, RunsInTheFramesWhereItsTimeHasCome) {
    const TimingCase& c = GetParam();
    std::vector<long> ran;
    nodes[0]->schedule([&](float) { ran.push_back(frameNow()); }, c.interval, c.repeat, c.delay, "timed");
    frames(60);
    EXPECT_EQ(ran, c.frames);
    // Within 60 frames each limited case uses up its runs, the latest in frame 36, and must then
    // have left the scheduler by itself. Only the endless one is still there.
    EXPECT_EQ(nodes[0]->isScheduled("timed"), c.repeat < 0);
}

// At 1/60 s a frame, 0.1 s is 6 frames and 0.25 s is 15. The last case therefore runs at 6, then 6
// + 15 = 21 and 21 + 15 = 36.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, Timing,
    ::testing::Values(TimingCase{"every_tenth_second", 0.1f, -1, 0, {6, 12, 18, 24, 30, 36, 42, 48, 54, 60}},
                      TimingCase{"once_after_half_a_second", 0, 0, 0.5f, {30}},
                      TimingCase{"three_frames", 0, 2, 0, {1, 2, 3}},
                      TimingCase{"after_a_delay_then_every_quarter", 0.25f, 2, 0.1f, {6, 21, 36}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- clean-up

TEST_F(DirectorTest, RemovingANodeWithCleanupStopsItsActionsAndSchedulesForGood) {
    auto kept = Node::create(), cleaned = Node::create();
    int keptTicks = 0, cleanedTicks = 0;
    for (auto* n : {kept.get(), cleaned.get()}) {
        scene().addChild(n);
        n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    }
    kept->schedule([&](float) { ++keptTicks; }, 0, "tick");
    cleaned->schedule([&](float) { ++cleanedTicks; }, 0, "tick");
    frames(10);
    // Without clean-up the node keeps its action and schedule and merely waits. The plain
    // removeFromParent() below drops both, which is the difference this test is about.
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParent();
    frames(10); // both wait while out of the scene
    EXPECT_EQ(keptTicks, 10);
    EXPECT_EQ(cleanedTicks, 10);
    scene().addChild(kept.get());
    scene().addChild(cleaned.get());
    frames(10); // only the node kept without clean-up carries on
    EXPECT_EQ(keptTicks, 20);
    EXPECT_EQ(cleanedTicks, 10);
    // The move covers 60 units in 60 frames, one a frame. The kept node moved for 10 + 10 frames,
    // and the other only for the 10 before its removal.
    EXPECT_NEAR(kept->getPositionX(), 20.0f, 1e-3f);
    EXPECT_NEAR(cleaned->getPositionX(), 10.0f, 1e-3f);
}

// A node that says on stderr when it is destroyed (seen from a death test's parent).
class ReportsDestruction : public Node {
public:
    ~ReportsDestruction() override { std::fputs("node destroyed\n", stderr); }
};

// The body runs in a child process. std::exit() does not unwind the stack, so the node and scene
// references are reset by hand, or nothing would free them. The scene then dies with the director
// while its node still has an action, a schedule and a listener, and these must still find their
// managers. The message and exit code 0 together show that it did.
TEST_F(DirectorTest, LeftRunningAtProcessExitItsSceneGoesBeforeItsManagers) {
    EXPECT_EXIT(
        {
            auto node = makeRef<ReportsDestruction>();
            scene().addChild(node.get());
            node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
            node->schedule([](float) {}, 0, "tick");
            listen(node.get(), nullptr);
            frames(2);
            node.reset();
            m_scene.reset(); // only the director holds the scene now
            std::exit(0);    // no purge: the director goes with the process's statics
        },
        ::testing::ExitedWithCode(0), "node destroyed");
}

} // namespace
