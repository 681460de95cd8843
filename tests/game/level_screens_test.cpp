// Checkpoints, lives, continue and restart, and the two level end screens, through a
// real game scene over the stage fixtures driven frame by frame.
#include <string>

#include "services/DesktopInterfaceManager.h"
#include "GameTestFixture.h"
#include "scene/Menu.h"

namespace {

using namespace gametest;

// The tests act on the layer directly or tap popup buttons, then compare the layer's state with
// the stored values. Much of the outcome lives in the store, so a test that changes a key does so
// before the step that reads it.
class LevelScreensTest : public GameTest {
protected:
    // These values are written after the base setup, so they are the ones the tests start from.
    // The interface manager is shared across tests, and its call list must be cleared or
    // interstitials from an earlier test would be counted.
    void SetUp() override {
        GameTest::SetUp();
        DesktopInterfaceManager::shared().clearCalls();
        store->setIntegerForKey("Life", 3);
        store->setIntegerForKey("AutoRunCount", 3);
        store->setIntegerForKey("level", 1);
        store->setBoolForKey("Giftchased", true);
    }

    // Counts since the last clearCalls(), so a test that has already caused some compares against
    // an earlier count.
    static int interstitials() {
        int n = 0;
        for (const auto& call : DesktopInterfaceManager::shared().calls())
            if (call.name == "showInterstitial") ++n;
        return n;
    }
    // The runner fails: 0.5 s later the failed popup, then its entrance.
    void fail() {
        // At 60 frames a second 0.5 s is 30 frames, and one more makes sure the delay has run out.
        // The further 20 let the entrance play before a test taps a button.
        layer().onGameRestart();
        frames(31);
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(layer().isLevelFailed());
        frames(20);
    }
    // Null when no popup is open. Fetch it again after a tap, since continue and replay close the
    // popup.
    eng::Menu* popup() const { return layer().getPopupMenu(); }
};

TEST_F(LevelScreensTest, ContinuePaysOneLifeAndStartsAtTheLastFlagWithoutALifeThePromptOpens) {
    open(kCity);
    frames(5);
    // kFx and kFy scale grid units to screen units. The attempt start is read back in grid units,
    // so the checks below expect plain 300 and 96.
    layer().setPlayerWithFlagPos(eng::Point(300 * kFx, 96 * kFy)); // a flag at (300, 96) grid
    fail();
    ASSERT_TRUE(mifPopupExists);
    EXPECT_EQ(text(layer().getFailedLifeLabel()), "3");
    for (const char* image : {"layout_final_empty.png", "glow.png", "replay_normal.png", "1home_normal.png",
                              "continue_normal.png", "1buy_normal.png", "heart.png"})
        EXPECT_TRUE(item(popup(), image)) << image;

    // The popup opened showing 3 lives, and the store is changed behind it. Ending at 0 shows that
    // continue takes the life from the stored value at the tap, not from the label.
    store->setIntegerForKey("Life", 1);
    tap(item(popup(), "continue_normal.png"));
    EXPECT_EQ(store->getIntegerForKey("Life"), 0);
    EXPECT_FALSE(layer().isLevelFailed());
    EXPECT_FALSE(layer().getIsPaused());
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(layer().getTopFrame(), nullptr);
    EXPECT_EQ(layer().getAttemptStart().x, 300.0f);
    EXPECT_EQ(layer().getAttemptStart().y, 96.0f);
    EXPECT_EQ(layer().getLifeLabel()->getString(), "0");
    EXPECT_TRUE(layer().getLifeLabel()->isVisible());

    // Again with no life left: the prompt, and nothing else changes.
    fail();
    // With 0 lives the count does not go negative and the level stays failed. The popup remains
    // open but disabled under the prompt, so a single menu takes taps.
    tap(item(popup(), "continue_normal.png"));
    EXPECT_EQ(store->getIntegerForKey("Life"), 0);
    EXPECT_TRUE(layer().isLivesPromptOpen());
    ASSERT_TRUE(layer().getLivesPromptMenu());
    EXPECT_EQ(layer().getLivesPromptMenu()->getLocalZOrder(), 50);
    EXPECT_FALSE(popup()->isEnabled());
    EXPECT_TRUE(layer().isLevelFailed());
    // The disabled popup takes no tap: home stays put.
    tap(item(popup(), "1home_normal.png"));
    frames(1);
    EXPECT_STREQ(eng::Director::getInstance()->getRunningScene()->kindName(), "GameScene");
    // Cancel closes the prompt and gives the popup back.
    tap(item(layer().getLivesPromptMenu(), "cancel_active.png"));
    EXPECT_EQ(layer().getLivesPromptMenu(), nullptr);
    EXPECT_FALSE(layer().isLivesPromptOpen());
    EXPECT_TRUE(popup()->isEnabled());
}

// Replay takes a life when there is one, 2 to 1, and at 0 leaves the count at 0 and restarts all
// the same.
TEST_F(LevelScreensTest, RestartCostsALifeButIsGrantedWithNoneAndStartsAtTheLevelStart) {
    struct Case {
        int life, after;
    } cases[] = {{2, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        store->setIntegerForKey("Life", c.life);
        store->setIntegerForKey("Star", 5);
        store->setBoolForKey("EnteredLevelFirstTime", false);
        open(kCity);
        frames(5);
        // This is the baseline for the restart: Star climbs to 9 during the attempt and must
        // return to 5.
        ASSERT_EQ(store->getIntegerForKey("StartStars"), 5);
        store->setIntegerForKey("Star", 9); // picked up 4 stars
        layer().setFlagCollected(1);
        // A flag position and a taken pickup give the restart something to discard. Continue would
        // start from (300, 96); replay must go back to (80, 400) with the list of pickups empty.
        layer().setPlayerWithFlagPos(eng::Point(300 * kFx, 96 * kFy));
        layer().AddCollectedPostoArray(eng::Point(200, 100));
        fail();
        tap(item(popup(), "replay_normal.png"));
        EXPECT_EQ(store->getIntegerForKey("Life"), c.after);
        EXPECT_FALSE(layer().getIsPaused());
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(layer().getAttemptStart().x, 80.0f);
        EXPECT_EQ(layer().getAttemptStart().y, 400.0f);
        EXPECT_EQ(layer().getFlagsCollected(), 0);
        EXPECT_TRUE(layer().getCollectedPositions().empty());
        EXPECT_EQ(store->getIntegerForKey("Star"), 5);
        EXPECT_EQ(store->getIntegerForKey("PrevStars"), 5);
        EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 1);
        // The scene is released before the director is purged, and the next case opens its own.
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(LevelScreensTest, PickupsTakenStayTakenAcrossAContinue) {
    open(kCity);
    frames(5);
    layer().AddCollectedPostoArray(eng::Point(200, 100));
    EXPECT_TRUE(layer().CheckPosisInArray(eng::Point(200, 100)));
    // Positions are matched by coordinates without a tolerance as wide as half a unit: y 100.5
    // does not match the stored 100. A pickup must be looked up with the position it was stored
    // under.
    EXPECT_FALSE(layer().CheckPosisInArray(eng::Point(200, 100.5f)));
    fail();
    tap(item(popup(), "continue_normal.png"));
    EXPECT_TRUE(layer().CheckPosisInArray(eng::Point(200, 100)));
}

TEST_F(LevelScreensTest, AFlagTouchingOnConsecutiveFramesCountsOnce) {
    open(kCity);
    frames(20); // past the lock of the attempt's first frames
    // The first touch counts and starts a lock, and the touches on the next two frames fall inside
    // it. After 12 more frames the lock has ended and the count goes to 2.
    for (int i = 0; i < 3; ++i) {
        layer().setFlagCollected(1);
        frames(1);
    }
    EXPECT_EQ(layer().getFlagsCollected(), 1);
    frames(12);
    layer().setFlagCollected(1); // a later flag counts again
    EXPECT_EQ(layer().getFlagsCollected(), 2);
}

TEST_F(LevelScreensTest, TheHundredthStarOfALevelAddsToTheLifeStatus) {
    open(kCity);
    frames(2);
    const int lifeStatus = layer().getLifeStatus();
    // setStarStatus adds its argument, despite the name: 99 calls with 1 leave 99. The next call
    // reaches 100, which resets the count to 0 and raises the life status by one.
    for (int i = 0; i < 99; ++i) layer().setStarStatus(1);
    EXPECT_EQ(layer().getLifeStatus(), lifeStatus);
    EXPECT_EQ(layer().getStarStatus(), 99);
    layer().setStarStatus(1);
    EXPECT_EQ(layer().getLifeStatus(), lifeStatus + 1);
    EXPECT_EQ(layer().getStarStatus(), 0);
    EXPECT_EQ(store->getIntegerForKey("Life"), 3); // the stored lives are not touched
}

// Completing level 3 sets CurrentLevel to 4. The stored "level" only moves forward: 3 becomes 4,
// while 7 stays 7. The flag record likewise keeps the greater of the stored and the new count.
TEST_F(LevelScreensTest, LevelCompleteRecordsTheBestFlagsAndUnlocksTheNextLevel) {
    struct Case {
        int level, storedFlags, flags, wantFlags;
        int unlocked, wantUnlocked;
    } cases[] = {
        {3, 3, 2, 3, 3, 4}, // fewer flags: the record stays
        {3, 3, 3, 3, 3, 4}, // as many: written again
        {3, 3, 4, 4, 3, 4}, // more: the new best
        {3, 0, 1, 1, 7, 7}, // "level" already ahead of "CurrentLevel": unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        store->setIntegerForKey("FlagsinEachLevel3", c.storedFlags);
        store->setIntegerForKey("level", c.unlocked);
        DesktopInterfaceManager::shared().clearCalls();
        // This counter is global and outlives a scene, so it is reset to give each case the same
        // start.
        m_iShowAd = 0;
        open(kCity, c.level);
        // Enough frames to pass the lock at the start of an attempt, during which a flag would not
        // count.
        frames(20);
        layer().setFlagCollected(c.flags);
        layer().LevelComplete();
        EXPECT_EQ(interstitials(), 1); // at once
        EXPECT_EQ(store->getIntegerForKey("FlagsinEachLevel3"), c.wantFlags);
        EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 4);
        EXPECT_EQ(store->getIntegerForKey("level"), c.wantUnlocked);
        // The store is already updated at this point while the popup is still to come. It follows
        // after 0.7 s, which is 42 frames, and the 43rd makes sure of it.
        EXPECT_EQ(popup(), nullptr);
        frames(43); // 0.7 s
        ASSERT_TRUE(popup());
        EXPECT_TRUE(item(popup(), "1next_normal.png")->isVisible());
        const std::string title = text(layer().getPopupTitle());
        // Three titles are possible on an ordinary level, and the test does not depend on which
        // one appears.
        EXPECT_TRUE(title == "Keep Going..." || title == "Good Work..." || title == "Nice job...") << title;
        EXPECT_EQ(layer().getPopupPicture()->describeImage(), "levelcomplete.png");
        scene.reset();
        eng::Director::purge();
    }
}

// CurrentLevel still advances to 25 although no such level is offered. The next button exists but
// is both hidden and disabled, and the other two are shifted 40 grid units right, to 184 and 280.
TEST_F(LevelScreensTest, TheLastLevelShowsComingSoonWithoutANextButton) {
    open(kCity, 24);
    frames(5);
    layer().LevelComplete();
    frames(43);
    ASSERT_TRUE(popup());
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 25);
    EXPECT_EQ(text(layer().getPopupTitle()), "More Levels Coming Soon...");
    EXPECT_EQ(layer().getPopupPicture()->describeImage(), "GameComplete.png");
    auto* next = item(popup(), "1next_normal.png");
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_NEAR(item(popup(), "1home_normal.png")->getPositionX(), (144 + 40) * kFx, 1e-3);
    EXPECT_NEAR(item(popup(), "replay_normal.png")->getPositionX(), (240 + 40) * kFx, 1e-3);
}

TEST_F(LevelScreensTest, NextLevelOpensTheAdvancedLevelInANewScene) {
    open(kCity, 2);
    frames(5);
    layer().LevelComplete();
    frames(50);
    tap(item(popup(), "1next_normal.png"));
    // The fade takes 30 frames, and the extra 10 leave time for the new scene to become the
    // running one. It must be a different object from the scene the fixture opened.
    frames(40); // through the 0.5 s fade
    auto* running = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_TRUE(running);
    EXPECT_NE(running, scene.get());
    EXPECT_EQ(running->getGameLayer()->getCurrentLevel(), 3);
    EXPECT_EQ(store->getIntegerForKey("TotalScore"), 0);
}

// The first failure takes the counter from 0 to 1 and shows nothing. The second takes it past 1,
// which shows the interstitial and sets the counter back to 0.
TEST_F(LevelScreensTest, FailuresShowAnInterstitialOnlyWhenTheCounterPassesOne) {
    open(kCity);
    frames(5);
    fail();
    EXPECT_EQ(interstitials(), 0);
    EXPECT_EQ(m_iShowAd, 1);
    tap(item(popup(), "replay_normal.png"));
    frames(5);
    fail();
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(m_iShowAd, 0);
    // A pause press counts too: pause, resume, fail.
    tap(item(popup(), "replay_normal.png"));
    frames(5);
    layer().onPauseBtnClicked(nullptr);
    layer().onResumeBtnClicked(nullptr);
    // Taken after the pause, so an interstitial from the pause itself does not affect the result.
    // The pause has already raised the counter to 1, and one failure is then enough.
    const int before = interstitials(); // the pause's own request goes through the 30 s pacing
    fail();
    EXPECT_EQ(interstitials(), before + 1);
    EXPECT_EQ(m_iShowAd, 0);
}

TEST_F(LevelScreensTest, JungleRunRecordsTheBestScoreAndTheGiftOnce) {
    // A low stored best, so a run past 2000 points is sure to beat it.
    store->setFloatForKey("HighScore", 100.0f);
    open(kJungle);
    frames(2);
    layer().SetFirstTouch(true);
    // The score starts growing after the first touch, and ten frames more than 2000 leave a margin
    // for the threshold checked below.
    frames(2010); // one point a frame
    ASSERT_GE(layer().getScoreValue(), 2000.0f);
    layer().setPlayerWithFlagPos(eng::Point(200 * kFx, 96 * kFy)); // resumes at this score
    // Read before the failure. The stored best must equal it, so the frames spent waiting for the
    // popup add no points.
    const float score = layer().getScoreValue();
    fail();
    EXPECT_FLOAT_EQ(store->getFloatForKey("HighScore"), score);
    // The run passed 2000 with Giftchased true from the setup, so a gift is granted and Giftchased
    // turns false.
    EXPECT_TRUE(store->getBoolForKey("Gift"));
    EXPECT_FALSE(store->getBoolForKey("Giftchased"));
    for (const char* image : {"youtripped_layout.png", "147_Fromstart_normal.1.png", "Continue_147.png"})
        EXPECT_TRUE(item(popup(), image)) << image;
    EXPECT_FALSE(layer().getPopupPicture()->isVisible());
    EXPECT_FALSE(layer().getScoreDigits()->isVisible());
    // The badge slides in: this run set the best score.
    frames(10);
    ASSERT_TRUE(layer().getHighScoreBadge());
    EXPECT_TRUE(layer().getHighScoreBadge()->isVisible());
    EXPECT_NEAR(layer().getHighScoreBadge()->getPositionX(), 100 * kFx, 1e-3);

    store->setBoolForKey("Gift", false); // the gift was handed out
    tap(item(popup(), "Continue_147.png"));
    frames(5);
    EXPECT_TRUE(layer().getScoreDigits()->isVisible());
    // The continued run keeps its score, so the second failure also happens above 2000. Giftchased
    // is still false by then, and no second gift may be granted.
    EXPECT_GE(layer().getScoreValue(), 2000.0f);
    fail();
    EXPECT_FALSE(store->getBoolForKey("Gift"));
    EXPECT_FALSE(store->getBoolForKey("Giftchased"));
}

} // namespace
