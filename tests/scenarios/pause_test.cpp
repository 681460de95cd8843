// The pause screen of a level, its buttons, buying an autorun there and the shop opened
// from the level: a real game scene over the stage fixtures, driven frame by frame with
// taps delivered through the director as the launcher delivers them.
#include <string>

#include "../game/GameTestFixture.h"
#include "app/GameApp.h"
#include "services/DesktopInterfaceManager.h"
#include "menus/LevelSceneOne.h"
#include "menus/MenuScene.h"
#include "terrain/Rectangle.h"
#include "terrain/RectangleManager.h"
#include "menus/Shop.h"
#include "scene/Menu.h"

namespace {

using namespace gametest;

// Each test opens a level with open(), drives it by frames, taps and direct handler calls, and
// then reads the outcome from three places: the stored settings, the layer's getters and the
// children of the HUD layer. The settings seeded here are the starting point, and a test that
// needs other numbers writes them before it opens its level. The pause screen and the shop overlay
// both hang under the HUD layer, so the helpers look there to tell a part that was removed from
// one that is merely hidden.
class PauseTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        DesktopInterfaceManager::shared().clearCalls();
        // These stocks are what later checks count from: the pause screen's label must read 3
        // autoruns, one use must leave 2, and a life bought in the shop must make 4.
        store->setIntegerForKey("Life", 3);
        store->setIntegerForKey("AutoRunCount", 3);
        store->setIntegerForKey("NewStarCount", 0);
    }

    // Only a direct child of the HUD layer counts, and a null node gives false instead of being
    // dereferenced.
    bool inHud(eng::Node* node) const { return node && node->getParent() == scene->getHudLayer(); }
    // Counts direct children only, hidden ones included, so 0 means the part has left the HUD and
    // 1 means it was not stacked. An image nested inside a menu is not found this way.
    int hudChildrenShowing(const std::string& image) const {
        int n = 0;
        for (const auto& child : scene->getHudLayer()->getChildren())
            if (child->describeImage() == image) ++n;
        return n;
    }
    // Opens the level and pauses it with the HUD's pause button; the entrance has run.
    void openPaused(int theme = kCity) {
        open(theme);
        frames(5);
        tap(layer().getPauseButton());
        // At 60 frames a second this is 0.5 s, longer than the 0.3 s entrance, so callers tap
        // buttons that have reached their final size and place.
        frames(30);
    }
    // Null once the level has resumed, so it serves both to reach the buttons and to tell whether
    // the pause screen is up.
    eng::Menu* pauseMenu() const { return layer().getPopupMenu(); }
};

TEST_F(PauseTest, PauseHidesTheLevelControlsAndResumeRestoresThemAndRemovesEveryPopupPart) {
    open(kCity);
    frames(5);
    ASSERT_TRUE(runner().getPlayerSprite());
    // The button has to be visible before the pause, otherwise finding it hidden afterwards would
    // prove nothing.
    ASSERT_TRUE(layer().getAutorunButton()->isVisible());

    tap(layer().getPauseButton());
    EXPECT_TRUE(layer().getIsPaused());
    EXPECT_FALSE(layer().getPauseButton()->isVisible());
    EXPECT_FALSE(layer().getAutorunButton()->isVisible());
    EXPECT_FALSE(runner().getPlayerSprite()->isVisible());
    ASSERT_TRUE(pauseMenu());
    EXPECT_EQ(pauseMenu()->getLocalZOrder(), 5);
    EXPECT_LT(pauseMenu()->getScaleX(), 0.1f); // grows in from nothing
    // The flag follows the end of the entrance, not the pause itself: here the level is already
    // paused and its menu exists, yet the flag is still false.
    EXPECT_FALSE(mifPopupExists);

    frames(30); // 0.2 s slide and grow, 0.1 s pause
    EXPECT_TRUE(mifPopupExists);
    EXPECT_NEAR(pauseMenu()->getScaleX(), 0.8f, 1e-4);
    EXPECT_NEAR(pauseMenu()->getPositionY(), -10.0f, 1e-3);
    // The two frames rest at layout heights scaled by kFy, while the menu's own offset of -10
    // above is not scaled.
    EXPECT_NEAR(layer().getTopFrame()->getPositionY(), 260 * kFy, 1e-3);
    EXPECT_NEAR(layer().getBottomFrame()->getPositionY(), 63 * kFy, 1e-3);
    EXPECT_EQ(text(layer().getPauseAutorunCountLabel()), "3");
    for (const char* image : {"layout1.png", "add_normal.png", "levelselect_normal.png", "replay_normal.png",
                              "play_normal.png", "star.png", "paused_tips.png"})
        EXPECT_TRUE(item(pauseMenu(), image)) << image;
    // While paused the world stands still.
    const b2Vec2 atPause = runner().getPlayerBody()->GetPosition();
    frames(10);
    // Exact equality is intended: a world that is not stepped leaves the position untouched to the
    // last bit, so no tolerance is needed.
    EXPECT_EQ(runner().getPlayerBody()->GetPosition().x, atPause.x);
    EXPECT_EQ(runner().getPlayerBody()->GetPosition().y, atPause.y);

    tap(item(pauseMenu(), "play_normal.png"));
    EXPECT_FALSE(layer().getIsPaused());
    EXPECT_FALSE(mifPopupExists);
    // The layer's pointers and the HUD's children are checked separately, because clearing a
    // pointer does not take its node off the screen, and removing a node does not clear a pointer
    // to it.
    EXPECT_EQ(layer().getPopupMenu(), nullptr);
    EXPECT_EQ(layer().getPopupTitle(), nullptr);
    EXPECT_EQ(layer().getTopFrame(), nullptr);
    for (const char* image : {"topframe.png", "bottomframe.png", "paused1.png"})
        EXPECT_EQ(hudChildrenShowing(image), 0) << image;
    EXPECT_TRUE(layer().getPauseButton()->isVisible());
    EXPECT_TRUE(layer().getAutorunButton()->isVisible());
    EXPECT_TRUE(runner().getPlayerSprite()->isVisible());
    frames(10);
    const b2Vec2 later = runner().getPlayerBody()->GetPosition();
    EXPECT_TRUE(later.x != atPause.x || later.y != atPause.y); // the world steps again
}

TEST_F(PauseTest, PlatformsHideUnderThePauseScreenAndTheNearOnesComeBackOnResume) {
    open(kCity);
    frames(5);
    const auto& platforms = layer().GetRectangleManager()->getRectangles();
    ASSERT_FALSE(platforms.empty());
    // A platform counts as shown only when its body is enabled and its first tile is visible. The
    // empty test must come before front(), which is undefined on an empty list.
    auto shown = [](const Rectangle& r) {
        const auto& tiles = r.getRectangularSprArray();
        return r.getRectBody() && r.getRectBody()->IsEnabled() && !tiles.empty() && tiles.front()->isVisible();
    };
    ASSERT_TRUE(shown(*platforms.front())) << "the first platform stands under the start";

    tap(layer().getPauseButton());
    for (const auto& r : platforms) EXPECT_FALSE(shown(*r));

    frames(30);
    tap(item(pauseMenu(), "play_normal.png"));
    frames(1);
    // Only the first platform is checked because it stands near the runner; those farther off need
    // not be back yet.
    EXPECT_TRUE(shown(*platforms.front())) << "back with the manager's first update after the resume";
}

TEST_F(PauseTest, PressingPauseTwiceShowsOneScreenButCountsTwiceTowardTheAdPacing) {
    open(kCity);
    frames(5);
    ASSERT_EQ(m_iShowAd, 0);
    // The handler is called directly because the first pause hides the button, so a second tap
    // could not reach it. The second call comes one frame later, while the first screen is still
    // sliding in.
    layer().onPauseBtnClicked(nullptr);
    frames(1);
    layer().onPauseBtnClicked(nullptr);
    frames(30);
    EXPECT_EQ(m_iShowAd, 2);
    EXPECT_EQ(hudChildrenShowing("topframe.png"), 1);
    int menusWithPlay = 0;
    for (const auto& child : scene->getHudLayer()->getChildren())
        if (item(child.get(), "play_normal.png")) ++menusWithPlay;
    EXPECT_EQ(menusWithPlay, 1);
}

// Losing the window's focus or being minimised pauses a running level once, at its next
// frame; coming back resumes nothing.
TEST_F(PauseTest, LosingTheFocusOrBeingMinimisedOpensThePauseScreenOnceAndComingBackKeepsIt) {
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "focus lost");
        open(kCity);
        frames(5);
        GameApp app;
        if (minimised) {
            app.applicationDidEnterBackground();
            frames(10); // the frame loop stands still meanwhile
            // The request made on going to the background stays pending: ten frames pass without a
            // pause, and the first frame after the return opens the screen.
            EXPECT_FALSE(layer().getIsPaused());
            app.applicationWillEnterForeground();
        } else {
            app.applicationDidLoseFocus();
        }
        frames(1);
        EXPECT_TRUE(layer().getIsPaused());
        ASSERT_TRUE(pauseMenu());
        eng::Menu* screen = pauseMenu();
        frames(30);
        app.applicationDidLoseFocus(); // again, with the pause screen up
        frames(30);
        EXPECT_TRUE(layer().getIsPaused()) << "nothing resumes by itself";
        // Comparing the pointer with the one saved earlier shows that the same menu is still up,
        // not a rebuilt one.
        EXPECT_EQ(pauseMenu(), screen) << "and no second screen";
    }
}

TEST_F(PauseTest, LevelSelectionButtonLeavesForTheThemesMenuAndWritesItsKey) {
    struct Case {
        int theme;
        const char* scene;
    } cases[] = {{kCity, "LevelSceneOne"}, {kJungle, "MenuScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Both values start non-zero so that a reset can be seen. Leaving the city level zeroes
        // TotalScore and keeps StageWidth; leaving the jungle level does the opposite.
        store->setIntegerForKey("TotalScore", 77);
        store->setFloatForKey("StageWidth", 12.5f);
        openPaused(c.theme);
        tap(item(pauseMenu(), "levelselect_normal.png"));
        frames(2);
        EXPECT_STREQ(eng::Director::getInstance()->getRunningScene()->kindName(), c.scene);
        if (c.theme == kCity) {
            EXPECT_EQ(store->getIntegerForKey("TotalScore"), 0);
            EXPECT_FLOAT_EQ(store->getFloatForKey("StageWidth"), 12.5f);
        } else {
            EXPECT_FLOAT_EQ(store->getFloatForKey("StageWidth"), 0.0f);
            EXPECT_EQ(store->getIntegerForKey("TotalScore"), 77);
        }
        // The fixture's own reference is dropped before the purge so that it does not hold on to
        // the old level while the next case starts with a fresh director.
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(PauseTest, BuyingAnAutorunNeedsMoreThan100StarsElseTheShopOpens) {
    struct Case {
        int stars;
        bool bought;
    } cases[] = {{100, false}, {101, true}, {250, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        store->setIntegerForKey("NewStarCount", c.stars);
        // Written again for each case, since the purchase at 101 stars leaves 4 in the store and
        // the next case expects to go from 3 to 4.
        store->setIntegerForKey("AutoRunCount", 3);
        openPaused();
        tap(item(pauseMenu(), "add_normal.png"));
        if (c.bought) {
            EXPECT_EQ(store->getIntegerForKey("NewStarCount"), c.stars - 100);
            EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 4);
            EXPECT_EQ(text(layer().getPauseAutorunCountLabel()), "4");
            // A purchase on the pause screen updates its own label and the level's label at once,
            // unlike one made in the shop, which reaches the level's labels when the shop closes.
            EXPECT_EQ(text(layer().getAutorunCountLabel()), "4");
            EXPECT_EQ(layer().getStarLabel()->getString(), std::to_string(c.stars - 100));
            EXPECT_EQ(layer().getShopOverlay(), nullptr);
        } else {
            EXPECT_EQ(store->getIntegerForKey("NewStarCount"), c.stars);
            EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 3);
            ASSERT_TRUE(layer().getShopOverlay());
            EXPECT_TRUE(inHud(layer().getShopOverlay()));
            // Above the pause menu's order of 5, so the shop is drawn over the screen it was
            // opened from.
            EXPECT_EQ(layer().getShopOverlay()->getLocalZOrder(), 52);
            EXPECT_EQ(layer().getShopOverlay()->getGameLayer(), &layer());
            EXPECT_TRUE(layer().isShopFromGame());
            // A second tap on "+" does not stack another shop.
            layer().AddAutoRunCount(nullptr);
            int shops = 0;
            for (const auto& child : scene->getHudLayer()->getChildren())
                if (dynamic_cast<Shop*>(child.get())) ++shops;
            EXPECT_EQ(shops, 1);
        }
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(PauseTest, ShopOpenedFromTheLevelClosesBackToItAndTheLevelShowsTheNewCounts) {
    // With no autorun left the autorun request pauses and opens the shop on top.
    store->setIntegerForKey("AutoRunCount", 0);
    // Enough for one life and one autorun at 200 stars each in the shop, leaving 50. The pause
    // screen sells an autorun for 100.
    store->setIntegerForKey("NewStarCount", 450);
    open(kCity);
    frames(5);
    layer().AutoRunClicked(true);
    frames(30);
    Shop* shop = layer().getShopOverlay();
    ASSERT_TRUE(shop);
    ASSERT_TRUE(pauseMenu());
    EXPECT_TRUE(layer().isShopFromGame());

    const auto& items = shop->getItems();
    // Finds a shop item by its layout position, scaled as the shop places it; the 0.01 tolerance
    // absorbs float rounding. Gives null when nothing stands there.
    auto at = [&items](float x, float y) -> eng::MenuItem* {
        for (const auto& i : items)
            if (std::abs(i->getPositionX() - x * kFx) < 0.01f && std::abs(i->getPositionY() - y * kFy) < 0.01f)
                return i.get();
        return nullptr;
    };
    tap(at(397, 211)); // one life: 450 -> 250 stars
    tap(at(398, 160)); // one autorun: 250 -> 50 stars
    ASSERT_EQ(store->getIntegerForKey("Life"), 4);
    ASSERT_EQ(store->getIntegerForKey("AutoRunCount"), 1);
    // The level's labels still show the old counts until the shop hands back.
    EXPECT_EQ(layer().getLifeLabel()->getString(), "3");

    tap(at(40, 280)); // the shop's back button
    frames(1);
    EXPECT_EQ(layer().getShopOverlay(), nullptr);
    for (const auto& child : scene->getHudLayer()->getChildren()) EXPECT_EQ(dynamic_cast<Shop*>(child.get()), nullptr);
    EXPECT_FALSE(layer().isShopFromGame());
    EXPECT_EQ(layer().getLifeLabel()->getString(), "4");
    EXPECT_EQ(layer().getStarLabel()->getString(), "50");
    EXPECT_EQ(text(layer().getAutorunCountLabel()), "1");
    EXPECT_TRUE(pauseMenu()); // the pause screen stays up under where the shop was
    // Closing the shop does not resume the level; the player still has to leave the pause screen.
    EXPECT_TRUE(layer().getIsPaused());

    // Opened again, the shop's back key closes it the same way.
    layer().AddAutoRunCount(nullptr);
    ASSERT_TRUE(layer().getShopOverlay());
    auto* d = eng::Director::getInstance();
    d->queueInput({eng::InputEvent::Type::KeyDown, 0, {}, eng::KeyCode::KEY_BACK});
    d->queueInput({eng::InputEvent::Type::KeyUp, 0, {}, eng::KeyCode::KEY_BACK});
    frames(2);
    EXPECT_EQ(layer().getShopOverlay(), nullptr);
    EXPECT_TRUE(pauseMenu());
}

TEST_F(PauseTest, AutorunTapsBeyondTheLevelsLimitAreRefusedAndHideTheButton) {
    struct Case {
        int theme, limit;
    } cases[] = {{kCity, 2}, {kJungle, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        // Ten is more than either limit, so the refusal can only come from the limit and not from
        // an empty stock. The city level ends at 8 and the jungle level at 5.
        store->setIntegerForKey("AutoRunCount", 10);
        open(c.theme);
        frames(5);
        for (int i = 0; i < c.limit; ++i) {
            layer().AutoRunClicked(true);
            // Each autorun is ended before the next request, because a running one blocks input
            // and hides the button.
            layer().EnableAutoRunBtn(true); // the autorun ended
        }
        EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 10 - c.limit);
        // The last permitted use leaves the button in place; it is the refused request after it
        // that hides it.
        EXPECT_TRUE(layer().getAutorunButton()->isVisible());
        layer().AutoRunClicked(true);
        EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 10 - c.limit);
        EXPECT_FALSE(layer().getAutorunButton()->isVisible());
        EXPECT_EQ(text(layer().getAutorunMessageLabel()), "Maximum Usage Reached");
        EXPECT_TRUE(layer().getAutorunMessageLabel()->isVisible());
        // 125 frames are about 2.08 s, just past the message's 2 s. Its text then returns to the
        // usual wording, ready for the next autorun.
        frames(125); // 2 s later the message goes
        EXPECT_FALSE(layer().getAutorunMessageLabel()->isVisible());
        EXPECT_EQ(text(layer().getAutorunMessageLabel()), "He Will Run Himself");
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(PauseTest, AnAutorunBlocksInputUntilItEnds) {
    open(kCity);
    frames(5);
    // True stands for the player's own request, which takes one from the stock, here 3 to 2, and
    // counts toward the level's limit.
    layer().AutoRunClicked(true);
    EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 2);
    EXPECT_EQ(text(layer().getAutorunCountLabel()), "2");
    EXPECT_TRUE(layer().isInputBlocked());
    EXPECT_FALSE(layer().getAutorunButton()->isVisible());
    EXPECT_TRUE(layer().getAutorunMessageLabel()->isVisible());
    layer().EnableAutoRunBtn(true);
    EXPECT_FALSE(layer().isInputBlocked());
    EXPECT_TRUE(layer().getAutorunButton()->isVisible());
    EXPECT_EQ(text(layer().getAutorunMessageLabel()), "U can take Control");
    // A pickup's autorun does not count toward the limit.
    layer().AutoRunClicked(false);
    EXPECT_EQ(layer().getAutorunsThisLevel(), 1);
}

} // namespace
