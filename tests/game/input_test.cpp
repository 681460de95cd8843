// The game layer's input through the real event dispatcher, frames driven: the top strip,
// releases of every claimed touch, blocked input, the autorun button, the back key's
// branches with their log lines, and the level-1 instruction overlay.
#include <gtest/gtest.h>

#include <string>

#include "GameTestFixture.h"
#include "menus/Shop.h"
#include "audio/AudioEngine.h"

namespace {

using gametest::GameTest;
using gametest::kFx;
using gametest::kFy;

// One flat ground line, shared by both levels, so nothing trips the runner while touches and keys
// are tested.
constexpr const char* kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="9000" PosY2="50"/>)";

// Touches and keys go into the director's queue and take effect only when a frame runs. The tests
// therefore queue input, run frames and then check; a check made straight after queuing would
// still see the old state.
class InputTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Sound is on because the back key test looks for the click among the requested effects.
        store->setBoolForKey("sound", true);
        store->setIntegerForKey("Life", 3);
        // Three autoruns to begin with, so one used shows as 2 and an ignored tap as 3.
        store->setIntegerForKey("AutoRunCount", 3);
        writeLevel(1, kGround);
        writeLevel(2, kGround);
    }
    // Opens a level and stands the runner on the ground, ready for input. It returns nothing
    // because ASSERT macros work only in functions returning void.
    void start(int theme = kCity, int level = 1) {
        open(theme, level);
        // The runner's body is there only after the first frame, so he cannot be placed before it.
        frames(1);
        ASSERT_NE(runner().getPlayerBody(), nullptr);
        // Height 50 in the level file becomes 80 in the world, so this puts him on the ground
        // line; the three frames after it let him settle there before a test checks for a jump or
        // a roll.
        placeRunner({200, 80});
        frames(3);
    }
    // Every touch carries an id that ties its release to its press, so an up must repeat the id of
    // its down. The call only queues the event and returns.
    static void send(eng::InputEvent::Type type, int id, eng::Point p) {
        eng::Director::getInstance()->queueInput({type, id, p});
    }
    static void down(int id, eng::Point p) { send(eng::InputEvent::Type::TouchDown, id, p); }
    static void up(int id, eng::Point p) { send(eng::InputEvent::Type::TouchUp, id, p); }
    static void key(eng::KeyCode k, bool pressed) {
        eng::Director::getInstance()->queueInput(
            {pressed ? eng::InputEvent::Type::KeyDown : eng::InputEvent::Type::KeyUp, 0, {}, k});
    }
    // Press and release are queued together and so reach the game within the same frame.
    static void back() {
        auto* d = eng::Director::getInstance();
        d->queueInput({eng::InputEvent::Type::KeyDown, 0, {}, eng::KeyCode::KEY_BACK});
        d->queueInput({eng::InputEvent::Type::KeyUp, 0, {}, eng::KeyCode::KEY_BACK});
    }
    // Counts the requests for one sound file since the list was last cleared; each comparison adds
    // 0 or 1.
    static int effects(const std::string& file) {
        int n = 0;
        for (const auto& r : eng::AudioEngine::getInstance().requests()) n += r.kind == "effect" && r.file == file;
        return n;
    }
    bool rolling() const { return runner().getRollforPlayer(); }
    // Finds the first direct child of the heads-up layer with this image, or null. Nodes further
    // down, such as the captions on the arrow, are not searched. The pointer does not keep the
    // node alive, so look it up again once the node may have been removed.
    eng::Node* hudChild(const std::string& image) const {
        for (const auto& c : layer().getHudLayer()->getChildren())
            if (c->describeImage() == image) return c.get();
        return nullptr;
    }
    // hudChild stops at the first match and cannot notice duplicates; this one counts them all.
    int hudCount(const std::string& image) const {
        int n = 0;
        for (const auto& c : layer().getHudLayer()->getChildren()) n += c->describeImage() == image;
        return n;
    }
};

TEST_F(InputTest, TheTopStripKeepsTheTouchButItsReleaseStillReachesTheRunner) {
    start();
    // x 900 lies well to the right of the middle at 240 * kFx = 512, in the part of the screen
    // that makes him roll.
    down(1, {900, 300 * kFy}); // the strip's lower edge is still play area
    frames(1);
    EXPECT_TRUE(rolling());
    up(1, {900, 300 * kFy});
    frames(2);
    EXPECT_FALSE(rolling());

    down(2, {900, 100});
    frames(1);
    ASSERT_TRUE(rolling());
    down(3, {900, 301 * kFy}); // in the strip: the runner never hears of it...
    frames(1);
    up(3, {900, 301 * kFy}); // ...but the release does reach him, and ends the roll
    frames(2);
    EXPECT_FALSE(rolling());
    // The right part is one state and not a count of fingers: the release of touch 3 clears it
    // although touch 2 is still down.
    EXPECT_FALSE(runner().isRightHeld());
    // Touch 2 is lifted last so that no finger is left down when the test ends.
    up(2, {900, 100});
    frames(1);
}

TEST_F(InputTest, WhileInputIsBlockedNothingIsClaimedSoItsReleaseSendsNothingLater) {
    start();
    layer().EnableAutoRunBtn(false); // blocks input, as an autorun does
    ASSERT_TRUE(layer().isInputBlocked());
    // Touch 1 lands while input is blocked, and whether it is claimed is settled at that moment.
    // Unblocking below does not bring it back, even though the finger is still down.
    down(1, {900, 100});
    frames(1);
    EXPECT_FALSE(rolling());
    layer().EnableAutoRunBtn(true);
    // A second finger that is claimed, so there is a roll which a wrongly delivered release of
    // touch 1 would end.
    down(2, {900, 100});
    frames(1);
    ASSERT_TRUE(rolling());
    up(1, {900, 100}); // never claimed: not delivered
    frames(2);
    EXPECT_TRUE(rolling()) << "touch 2 still holds the right part";
    up(2, {900, 100});
    frames(2);
    EXPECT_FALSE(rolling());
}

TEST_F(InputTest, TheAutorunButtonTakesItsTapsWhileVisible) {
    start();
    eng::Sprite* button = layer().getAutorunButton();
    ASSERT_NE(button, nullptr);
    const eng::Rect box = button->getBoundingBox();
    const eng::Point on(box.getMidX(), box.getMidY());
    // Without this, "not rolling" below would prove nothing: only in the right part would a tap
    // that slipped past the button make him roll.
    ASSERT_GT(on.x, 240 * kFx) << "the button lies in the right part";
    down(1, on);
    up(1, on);
    frames(1);
    EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 2) << "one autorun used";
    EXPECT_FALSE(rolling()) << "the runner did not get the tap";
    EXPECT_TRUE(layer().isInputBlocked());

    // Hidden, the button takes nothing: the same spot is the right part of the screen.
    layer().EnableAutoRunBtn(true);
    // Hidden while input is free again. Were it still blocked, the tap would be dropped for that
    // reason and the roll expected below would not come.
    button->setVisible(false);
    down(2, on);
    frames(1);
    EXPECT_TRUE(rolling());
    // Still 2: the tap on the hidden button went to the runner and spent nothing.
    EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 2);
    up(2, on);
    frames(1);
}

// A is the autorun button's key: the same tap, so it spends an autorun and blocks input
// only while the button shows.
TEST_F(InputTest, TheAKeyTapsTheAutorunButton) {
    start();
    ASSERT_NE(layer().getAutorunButton(), nullptr);
    // The hidden case comes first, so the count is still the full 3 and input is free when the
    // visible case begins.
    layer().getAutorunButton()->setVisible(false);
    key(eng::KeyCode::KEY_A, true);
    key(eng::KeyCode::KEY_A, false);
    frames(1);
    EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 3) << "no button, no autorun";
    EXPECT_FALSE(layer().isInputBlocked());

    layer().getAutorunButton()->setVisible(true);
    key(eng::KeyCode::KEY_A, true);
    key(eng::KeyCode::KEY_A, false);
    frames(1);
    EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 2) << "one autorun used";
    EXPECT_TRUE(layer().isInputBlocked());
    EXPECT_FALSE(rolling()) << "the runner did not get the tap";
}

TEST_F(InputTest, BackKeyWalksBackThroughTheLevelsScreens) {
    // Each row names a screen and the one log line the back key should cause there. The name also
    // selects the steps that lead to that screen.
    struct Case {
        const char* name;
        const char* line; // the debug log line, or null
    } cases[] = {{"playing", "onPauseBtnClicked"},
                 {"paused", "onResumeBtnClicked"},
                 {"level failed", "onHomeBtnClicked"},
                 {"shop over the pause screen", "CallBackFromShopScene"},
                 {"lives prompt", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens a fresh scene for every row, but the store carries over: the lives prompt row
        // still runs with the AutoRunCount of 0 left by the shop row before it.
        start();
        // As a std::string, so that == compares the text; two char pointers would be compared by
        // address.
        const std::string name = c.name;
        if (name == "paused") layer().onPauseBtnClicked(nullptr);
        if (name == "level failed" || name == "lives prompt") {
            layer().onGameRestart();
            // Sixty frames are allowed for the fall to play out before the level has to count as
            // failed.
            frames(60);
            ASSERT_TRUE(layer().isLevelFailed());
        }
        if (name == "lives prompt") {
            // Must come before Continue, which opens the lives prompt when there is no life to pay
            // with.
            store->setIntegerForKey("Life", 0);
            layer().onContinueBtnClicked(nullptr);
            ASSERT_TRUE(layer().isLivesPromptOpen());
        }
        if (name == "shop over the pause screen") {
            store->setIntegerForKey("AutoRunCount", 0);
            layer().AutoRunClicked(true); // no autorun left: pause screen, then the shop
            ASSERT_TRUE(layer().isShopFromGame());
            ASSERT_NE(layer().getShopOverlay(), nullptr);
        }
        // Getting to the screen may itself click and log. Clearing the requests and starting the
        // capture only now leaves just what the back key causes.
        eng::AudioEngine::getInstance().clearRequests();
        eng::LogCapture log;
        back();
        frames(1);
        EXPECT_GE(effects("sfx-click.mp3"), 1) << "the key clicks first";
        // All four lines are checked in every row: the expected one must appear exactly once and
        // the others not at all. In the prompt row line is null, so all four must be absent;
        // c.line is tested first because a std::string cannot be built from null.
        for (const char* line : {"onPauseBtnClicked", "onResumeBtnClicked", "onHomeBtnClicked", "CallBackFromShopScene"})
            EXPECT_EQ(log.count(line), c.line && std::string(c.line) == line ? 1u : 0u) << line;
        if (name == "playing") {
            EXPECT_TRUE(layer().getIsPaused());
        }
        if (name == "paused") {
            EXPECT_FALSE(layer().getIsPaused());
        }
        if (name == "level failed") {
            // Leaving for the level selection replaces the running scene, and two more frames give
            // that change time to happen.
            frames(2);
            EXPECT_STREQ(eng::Director::getInstance()->getRunningScene()->kindName(), "LevelSceneOne");
        }
        if (name == "shop over the pause screen") {
            EXPECT_EQ(layer().getShopOverlay(), nullptr) << "the shop closed";
            EXPECT_FALSE(layer().isShopFromGame());
            EXPECT_TRUE(layer().getIsPaused()) << "the pause screen stays up";
            EXPECT_NE(layer().getPopupMenu(), nullptr);
        }
        // The prompt does not give way to the key: the click sounds, but nothing is logged and the
        // prompt stays open.
        if (name == "lives prompt") {
            EXPECT_TRUE(layer().isLivesPromptOpen());
        }
    }
}

TEST_F(InputTest, OtherKeysAreIgnored) {
    start();
    eng::LogCapture log;
    // The checks after the loop cover what a key could set off: a pause, a jump and a roll. One
    // run of frames after all the keys is enough, since none of them may do anything.
    for (eng::KeyCode k : {eng::KeyCode::KEY_Y, eng::KeyCode::KEY_N, eng::KeyCode::KEY_MENU}) {
        key(k, true);
        key(k, false);
    }
    frames(3);
    EXPECT_FALSE(layer().getIsPaused());
    EXPECT_TRUE(runner().isOnGround());
    EXPECT_FALSE(rolling());
    EXPECT_EQ(log.count("onPauseBtnClicked"), 0u);
}

// The desktop's play keys are touches of the two parts: Space and Up jump as a tap on the
// left, Down rolls while held as a finger on the right, P pauses and resumes as the back
// key does, but not on the level's end popups.
TEST_F(InputTest, PlayKeysAreTouchesOfTheTwoPartsAndPPausesAsTheBackKey) {
    start();
    for (eng::KeyCode jump : {eng::KeyCode::KEY_SPACE, eng::KeyCode::KEY_UP_ARROW}) {
        ASSERT_TRUE(runner().isOnGround());
        key(jump, true);
        // The jump key is still down during these frames, so the left part being free below shows
        // that the press alone makes a whole tap, release included.
        frames(2);
        EXPECT_FALSE(runner().isOnGround()) << "jumped";
        EXPECT_GT(runner().getPlayerBody()->GetLinearVelocity().y, 0.0f);
        EXPECT_FALSE(runner().isLeftHeld()) << "a tap: the left part is let go at once";
        key(jump, false);
        // He has to be back on the ground before the loop turns to the second key, which starts by
        // asserting just that.
        frames(90); // lands
    }
    ASSERT_TRUE(runner().isOnGround());
    key(eng::KeyCode::KEY_DOWN_ARROW, true);
    // Held for half a second, so a roll set off by a mere tap would not be enough; releasing the
    // key then has to end it.
    frames(30);
    EXPECT_TRUE(rolling()) << "rolls while Down is held";
    key(eng::KeyCode::KEY_DOWN_ARROW, false);
    frames(2);
    EXPECT_FALSE(rolling());

    // One capture spans the rest of the test, so the counts add up: one pause and one resume in
    // all.
    eng::LogCapture log;
    key(eng::KeyCode::KEY_P, true);
    key(eng::KeyCode::KEY_P, false);
    frames(1);
    EXPECT_TRUE(layer().getIsPaused());
    EXPECT_EQ(log.count("onPauseBtnClicked"), 1u);
    frames(30);
    key(eng::KeyCode::KEY_P, true);
    key(eng::KeyCode::KEY_P, false);
    frames(1);
    EXPECT_FALSE(layer().getIsPaused());
    EXPECT_EQ(log.count("onResumeBtnClicked"), 1u);

    // On the failed popup the back key would go home, so this is where P and the back key must
    // part ways.
    layer().onGameRestart();
    frames(60);
    ASSERT_TRUE(layer().isLevelFailed());
    key(eng::KeyCode::KEY_P, true);
    key(eng::KeyCode::KEY_P, false);
    frames(3);
    EXPECT_EQ(log.count("onHomeBtnClicked"), 0u) << "P is no back key on the failed popup";
    EXPECT_TRUE(layer().isLevelFailed());
}

TEST_F(InputTest, LevelOneShowsTheInstructionsFor7point5Seconds) {
    // The two themes differ in the arrow's tint and in the caption that names the limit. The last
    // row is a level other than the first, where no overlay may appear.
    struct Case {
        int theme, level;
        bool shown;
        eng::Color3B tint;
        const char* limit;
    } cases[] = {{kCity, 1, true, eng::Color3B::BLUE, "max2perlvl.png"},
                 {kJungle, 1, true, eng::Color3B::WHITE, "max10perSession.png"},
                 {kCity, 2, false, eng::Color3B::WHITE, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.theme) + "/" + std::to_string(c.level));
        store->setIntegerForKey("StoredLevel", c.level); // the jungle starts from it
        open(c.theme, c.level);
        frames(1); // the scene's first frame runs the overlay's actions too
        eng::Node* image = hudChild("Instruct.png");
        eng::Node* glow = hudChild("particle_green.png");
        eng::Node* arrow = hudChild("autorun_arrow.png");
        if (!c.shown) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(glow, nullptr);
            EXPECT_EQ(arrow, nullptr);
            // Nothing to time in this row, so it goes straight to the next.
            continue;
        }
        ASSERT_TRUE(image && glow && arrow);
        EXPECT_EQ(image->getPosition(), eng::Vec2(240 * kFx, 60 * kFy));
        EXPECT_EQ(glow->getPosition(), eng::Vec2(430 * kFx, 150 * kFy));
        EXPECT_FLOAT_EQ(glow->getScaleX(), 0.4f);
        EXPECT_EQ(arrow->getPosition(), eng::Vec2(410 * kFx, 200 * kFy));
        EXPECT_FLOAT_EQ(arrow->getScaleX(), 0.5f);
        EXPECT_EQ(arrow->getColor(), c.tint);
        // An ASSERT, because the children are reached by index below.
        ASSERT_EQ(arrow->getChildren().size(), 2u);
        const eng::Size size = arrow->getContentSize();
        EXPECT_EQ(arrow->getChildren()[0]->describeImage(), "makeshimrunauto.png");
        // Measured in the arrow's own unscaled size, with a negative x that puts the captions to
        // its left. For an arrow 50 wide that is -210, which its scale of 0.5 turns into 105
        // points on the layer.
        EXPECT_EQ(arrow->getChildren()[0]->getPosition(), eng::Vec2(-4.2f * size.width, size.height));
        EXPECT_EQ(arrow->getChildren()[1]->describeImage(), c.limit);
        EXPECT_EQ(arrow->getChildren()[1]->getPosition(), eng::Vec2(-4.2f * size.width, size.height / 3));
        for (const auto& child : arrow->getChildren()) {
            // The city's captions are a paler blue than the arrow (pure blue would leave
            // their words unreadable, see the rendered check in the scenarios).
            const eng::Color3B tint = child->getColor();
            if (c.tint == eng::Color3B::BLUE) {
                EXPECT_EQ(tint.b, 255);
                EXPECT_LT(tint.r, tint.b);
                EXPECT_GT(tint.r + tint.g, 0) << "lighter than pure blue";
            } else {
                EXPECT_EQ(tint, c.tint);
            }
        }

        frames(120); // 2 s: 60 degrees of glow; the image fading toward 100
        EXPECT_NEAR(glow->getRotation(), 60.0f, 1.0f);
        // The fade runs from 255 to 100 in 2.5 s. After 2 s a fifth of it is left, so 100 + 155 *
        // 0.2 = 131 is expected, give or take 3.
        EXPECT_NEAR(image->getOpacity(), 100 + 155 * (0.5f / 2.5f), 3);
        frames(180); // 5 s
        // A further fade has followed the first by now and brought the image from 100 down to 50.
        EXPECT_NEAR(image->getOpacity(), 50, 2);
        layer().EnableAutoRunBtn(false); // input blocked: the overlay's end lets it go
        frames(148); // 449 frames since the scene began
        EXPECT_NE(hudChild("Instruct.png"), nullptr) << "not yet 7.5 s";
        // The 450th frame, which is 7.5 s at 60 frames a second: 1 + 120 + 180 + 148 + 1. The
        // nodes are looked up by image again, as the pointers from above may no longer be valid.
        frames(1);
        EXPECT_EQ(hudChild("Instruct.png"), nullptr);
        EXPECT_EQ(hudChild("particle_green.png"), nullptr);
        EXPECT_EQ(hudChild("autorun_arrow.png"), nullptr);
        EXPECT_FALSE(layer().isInputBlocked());
    }
}

TEST_F(InputTest, ARestartBeforeTheOverlayEndsLeavesOnlyTheNewOne) {
    start();
    ASSERT_EQ(hudCount("Instruct.png"), 1);
    // Loads the level again while the first overlay is still running; its nodes have to go before
    // the new ones come, or each count below would be 2.
    layer().LoadLevel();
    frames(1);
    EXPECT_EQ(hudCount("Instruct.png"), 1);
    EXPECT_EQ(hudCount("particle_green.png"), 1);
    EXPECT_EQ(hudCount("autorun_arrow.png"), 1);
}

TEST_F(InputTest, FirstTouchShowsTheRunnerAndClearsALeftOverPopup) {
    start();
    layer().onGameRestart();
    frames(60);
    // A popup must really be open first, otherwise the null checks below would hold without
    // anything having been cleared.
    ASSERT_NE(layer().getPopupTitle(), nullptr);
    // No frame is run afterwards: title and top frame have to be gone when the call returns.
    layer().SetFirstTouch(true);
    EXPECT_EQ(layer().getPopupTitle(), nullptr);
    EXPECT_EQ(layer().getTopFrame(), nullptr);
    EXPECT_TRUE(layer().getFirstTouch());

    // Leaves the autorun message hidden and holding its first wording, ready for the next autorun.
    layer().MakeVisibleFalse();
    EXPECT_EQ(text(layer().getAutorunMessageLabel()), "He Will Run Himself");
    EXPECT_FALSE(layer().getAutorunMessageLabel()->isVisible());
}

} // namespace
