// Touch and keyboard delivery: priority by draw order, claiming and swallowing, which
// nodes may listen, and listeners removed while an event is being delivered.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "input/EventDispatcher.h"
#include "scene/Node.h"

using namespace eng;

namespace {

using Log = std::vector<std::string>;

EventDispatcher& dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// A node with a touch and a keyboard listener that write "<name>:<what>" to a shared log.
struct Probe {
    RefPtr<Node> node;
    RefPtr<EventListenerTouchOneByOne> touch;
    RefPtr<EventListenerKeyboard> keys;
    // Read each time a touch begins, so a test may change it after the listener is registered.
    bool claims = false;
    std::function<void()> onBegan, onEnded, onKey; // extra work inside the handler
};

class EventsTest : public test::CoreTest {
protected:
    // The probe's node is added to `parent` (if any) before its listeners are registered.
    Probe& probe(const std::string& name, Node* parent, int z = 0, bool claims = false, bool swallows = true) {
        // The handlers below keep a reference to the probe. Each probe is allocated on its own so
        // that its address stays the same when the vector grows.
        probes.push_back(std::make_unique<Probe>());
        Probe& p = *probes.back();
        p.node = Node::create();
        p.claims = claims;
        // With no parent the listeners are still registered, on a node that belongs to no scene.
        if (parent) parent->addChild(p.node.get(), z);
        p.touch = EventListenerTouchOneByOne::create();
        p.touch->setSwallowTouches(swallows);
        // The name is captured by value because the parameter is a reference that may end with
        // this call, while the handler lives on.
        p.touch->onTouchBegan = [this, &p, name](Touch*, Event*) {
            log.push_back(name + ":began");
            // The extra work runs after the log entry and before the claim is returned, so it can
            // change the listeners while the touch is still being offered.
            if (p.onBegan) p.onBegan();
            return p.claims;
        };
        p.touch->onTouchMoved = [this, name](Touch* t, Event*) { log.push_back(name + ":moved" + idOf(t)); };
        p.touch->onTouchEnded = [this, &p, name](Touch* t, Event*) {
            log.push_back(name + ":ended" + idOf(t));
            if (p.onEnded) p.onEnded();
        };
        p.touch->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        dispatcher().addEventListenerWithSceneGraphPriority(p.touch.get(), p.node.get());
        p.keys = EventListenerKeyboard::create();
        p.keys->onKeyPressed = [this, &p, name](KeyCode, Event*) {
            log.push_back(name + ":key");
            if (p.onKey) p.onKey();
        };
        // Keyboard listeners are registered in the order the probes are created, which is the
        // order the keyboard tests rely on.
        dispatcher().addEventListenerWithSceneGraphPriority(p.keys.get(), p.node.get());
        return p;
    }
    // Finger 1 gets no suffix, which keeps the single-finger logs short. Finger 2 gives entries
    // such as "right:moved#2".
    static std::string idOf(Touch* t) { return t->getID() == 1 ? "" : "#" + std::to_string(t->getID()); }

    void tap(Vec2 at = {100, 100}) {
        // All three events are queued before one frame runs, so a whole tap is delivered within
        // that frame. With nobody claiming, only the "began" entries appear.
        queueTouch(InputEvent::Type::TouchDown, 1, at);
        queueTouch(InputEvent::Type::TouchMove, 1, at + Vec2(5, 0));
        queueTouch(InputEvent::Type::TouchUp, 1, at + Vec2(5, 0));
        frames();
    }
    void pressKey() {
        queueKey(KeyCode::KEY_BACK);
        frames();
    }

    std::vector<std::unique_ptr<Probe>> probes;
    Log log;
};

// ---------------------------------------------------------------- priority

TEST_F(EventsTest, TopMostByDrawOrderIsAskedFirst) {
    Node* s = &scene();
    probe("a", s, 0);
    probe("b", s, 2);
    probe("c", s, -1);
    probe("d", s, 0); // same z as a, added later: drawn over a
    // probes[0] is "a", so both of these are its children. Their z values count among a's children
    // only.
    probe("a1", probes[0]->node.get(), 0);
    probe("a2", probes[0]->node.get(), -1); // drawn before its parent
    tap();
    // Drawing goes c, a2, a, a1, d, b, and touches are offered in exactly the reverse order. No
    // probe claims, so each of them is asked.
    EXPECT_EQ(log, (Log{"b:began", "d:began", "a1:began", "a:began", "a2:began", "c:began"}));

    log.clear();
    // Moving a to z 5 takes its children along, so a1, a and a2 now come before b. No listener is
    // registered again for this.
    scene().reorderChild(probes[0]->node.get(), 5); // priority follows the draw order of the moment
    tap();
    EXPECT_EQ(log, (Log{"a1:began", "a:began", "a2:began", "b:began", "d:began", "c:began"}));
}

// ---------------------------------------------------------------- claiming

struct ClaimCase {
    const char* name;
    // for top, middle, bottom: claims? swallows?
    bool claims[3];
    // Counts only together with a claim: a listener that declines lets the touch through even when
    // this is true.
    bool swallows[3];
    Log expected;
};

class Claiming : public EventsTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(Claiming, OnlyClaimantsSeeMovedAndEnded) {
    const ClaimCase& c = GetParam();
    const char* names[3] = {"top", "mid", "low"};
    // The z values run 3, 2, 1, so the array order top, mid, low is also the order in which they
    // are asked.
    for (int i = 0; i < 3; ++i) probe(names[i], &scene(), 3 - i, c.claims[i], c.swallows[i]);
    tap();
    EXPECT_EQ(log, c.expected);
}

// In the first case top claims and swallows, so mid and low never hear of the touch. In the second
// top claims but lets it through; mid then claims and swallows, so low is left out, and both
// claimants get each later event in turn. Listeners that decline are asked once and see nothing
// more.
INSTANTIATE_TEST_SUITE_P(
    Events, Claiming,
    ::testing::Values(
        ClaimCase{"top_swallows", {true, true, true}, {true, true, true}, {"top:began", "top:moved", "top:ended"}},
        ClaimCase{"top_claims_without_swallowing",
                  {true, true, true},
                  {false, true, true},
                  {"top:began", "mid:began", "top:moved", "mid:moved", "top:ended", "mid:ended"}},
        ClaimCase{"top_declines",
                  {false, true, true},
                  {true, true, true},
                  {"top:began", "mid:began", "mid:moved", "mid:ended"}},
        ClaimCase{"only_the_lowest_claims",
                  {false, false, true},
                  {true, true, true},
                  {"top:began", "mid:began", "low:began", "low:moved", "low:ended"}},
        ClaimCase{"nobody_claims", {false, false, false}, {true, true, true}, {"top:began", "mid:began", "low:began"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventsTest, EachFingerGoesToItsOwnClaimant) {
    // The claims flag has no effect here, since the handlers that read it are replaced below. Both
    // listeners swallow by default.
    Probe& left = probe("left", &scene(), 1, true);
    Probe& right = probe("right", &scene(), 0, true);
    // Claim only touches on one's own half of the screen.
    left.touch->onTouchBegan = [this](Touch* t, Event*) { log.push_back("left:began"); return t->getLocation().x < 512; };
    right.touch->onTouchBegan = [this](Touch* t, Event*) { log.push_back("right:began"); return t->getLocation().x >= 512; };
    // Finger 1 is claimed and swallowed by left, so right is not asked. Finger 2 at x = 900 is
    // declined by left and claimed by right, which explains the second "left:began". From then on
    // each finger's events go to its own claimant, even though the two are interleaved.
    queueTouch(InputEvent::Type::TouchDown, 1, {100, 100});
    queueTouch(InputEvent::Type::TouchDown, 2, {900, 100});
    queueTouch(InputEvent::Type::TouchMove, 2, {910, 100});
    queueTouch(InputEvent::Type::TouchUp, 1, {100, 100});
    queueTouch(InputEvent::Type::TouchUp, 2, {910, 100});
    frames();
    EXPECT_EQ(log, (Log{"left:began", "left:began", "right:began", "right:moved#2", "left:ended", "right:ended#2"}));
}

// ---------------------------------------------------------------- who may listen

enum class Outside { NeverAdded, SceneNotRunning, RemovedKept, RemovedCleanedUp };

// Indexed by the enum's value, so the strings must stay in the order of Outside.
std::string outsideName(const ::testing::TestParamInfo<Outside>& info) {
    const char* names[] = {"never_added", "scene_not_running", "removed_kept", "removed_cleaned_up"};
    return names[int(info.param)];
}

class OutsideRunningScene : public EventsTest, public ::testing::WithParamInterface<Outside> {};

TEST_P(OutsideRunningScene, GetsNoTouchesAndNoKeys) {
    auto otherScene = Scene::create();
    // Shows that the events were really delivered; without it an empty log would prove nothing.
    probe("witness", &scene());
    Node* parent = nullptr;
    // A null parent leaves the node out of any tree. The two removal cases start in the running
    // scene and are taken out only after their listeners are registered.
    switch (GetParam()) {
    case Outside::NeverAdded: break;
    case Outside::SceneNotRunning: parent = otherScene.get(); break;
    case Outside::RemovedKept:
    case Outside::RemovedCleanedUp: parent = &scene(); break;
    }
    // At z 5 and claiming, this probe would be asked before the witness and swallow the touch. If
    // it were wrongly reached, its own entries would appear and "witness:began" would be missing.
    Probe& p = probe("outsider", parent, 5, true);
    if (GetParam() == Outside::RemovedKept) p.node->removeFromParentAndCleanup(false);
    if (GetParam() == Outside::RemovedCleanedUp) p.node->removeFromParent();
    tap();
    pressKey();
    EXPECT_EQ(log, (Log{"witness:began", "witness:key"}));
}

INSTANTIATE_TEST_SUITE_P(Events, OutsideRunningScene,
                         ::testing::Values(Outside::NeverAdded, Outside::SceneNotRunning, Outside::RemovedKept,
                                           Outside::RemovedCleanedUp),
                         outsideName);

TEST_F(EventsTest, NodeTakenOutWithoutCleanupListensAgainOnceBack) {
    Probe& p = probe("p", &scene(), 0, true);
    // Removal without clean-up leaves the listeners registered but silent. Putting the node back
    // is enough to wake them; nothing is registered a second time.
    p.node->removeFromParentAndCleanup(false);
    tap();
    EXPECT_TRUE(log.empty());
    scene().addChild(p.node.get());
    tap();
    pressKey();
    EXPECT_EQ(log, (Log{"p:began", "p:moved", "p:ended", "p:key"}));
}

// ---------------------------------------------------------------- removal during dispatch

enum class Removal { Listener, NodeCleanedUp, NodeKept };

// Indexed by the enum's value, so the strings must stay in the order of Removal.
std::string removalName(const ::testing::TestParamInfo<Removal>& info) {
    const char* names[] = {"listener", "node_cleaned_up", "node_kept"};
    return names[int(info.param)];
}

class RemovedDuringTouch : public EventsTest, public ::testing::WithParamInterface<Removal> {};

// The top listener takes the middle one away while the touch is being offered.
TEST_P(RemovedDuringTouch, IsNotCalledAfterwards) {
    Probe& top = probe("top", &scene(), 3);
    Probe& mid = probe("mid", &scene(), 2);
    probe("low", &scene(), 1);
    // Top runs first and does not claim, so the touch goes on to the others. Mid was due next when
    // it is taken away, and must be skipped even though the round has already started.
    top.onBegan = [&] {
        switch (GetParam()) {
        case Removal::Listener: dispatcher().removeEventListener(mid.touch.get()); break;
        case Removal::NodeCleanedUp: mid.node->removeFromParent(); break;
        case Removal::NodeKept: mid.node->removeFromParentAndCleanup(false); break;
        }
    };
    tap();
    // Low is still asked: losing a listener in the middle of the round must not cut the round
    // short or skip the one after it.
    EXPECT_EQ(log, (Log{"top:began", "low:began"}));
}

INSTANTIATE_TEST_SUITE_P(Events, RemovedDuringTouch,
                         ::testing::Values(Removal::Listener, Removal::NodeCleanedUp, Removal::NodeKept),
                         removalName);

class ClaimantRemoved : public EventsTest, public ::testing::WithParamInterface<Removal> {};

// Both claim; the top one takes the other away when the finger lifts.
TEST_P(ClaimantRemoved, ByAnotherClaimantGetsNoEnd) {
    // Top claims without swallowing, so low is offered the same touch and becomes a second
    // claimant. With swallowing on there would be nobody to remove.
    Probe& top = probe("top", &scene(), 2, true, false);
    Probe& low = probe("low", &scene(), 1, true);
    top.onEnded = [&] {
        switch (GetParam()) {
        case Removal::Listener: dispatcher().removeEventListener(low.touch.get()); break;
        case Removal::NodeCleanedUp: low.node->removeFromParent(); break;
        case Removal::NodeKept: low.node->removeFromParentAndCleanup(false); break;
        }
    };
    tap();
    // Low saw the touch begin and move, but after its removal it gets neither "ended" nor
    // "cancelled".
    EXPECT_EQ(log, (Log{"top:began", "low:began", "top:moved", "low:moved", "top:ended"}));
}

INSTANTIATE_TEST_SUITE_P(Events, ClaimantRemoved,
                         ::testing::Values(Removal::Listener, Removal::NodeCleanedUp, Removal::NodeKept), removalName);

// ---------------------------------------------------------------- keyboard

TEST_F(EventsTest, KeysReachEveryListenerInRegistrationOrder) {
    // Registration order differs from draw order on purpose.
    probe("first", &scene(), 5);
    probe("second", &scene(), -3);
    probe("third", &scene(), 10);
    pressKey();
    // Draw order would give third, first, second, from z 10, 5 and -3. Keys follow registration
    // instead, and no listener can hold a key back from the next.
    EXPECT_EQ(log, (Log{"first:key", "second:key", "third:key"}));
}

struct KeyRemovalCase {
    const char* name;
    // Called from inside the first listener's key handler, with all the probes, so it can remove
    // any of them while the key is being delivered.
    std::function<void(std::vector<std::unique_ptr<Probe>>&)> fromFirst;
    Log firstKey, secondKey;
};

class KeyRemoval : public EventsTest, public ::testing::WithParamInterface<KeyRemovalCase> {};

TEST_P(KeyRemoval, RemovedListenerIsNotCalledAfterwards) {
    probe("first", &scene());
    probe("second", &scene());
    probe("third", &scene());
    // The removal happens during the first key press only. The second press then shows what
    // lasting effect it had.
    bool done = false;
    probes[0]->onKey = [&] {
        if (done) return;
        done = true;
        GetParam().fromFirst(probes);
    };
    pressKey();
    EXPECT_EQ(log, GetParam().firstKey);
    log.clear();
    pressKey();
    EXPECT_EQ(log, GetParam().secondKey);
}

// A listener that has not had its turn is skipped at once, and the ones after it still run. The
// one that removes itself has already logged, so it is missing only from the second press. When
// all go, the first key gives just "first:key" and the next gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Events, KeyRemoval,
    ::testing::Values(
        KeyRemovalCase{"the_next_listener",
                       [](auto& p) { dispatcher().removeEventListener(p[1]->keys.get()); },
                       {"first:key", "third:key"},
                       {"first:key", "third:key"}},
        KeyRemovalCase{"the_next_node",
                       [](auto& p) { p[1]->node->removeFromParent(); },
                       {"first:key", "third:key"},
                       {"first:key", "third:key"}},
        KeyRemovalCase{"itself",
                       [](auto& p) { dispatcher().removeEventListener(p[0]->keys.get()); },
                       {"first:key", "second:key", "third:key"},
                       {"second:key", "third:key"}},
        KeyRemovalCase{"all_of_them",
                       [](auto& p) {
                           for (auto& q : p) dispatcher().removeEventListener(q->keys.get());
                       },
                       {"first:key"},
                       {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
