// The heads-up display of both themes: every item's font, size, place, anchor, scale,
// tag, colour and visibility, the counters' setters and the high-score marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "GameTestFixture.h"
#include "game/HudLayer.h"
#include "scenery/Background.h"

namespace {

using gametest::GameTest;
using gametest::kFx;
using gametest::kFy;

// Converts design coordinates to points, each axis with its own factor: (80, 230) becomes (80 *
// kFx, 230 * kFy). Since 480 * kFx is the full screen width of 1024 points, x 240 is the middle of
// the screen.
eng::Vec2 grid(float x, float y) { return {x * kFx, y * kFy}; }

// The item hands its label back as a more general node, and the cast opens up the text, font and
// colour accessors. It yields null when the item wraps some other kind of node, and callers use
// the result directly, so pass only items known to hold an eng::Label.
eng::Label* labelOf(eng::MenuItemLabel* item) { return dynamic_cast<eng::Label*>(item->getLabel()); }

// Seeds the store with a different number for each count, so a label wired to the wrong key shows
// a number that gives the mistake away: 4 lives, 345 stars in the wallet, 3 autoruns, level 7. The
// seeds must be in place before open(), because the labels are filled while the level loads.
class HudTest : public GameTest {
protected:
    void SetUp() override {
        // The base set-up goes first, so that the values written below come after it and have the
        // last word.
        GameTest::SetUp();
        // A level of one long flat ground line and nothing else: no star, rope or obstacle is
        // there to change a count during the few frames a test runs.
        writeLevel(7, R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="3000" PosY2="50"/>)");
        store->setIntegerForKey("Life", 4);
        // "Star" and "NewStarCount" differ on purpose. The star label is expected to read 345, so
        // a 12 on it would mean that the wrong key is shown.
        store->setIntegerForKey("Star", 12);
        store->setIntegerForKey("NewStarCount", 345);
        store->setIntegerForKey("AutoRunCount", 3);
        store->setIntegerForKey("StoredLevel", 7);
    }
};

// Runs the same checks on both themes, because nearly all of the layout is shared. The differences
// are spelled out through the jungle flag: visibility of the level row, the pause button's scale,
// and the score items.
TEST_F(HudTest, ItemsOfBothThemes) {
    for (int theme : {kCity, kJungle}) {
        // Adds the theme's number to every failure message of this pass; without it a failing line
        // would not tell which theme broke.
        SCOPED_TRACE(theme);
        const bool jungle = theme == kJungle;
        open(theme, 7);
        frames(1);
        GameLayer& l = layer();
        HudLayer* hud = scene->getHudLayer();

        auto* number = l.getLevelNumberLabel();
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(labelOf(number)->getString(), "7") << "the level read";
        EXPECT_EQ(labelOf(number)->getFontName(), "Stencil Cargo Army.ttf");
        EXPECT_EQ(labelOf(number)->getFontSize(), 40);
        // One digit stands centred on (80, 230), near enough; longer numbers grow rightwards.
        EXPECT_NEAR(number->getBoundingBox().getMidX(), grid(80, 230).x, 3.0f);
        EXPECT_EQ(number->getPositionY(), grid(80, 230).y);
        EXPECT_EQ(number->getScaleX(), 2.0f);
        EXPECT_EQ(number->getScaleY(), 1.2f);
        EXPECT_EQ(number->getTag(), 25);
        EXPECT_EQ(labelOf(number)->getColor(), eng::Color3B::RED);
        // The jungle keeps the level number and its caption but hides them, so their place, font
        // and tag can be checked in both themes. The number's row is also the reference for the
        // score's height further down.
        EXPECT_EQ(number->isVisible(), !jungle);

        auto* caption = l.getLevelCaption();
        EXPECT_EQ(labelOf(caption)->getString(), "Level:");
        EXPECT_EQ(caption->getPosition(), grid(40, 230));
        EXPECT_EQ(caption->getTag(), 24);
        EXPECT_EQ(caption->isVisible(), !jungle);

        // The two counters share font size, x, anchor, scale, parent and draw order; the table
        // holds only what differs, the text and the height.
        const struct {
            eng::Label* label;
            const char* text;
            float y;
        } counters[] = {{l.getLifeLabel(), "4", 264}, {l.getStarLabel(), "345", 238}};
        for (const auto& c : counters) {
            EXPECT_EQ(c.label->getString(), c.text) << "stars show the wallet once the level is read";
            EXPECT_EQ(c.label->getFontSize(), 45);
            EXPECT_EQ(c.label->getPosition(), grid(425, c.y));
            // Anchored at the left edge and the vertical middle, so a count that gains a digit
            // grows to the right and its start stays at x 425.
            EXPECT_EQ(c.label->getAnchorPoint(), eng::Vec2(0, 0.5f));
            EXPECT_EQ(c.label->getScaleX(), 1.2f);
            EXPECT_EQ(c.label->getParent(), hud);
            EXPECT_EQ(c.label->getLocalZOrder(), 2);
        }

        auto* pause = l.getPauseButton();
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->describeImage(), "1pause_normal1.png");
        EXPECT_EQ(pause->getPosition(), grid(30, 260));
        EXPECT_EQ(pause->getTag(), 5);
        // The one property of the pause button that depends on the theme. The f suffixes matter:
        // the comparison is exact, and 0.8 as a double is not equal to 0.8f.
        EXPECT_EQ(pause->getScale(), jungle ? 0.8f : 0.7f);
        EXPECT_TRUE(pause->isEnabled());

        auto* icon = l.getStarLifeIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getPosition(), grid(405, 250));
        // The icon is a menu item but only a picture, so it must stay disabled and take no taps.
        EXPECT_FALSE(icon->isEnabled());

        auto* menu = l.getHudMenu();
        EXPECT_EQ(menu->getParent(), hud);
        EXPECT_EQ(menu->getLocalZOrder(), 2);
        // With the menu at the origin, the positions of its items are also positions in the
        // heads-up layer. Moving the menu would shift the pause button and the level number on
        // screen although their own checks above still passed.
        EXPECT_EQ(menu->getPosition(), eng::Vec2(0, 0));
        EXPECT_EQ(pause->getParent(), menu);
        EXPECT_EQ(number->getParent(), menu);

        auto* autorun = l.getAutorunButton();
        ASSERT_NE(autorun, nullptr);
        EXPECT_EQ(autorun->getPosition(), grid(430, 150));
        EXPECT_EQ(autorun->getScale(), 0.3f);
        EXPECT_TRUE(autorun->isVisible());
        auto* count = l.getAutorunCountLabel();
        // As a child of the button the count moves, hides and scales with it. That explains the
        // large font: 120 at the button's scale of 0.3 shows at about 36.
        EXPECT_EQ(count->getParent(), autorun);
        EXPECT_EQ(labelOf(count)->getString(), "3");
        EXPECT_EQ(labelOf(count)->getFontName(), "Marker Felt.ttf");
        EXPECT_EQ(labelOf(count)->getFontSize(), 120);
        EXPECT_EQ(labelOf(count)->getColor(), eng::Color3B::GREEN);
        EXPECT_FALSE(count->isEnabled());
        // The place is given in the button's own unscaled coordinates, a quarter of its width and
        // half its height, so the grid factors play no part here.
        EXPECT_EQ(count->getPosition(),
                  eng::Vec2(autorun->getContentSize().width / 4, autorun->getContentSize().height / 2));

        auto* message = l.getAutorunMessageLabel();
        EXPECT_EQ(labelOf(message)->getString(), "He Will Run Himself");
        EXPECT_EQ(labelOf(message)->getFontName(), "LithosPro-Regular.ttf");
        EXPECT_EQ(message->getPosition(), grid(240, 70));
        EXPECT_EQ(message->getLocalZOrder(), 30);
        // The message exists from the start but stays hidden until an autorun has something to
        // say.
        EXPECT_FALSE(message->isVisible());

        // Score caption, digits and marker belong to the jungle alone. In the city their getters
        // must return null, so code shared by both themes has to test for null before using them.
        if (jungle) {
            ASSERT_NE(l.getScoreCaption(), nullptr);
            EXPECT_EQ(l.getScoreCaption()->getString(), "Score:");
            EXPECT_EQ(l.getScoreCaption()->getPosition(), eng::Vec2(40 * kFx, number->getPositionY()));
            ASSERT_NE(l.getScoreDigits(), nullptr);
            EXPECT_EQ(l.getScoreDigits()->getString(), "0");
            // The digits stand on the level number's row, raised by 4 plain points that are not
            // scaled by kFy.
            EXPECT_EQ(l.getScoreDigits()->getPosition(), eng::Vec2(72 * kFx, number->getPositionY() + 4));
            EXPECT_EQ(l.getScoreDigits()->getAnchorPoint(), eng::Vec2(0, 0.5f));
            EXPECT_EQ(l.getScoreDigits()->getScaleX(), 1.2f);
            EXPECT_EQ(l.getScoreDigits()->getLocalZOrder(), 15);
            ASSERT_NE(l.getHighScoreMarker(), nullptr);
            // Unlike the counters, the marker does not hang on the heads-up layer: it marks a spot
            // along the track, as the last test of this file works out.
            EXPECT_EQ(l.getHighScoreMarker()->getParent(), scene->getUnscaledLayer());
            EXPECT_EQ(l.getHighScoreMarker()->getLocalZOrder(), 10);
        } else {
            EXPECT_EQ(l.getScoreCaption(), nullptr);
            EXPECT_EQ(l.getScoreDigits(), nullptr);
            EXPECT_EQ(l.getHighScoreMarker(), nullptr);
        }
        // Lets go of this theme's scene before the director is purged, so the next pass starts
        // from nothing. The raw pointers taken above must not be used past this point, which is
        // why each pass fetches its own.
        scene.reset();
        eng::Director::purge();
    }
}

// No frame is run between a setter and its check: the label has to change within the call itself.
TEST_F(HudTest, SettersShowTheirCounts) {
    open(kCity, 7);
    // A negative count is shown as "0", while the 11 set next passes through unchanged, so the
    // limit works only from below.
    layer().SetHeartCount(-2);
    EXPECT_EQ(layer().getLifeLabel()->getString(), "0");
    layer().SetHeartCount(11);
    EXPECT_EQ(layer().getLifeLabel()->getString(), "11");
    // Two names that are easy to mix up: SetStarCount1 writes the label at once, while
    // SetStarCount leaves the label as it was, so after 9 and then 500 it still reads "9".
    layer().SetStarCount1(9);
    EXPECT_EQ(layer().getStarLabel()->getString(), "9");
    layer().SetStarCount(500);
    EXPECT_EQ(layer().getStarLabel()->getString(), "9") << "SetStarCount shows nothing";
    layer().setAutoRunCount(6);
    EXPECT_EQ(labelOf(layer().getAutorunCountLabel())->getString(), "6");
}

// A store holding fewer than no lives (an old or edited one) still reads "0", on every
// path that writes a lives count.
TEST_F(HudTest, ALifeCountBelowZeroReadsZeroWhereverItIsWritten) {
    // Each row is one path as a lambda without captures, which converts to a plain function
    // pointer, so a new path needs only a new row. The last row opens the popup first and then
    // writes over it, so the second write is tested as well.
    const struct {
        const char* path;
        int life; // "Life" just before the path writes the label
        void (*write)(GameLayer&);
        bool failedPopup; // the level-failed popup's count is the one written
    } cases[] = {
        {"level load", -3, [](GameLayer& l) { l.LoadLevel(); }, false},
        {"restart", -1, [](GameLayer& l) { l.RestartBtnClicked(nullptr); }, false},
        {"shop closes", -2, [](GameLayer& l) { l.SetCountforItems(); }, false},
        {"heart taken", -3, [](GameLayer& l) { l.SetHeartCount(-2); }, false},
        {"failed popup", -4, [](GameLayer& l) { l.LoadPopUp(); }, true},
        {"shop closes over the failed popup", -2, [](GameLayer& l) { l.LoadPopUp(); l.SetCountforItems(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        open(kCity, 7);
        frames(1);
        // Set only after the level is up with its 4 lives, so the label reads "4" until the path
        // under test writes it. A path that wrote nothing would leave the "4" and fail, not pass
        // by luck.
        store->setIntegerForKey("Life", c.life);
        c.write(layer());
        frames(1);
        // Looked up after the write, because in the popup rows it is the write that opens the
        // popup whose label is wanted.
        eng::Node* label = c.failedPopup ? layer().getFailedLifeLabel() : layer().getLifeLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(text(label), "0");
        scene.reset();
        eng::Director::purge();
    }
}

// The jungle's screen flash and rain light up the whole world, but the pause button, the
// counts and the score must stay readable through them: every item the heads-up layer
// holds is drawn after them, whatever came first.
TEST_F(HudTest, TheJunglesFlashAndRainPassBehindEveryHudItem) {
    open(kJungle, 7);
    frames(1);
    Background* scenery = scene->getBackground();
    ASSERT_NE(scenery, nullptr);
    scenery->RainEffect(); // joins the layer after the items
    // A fixed seed keeps whatever random() decides in the effects the same from run to run.
    srandom(5);
    // Tries up to 20 times to catch the flash lit. Each try starts the effect and runs one frame;
    // if nothing shows, 20 more frames pass before the next try, so the loop ends after 420 frames
    // at the latest. It stops at the first lit frame, with the flash still visible when the order
    // is read.
    for (int i = 0; i < 20 && !scenery->getScreenFlash()->isVisible(); ++i) {
        scenery->LighteningEffect();
        frames(1);
        if (!scenery->getScreenFlash()->isVisible()) frames(20);
    }
    ASSERT_TRUE(scenery->getScreenFlash()->isVisible()) << "a double flash is lit";
    const eng::Node* weather[] = {scenery->getScreenFlash(), scenery->getRain()};
    ASSERT_NE(weather[1], nullptr);
    // The list runs from back to front: a node with a higher index is drawn later and lies over
    // those before it.
    const std::vector<eng::Node*> order = scene->getHudLayer()->childrenInDrawOrder();
    // Two passes are needed, since an item may come before a weather node in the list. The first
    // finds the higher index of the two weather nodes, the second holds every other node against
    // it: with weather at 0 and 3, an item at 2 fails and one at 4 passes.
    size_t lastWeather = 0, items = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == weather[0] || order[i] == weather[1]) lastWeather = i;
    }
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == weather[0] || order[i] == weather[1]) continue;
        ++items;
        EXPECT_GT(i, lastWeather) << order[i]->kindName() << " " << order[i]->describeImage()
                                  << " is drawn under the weather";
    }
    // Makes sure the counts and the score are really in the list that was checked; had they moved
    // to another parent, the loop above would have passed without looking at them. The casts give
    // the braced list a single element type.
    for (const eng::Node* item : {static_cast<const eng::Node*>(layer().getLifeLabel()),
                                  static_cast<const eng::Node*>(layer().getStarLabel()),
                                  static_cast<const eng::Node*>(layer().getScoreDigits())})
        EXPECT_NE(std::find(order.begin(), order.end(), item), order.end()) << "a HUD item of the layer itself";
    // Guards against a nearly empty layer, for which the loop above would have had little or
    // nothing to compare.
    EXPECT_GE(items, 6u);
}

// Walks from the node up to the root, because isVisible() tells only a node's own flag and one
// hidden ancestor is enough to hide it. A null argument skips the loop and gives true, so the
// result says nothing about a node that is missing.
bool shownOnScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The dark plate under the caption row comes and goes with the caption it sits under: an
// empty plate never stands alone over the level-failed popup.
TEST_F(HudTest, TheCaptionPlateIsShownExactlyWhenItsCaptionIs) {
    for (int theme : {kCity, kJungle}) {
        SCOPED_TRACE(theme);
        open(theme, 7);
        frames(1);
        GameLayer& l = layer();
        // The row's caption depends on the theme: the jungle hides the level caption and shows the
        // score's in its place. The casts bring the two label types to a common one for the
        // conditional.
        const eng::Node* caption = theme == kJungle ? static_cast<const eng::Node*>(l.getScoreCaption())
                                                    : static_cast<const eng::Node*>(l.getLevelCaption());
        ASSERT_NE(l.getCaptionPlate(), nullptr);
        // The steps run in order on one scene, each from the state the last one left, so the popup
        // opens and closes twice, once by a restart and once by Continue. Reordering the rows
        // changes what they test.
        const struct {
            const char* when;
            void (*step)(GameLayer&);
            bool shown;
        } steps[] = {
            {"level load", nullptr, true},
            {"failed popup", [](GameLayer& g) { g.LoadPopUp(); }, false},
            {"restart", [](GameLayer& g) { g.RestartBtnClicked(nullptr); }, true},
            {"failed again", [](GameLayer& g) { g.LoadPopUp(); }, false},
            {"continue", [](GameLayer& g) { g.onContinueBtnClicked(nullptr); }, true},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.when);
            // The first row has no step: it checks the state as the load left it.
            if (s.step) s.step(l);
            frames(1);
            // Caption and plate are each held against the table, not against each other, so both
            // being wrong in the same way still fails.
            EXPECT_EQ(shownOnScreen(caption), s.shown);
            EXPECT_EQ(shownOnScreen(l.getCaptionPlate()), s.shown);
        }
        scene.reset();
        eng::Director::purge();
    }
}

// Each of the autorun's messages stands on its plate, which is shown with it and no wider
// than the words need.
TEST_F(HudTest, TheAutorunMessagesPlateHoldsEachOfItsWords) {
    // Nine in place of the fixture's three leaves plenty for the three AutoRunClicked(true) calls
    // below; with none left, a click leads to the shop and not to a message.
    store->setIntegerForKey("AutoRunCount", 9);
    open(kCity, 7);
    frames(1);
    GameLayer& l = layer();
    eng::MenuItemLabel* message = l.getAutorunMessageLabel();
    eng::Sprite* plate = l.getAutorunMessagePlate();
    ASSERT_TRUE(message && plate);
    EXPECT_FALSE(shownOnScreen(plate)) << "hidden until an autorun starts";
    // The rows build on one another in one scene. The second ends the autorun begun by the first,
    // and the third clicks twice more, three times in all, before the usage message is due.
    const struct {
        const char* text;
        void (*show)(GameLayer&);
    } messages[] = {
        {"He Will Run Himself", [](GameLayer& g) { g.AutoRunClicked(true); }},
        {"U can take Control", [](GameLayer& g) { g.EnableAutoRunBtn(true); }},
        {"Maximum Usage Reached", [](GameLayer& g) { g.AutoRunClicked(true); g.AutoRunClicked(true); }},
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.text);
        m.show(l);
        frames(1);
        // The same label and plate serve all three texts, so the plate has to be fitted again at
        // each change. The measurements below mean something only if the expected words are
        // showing, hence an ASSERT.
        ASSERT_EQ(labelOf(message)->getString(), m.text);
        EXPECT_TRUE(shownOnScreen(plate));
        // World boxes, because label and plate may have different parents and scales, and their
        // local boxes could not be compared.
        const eng::Rect words = labelOf(message)->getWorldBoundingBox(), under = plate->getWorldBoundingBox();
        EXPECT_LE(under.getMinX(), words.getMinX());
        EXPECT_GE(under.getMaxX(), words.getMaxX());
        // Sideways the plate must cover the words completely, but in height a fifth of the text
        // box may stick out at each edge: for a box 50 high, the plate may begin 10 above its
        // bottom and end 10 below its top.
        EXPECT_LE(under.getMinY(), words.getMinY() + words.size.height * 0.2f) << "under the letters, not just a strip";
        EXPECT_GE(under.getMaxY(), words.getMaxY() - words.size.height * 0.2f);
        // The upper limit catches a plate left at the width of a longer message: words 300 wide
        // allow a plate of 360 at most.
        EXPECT_LE(under.size.width, words.size.width + 60.0f) << "no wider than the words need";
    }
}

// In the jungle the level number and its caption stay hidden, and the score digits start
// from "0", however the attempt starts.
TEST_F(HudTest, JungleAttemptsShowNoLevelNumberAndStartTheScoreAtZero) {
    const struct {
        const char* path;
        void (*start)(GameLayer&); // null: the run's own start, before he has landed
    } cases[] = {
        {"run start", nullptr},
        {"restart", [](GameLayer& l) { l.LoadPopUp(); l.RestartBtnClicked(nullptr); }},
        {"continue with no flag passed", [](GameLayer& l) { l.LoadPopUp(); l.onContinueBtnClicked(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A score resumed from the store would show up as "57", so the "0" expected below proves
        // that the leftover was not used. It is written anew in each pass, before the scene opens.
        store->setIntegerForKey("ScoreAtFlag", 57); // left by an earlier run
        open(kJungle, 7);
        frames(1);
        if (c.start) {
            frames(120); // the score has grown since he landed
            // Proves that the score had left zero, so that the "0" afterwards can only come from
            // the new attempt. The row without a start function skips this and is checked after
            // its first frame.
            ASSERT_GT(layer().getScoreValue(), 0.0f);
            c.start(layer());
            frames(1);
        }
        EXPECT_FALSE(layer().getLevelNumberLabel()->isVisible());
        EXPECT_FALSE(layer().getLevelCaption()->isVisible());
        EXPECT_TRUE(layer().getScoreDigits()->isVisible());
        EXPECT_EQ(layer().getScoreDigits()->getString(), "0");
        scene.reset();
        eng::Director::purge();
    }
}

// Each row checks the marker twice, first from the level start and then from a checkpoint. The
// rows cover a best score with a fraction, one with a checkpoint score, no best score at all, and
// a best of 50 that a checkpoint score of 80 has already passed.
TEST_F(HudTest, HighScoreMarkerStandsWhereTheScoreWillReachTheBest) {
    const struct {
        float highScore;
        int scoreAtFlag;
    } cases[] = {{1234.9f, 0}, {1234.9f, 34}, {0, 0}, {50, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highScore);
        store->setFloatForKey("HighScore", c.highScore);
        store->setIntegerForKey("ScoreAtFlag", c.scoreAtFlag);
        open(kJungle, 7);
        // From the level start the score (and "ScoreAtFlag") start again from 0.
        const int best = static_cast<int>(c.highScore);
        // The fraction of the best score is cut off before the distance is worked out: 1234.9
        // counts as 1234, and 1234 * 100 / 24.5 puts the marker about 5036.7 design units beyond
        // the start at 80.
        const float x = 80 * kFx + (static_cast<float>(best * 100) / 24.5f) * kFx;
        EXPECT_NEAR(layer().getHighScoreMarker()->getPositionX(), x, 1e-2);
        EXPECT_NEAR(layer().getHighScoreMarker()->getPositionY(), 160 * kFy, 1e-3);
        // Opening the level has cleared the checkpoint score written above, which is why it is
        // stored once more before the second half.
        EXPECT_EQ(store->getIntegerForKey("ScoreAtFlag"), 0);

        // From a checkpoint the score resumes at "ScoreAtFlag" and the marker is that much nearer.
        store->setIntegerForKey("ScoreAtFlag", c.scoreAtFlag);
        // Must be set before LoadLevel(), which starts the attempt from this position and measures
        // the marker from it.
        layer().setResetGamePosition({300, 400});
        layer().LoadLevel();
        // With a best of 1234 and 34 already scored, 1200 are left, about 4898 units beyond the
        // checkpoint. With 50 and 80 the remainder is -30, so the marker stands about 122 units
        // behind it; the distance is not cut off at zero.
        const float fromFlag = 300 * kFx + (static_cast<float>((best - c.scoreAtFlag) * 100) / 24.5f) * kFx;
        EXPECT_NEAR(layer().getHighScoreMarker()->getPositionX(), fromFlag, 1e-2);
        EXPECT_EQ(layer().getScoreValue(), float(c.scoreAtFlag));
        EXPECT_EQ(layer().getScoreDigits()->getString(), std::to_string(c.scoreAtFlag));
        scene.reset();
        eng::Director::purge();
    }
}

} // namespace
