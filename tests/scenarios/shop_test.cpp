// The shop as a player meets it: buying lives and autoruns, the not-enough-stars popup,
// the character choice, the magnet upgrade and the way back. Most cases build the shop and
// tap where its items are drawn through the engine's real touch dispatch; the last one is
// a whole launcher run from the main menu.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "app/AppGlobals.h"
#include "services/DesktopInterfaceManager.h"
#include "Launcher.h"
#include "menus/MenuScene.h"
#include "menus/Shop.h"
#include "TempDir.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "ScreenTest.h"
#include "storage/SettingsStore.h"

namespace {

using eng::InputEvent;
using eng::Point;
using nlohmann::json;


// Places in the shop's item list: four magnet marks, the magnet plus button, then these.
enum Item { kMagnetPlus = 4, kBack, kLeftArrow, kRightArrow, kAutoRunPlus, kLivesPlus, kLifeCount };

// Cases write the settings they need to `store` first and then call open(), since the shop reads
// its counts while it is being built. Presses go through item positions, so a covered or disabled
// item behaves as it would for a player.
class ShopTest : public test::ScreenTest {
protected:
    // The base set-up has to come first, because `store` is used straight after it. NewStarCount
    // is left unset here, so a case that spends stars gives itself a balance.
    void SetUp() override {
        ScreenTest::SetUp();
        store->setBoolForKey("sound", true);
        store->setIntegerForKey("Life", 3);
        store->setIntegerForKey("AutoRunCount", 3);
        store->setIntegerForKey("PlayerType", 1);
        store->setIntegerForKey("MagnetUpgrade", 0);
    }

    // The member keeps the shop alive, so the returned pointer is good until the next open()
    // replaces it. The shop is made the running scene and frames() runs before any tap, as touches
    // are dispatched by the director.
    Shop* open() {
        shop = Shop::create();
        eng::Director::getInstance()->runWithScene(shop.get());
        frames();
        return shop.get();
    }
    // The index is a place in the item list, as in Item; 0 to 3 are the magnet marks. An index
    // past the end throws from at() instead of tapping a stray pointer.
    void tapItem(int index) { tap(shop->getItems().at(size_t(index)).get()); }
    // A missing label gives an empty string, so the comparison fails with a message instead of the
    // test crashing.
    static std::string text(eng::MenuItemLabel* label) {
        std::string s;
        if (label) label->describeText(s);
        return s;
    }
    // Opacity counts as well as visibility: a node faded to 0 is not drawn even if its visible
    // flag is set. A null node is simply not drawn.
    static bool drawn(eng::Node* n) { return n && n->isEffectivelyVisible() && n->getOpacity() > 0; }

    eng::RefPtr<Shop> shop;
};

// The three counts differ (57, 4 and 2), so a label bound to the wrong setting shows up. The two
// 200s are the prices under the life and autorun counts.
TEST_F(ShopTest, ItemListInOrderWithTheCountsReadWhenBuilt) {
    store->setIntegerForKey("NewStarCount", 57);
    store->setIntegerForKey("Life", 4);
    store->setIntegerForKey("AutoRunCount", 2);
    open();
    struct Row { const char* image; const char* text; float x, y; };
    // Row order is the order Item relies on: ten image items, then five labels starting at
    // kLifeCount, place 10. Coordinates are unscaled and are multiplied by the offset factors when
    // compared.
    const Row rows[] = {
        {"magnet_addon.png", nullptr, 300.5f, 105}, {"magnet_addon.png", nullptr, 330.5f, 105},
        {"magnet_addon.png", nullptr, 360.3f, 105}, {"magnet_addon.png", nullptr, 390.2f, 105},
        {"add_active.png", nullptr, 420, 115},     {"add_active.png", nullptr, 40, 280},
        {"left_normal.png", nullptr, 50, 132},     {"left_normal.png", nullptr, 223, 132},
        {"add_active.png", nullptr, 398, 160},     {"add_active.png", nullptr, 397, 211},
        {nullptr, "4", 348, 208},                  {nullptr, "200", 348, 188},
        {nullptr, "2", 348, 158},                  {nullptr, "200", 348, 138},
        {nullptr, "57", 348, 255},
    };
    const auto& items = shop->getItems();
    // Fatal, because the loop indexes `rows` by item number and a longer list would read past the
    // table.
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t i = 0; i < items.size(); ++i) {
        const Row& r = rows[i];
        if (r.image) {
            EXPECT_EQ(items[i]->describeImage(), r.image) << "item " << i;
        }
        std::string t;
        if (r.text) {
            ASSERT_TRUE(items[i]->describeText(t)) << "item " << i;
            EXPECT_EQ(t, r.text) << "item " << i;
        }
        EXPECT_NEAR(items[i]->getPositionX(), r.x * mXOffsetFactor, 0.01) << "item " << i;
        EXPECT_NEAR(items[i]->getPositionY(), r.y * mYOffsetFactor, 0.01) << "item " << i;
        EXPECT_EQ(items[i]->getParent(), shop->getShopMenu()) << "item " << i;
    }
    // The back button reuses the plus image, turned 45 degrees into a cross, and the right arrow
    // is the left image turned half round. The image names alone therefore can't tell these items
    // apart; rotation and tag do.
    EXPECT_EQ(items[kBack]->getRotation(), 45);
    EXPECT_EQ(items[kRightArrow]->getRotation(), 180);
    EXPECT_EQ(items[kRightArrow]->getTag(), 1);
    EXPECT_EQ(items[kLeftArrow]->getTag(), 0);
    EXPECT_EQ(shop->getShopMenu()->getLocalZOrder(), 4);
}

// Checks both sides of the price: 200 stars buy and leave 0, while 199 are refused. The same four
// steps run for both buttons, with the key and the label chosen by the case.
TEST_F(ShopTest, LivesAndAutorunsCost200AndABalanceOf199OpensThePopupAndWritesNothing) {
    struct Case { Item button; const char* key; int stars; bool bought; };
    const Case cases[] = {
        {kLivesPlus, "Life", 200, true},
        {kLivesPlus, "Life", 199, false},
        {kAutoRunPlus, "AutoRunCount", 200, true},
        {kAutoRunPlus, "AutoRunCount", 199, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.stars) + " stars");
        store->setIntegerForKey("NewStarCount", c.stars);
        // Starting each case at 3 undoes the previous purchase, so the result is 4 when bought and
        // 3 when refused.
        store->setIntegerForKey(c.key, 3);
        open();
        // Taken after open(), so anything written while the shop is built is not mistaken for an
        // effect of the tap.
        const auto before = contents();
        const size_t clicksBefore = clicks();
        tapItem(c.button);
        EXPECT_EQ(clicks(), clicksBefore + 1) << "every press clicks";
        auto* count = c.button == kLivesPlus ? shop->getLifeCountLabel() : shop->getAutoRunCountLabel();
        if (c.bought) {
            EXPECT_EQ(store->getIntegerForKey("NewStarCount"), 0);
            EXPECT_EQ(store->getIntegerForKey(c.key), 4);
            EXPECT_EQ(text(shop->getStarCountLabel()), "0");
            EXPECT_EQ(text(count), "4");
            EXPECT_FALSE(shop->isPopupOpen());
        } else {
            EXPECT_EQ(contents(), before) << "nothing written";
            EXPECT_TRUE(shop->isPopupOpen());
            // Fatal, as the next check dereferences the popup menu.
            ASSERT_TRUE(shop->getPopupMenu());
            EXPECT_EQ(shop->getPopupMenu()->getLocalZOrder(), 50);
            EXPECT_EQ(text(count), "3");
        }
        // Drops this case's director so that the next open() starts with a fresh one, without the
        // old scene or its popup.
        eng::Director::purge();
    }
}

// Going from 98 to 103 crosses both 99 and 100, so a limit at a two-digit count would fail here.
// The 1000 stars pay for exactly five lives, with the label going 800, 600, 400, 200, 0.
TEST_F(ShopTest, LivesCanBeBoughtOneAfterAnotherWithNoCap) {
    store->setIntegerForKey("NewStarCount", 1000);
    store->setIntegerForKey("Life", 98);
    open();
    for (int i = 1; i <= 5; ++i) {
        tapItem(kLivesPlus);
        EXPECT_EQ(store->getIntegerForKey("Life"), 98 + i);
        EXPECT_EQ(text(shop->getStarCountLabel()), std::to_string(1000 - 200 * i));
    }
    // The sixth press finds 0 stars, so the life count stays at 103 and the popup opens.
    tapItem(kLivesPlus);
    EXPECT_EQ(store->getIntegerForKey("Life"), 103) << "0 stars left";
    EXPECT_TRUE(shop->isPopupOpen());
}

// Treats the popup as modal: first the enabled flags, then real taps on each item, then cancel and
// one more purchase to show that the shop recovers.
TEST_F(ShopTest, ThePopupDisablesEveryItemButCancel) {
    store->setIntegerForKey("NewStarCount", 199);
    open();
    tapItem(kLivesPlus);
    ASSERT_TRUE(shop->isPopupOpen());
    for (const auto& item : shop->getItems()) EXPECT_FALSE(item->isEnabled());

    const auto before = contents();
    // Taps every place in the list, back button and labels included. The frames that follow give a
    // wrongly started scene change time to show in getRunningScene().
    for (int i = 0; i < int(shop->getItems().size()); ++i) tapItem(i);
    frames(2);
    EXPECT_EQ(contents(), before) << "no item reacted";
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), shop.get()) << "back did not react either";

    // The cancel button is the popup's last part.
    eng::Menu* popup = shop->getPopupMenu();
    ASSERT_TRUE(popup);
    auto parts = popup->childrenInDrawOrder();
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts.back()->describeImage(), "cancel_active.png");
    // Stops one short of the end, leaving out cancel, which must stay enabled. The cast relies on
    // the popup's parts all being menu items.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        EXPECT_FALSE(static_cast<eng::MenuItem*>(parts[i])->isEnabled()) << parts[i]->describeImage();
    // Cancel also clears the shop's popup menu, so `popup` and `parts` must not be used after this
    // tap.
    tap(parts.back());
    EXPECT_FALSE(shop->isPopupOpen());
    EXPECT_EQ(shop->getPopupMenu(), nullptr);
    for (const auto& item : shop->getItems()) EXPECT_TRUE(item->isEnabled());

    // The balance is changed behind the open shop's back. The purchase going through shows that
    // stars are read from the store at the press, not remembered from when the shop was built.
    store->setIntegerForKey("NewStarCount", 250);
    tapItem(kLivesPlus);
    EXPECT_EQ(store->getIntegerForKey("Life"), 4) << "the shop reacts again";
}

// Clicks tell the two paths apart: with the popup open the key adds one click and nothing else
// happens; with it closed the key also sets off the back button, which adds a second.
TEST_F(ShopTest, BackKeyWithThePopupOpenOnlyClicksAndWithoutItLeavesForANewMenu) {
    store->setIntegerForKey("NewStarCount", 0);
    open();
    tapItem(kAutoRunPlus);
    ASSERT_TRUE(shop->isPopupOpen());
    size_t before = clicks();
    backKey();
    frames(2);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_TRUE(shop->isPopupOpen()) << "the back key does not close the popup";
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), shop.get());

    tap(shop->getPopupMenu()->childrenInDrawOrder().back()); // cancel
    // Counted again after cancel, so that tap's own sound does not enter the difference below.
    before = clicks();
    backKey();
    EXPECT_EQ(clicks(), before + 2) << "the key's click and the back button's";
    // The scene change is seen only after frames have run; checking straight after the key could
    // still find the shop.
    frames();
    EXPECT_STREQ(eng::Director::getInstance()->getRunningScene()->kindName(), "MenuScene");
}

// The visible arrow is the one leading to the other character: type 2 shows only the right arrow,
// which stores 1, and type 1 only the left, which stores 2.
TEST_F(ShopTest, CharacterChoiceShowsOnlyTheOtherArrowAndStoresTheType) {
    struct Case { int stored; const char* picture; bool left, right; };
    const Case cases[] = {
        {2, "character2_framed.png", false, true},
        {1, "character1_framed.png", true, false},
        {7, "character1_framed.png", true, false}, // any other value opens on character 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("PlayerType " + std::to_string(c.stored));
        store->setIntegerForKey("PlayerType", c.stored);
        open();
        EXPECT_EQ(shop->getCharacterPicture()->imageName(), c.picture);
        EXPECT_EQ(shop->getLeftArrow()->isVisible(), c.left);
        EXPECT_EQ(shop->getRightArrow()->isVisible(), c.right);
        eng::Director::purge();
    }

    // Starts on character 2 so that one right tap and one left tap make a round trip, with each
    // tap using the arrow the previous state left visible.
    store->setIntegerForKey("PlayerType", 2);
    open();
    const size_t before = clicks();
    tap(shop->getRightArrow());
    EXPECT_EQ(store->getIntegerForKey("PlayerType"), 1);
    EXPECT_EQ(shop->getCharacterPicture()->imageName(), "character1_framed.png");
    EXPECT_TRUE(shop->getLeftArrow()->isVisible());
    EXPECT_FALSE(shop->getRightArrow()->isVisible());
    tap(shop->getLeftArrow());
    EXPECT_EQ(store->getIntegerForKey("PlayerType"), 2);
    EXPECT_EQ(shop->getCharacterPicture()->imageName(), "character2_framed.png");
    EXPECT_EQ(clicks(), before + 2);
    // No stars were given in this case, so the choice has to work at 0 and must not push the
    // balance below it.
    EXPECT_EQ(store->getIntegerForKey("NewStarCount"), 0) << "choosing is free";
}

// Unlike lives, a balance equal to the price is refused: 300 stars do not buy the first level but
// 301 do. The price rises by 100 a level, from 300 at level 0 to 600 at level 3.
TEST_F(ShopTest, MagnetLevelNeedsMoreStarsThanItsPrice) {
    struct Case { int level, stars; bool bought; };
    const Case cases[] = {{0, 300, false}, {0, 301, true}, {1, 400, false}, {1, 401, true}, {3, 601, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.stars) + " stars");
        store->setIntegerForKey("MagnetUpgrade", c.level);
        store->setIntegerForKey("NewStarCount", c.stars);
        open();
        // The button's tag is the level it would buy next: 1 at stored level 0, and 2 once that
        // level is bought.
        EXPECT_EQ(shop->getMagnetPlusButton()->getTag(), c.level + 1);
        const auto before = contents();
        tap(shop->getMagnetPlusButton());
        if (!c.bought) {
            EXPECT_TRUE(shop->isPopupOpen());
            EXPECT_EQ(contents(), before);
        } else {
            EXPECT_FALSE(shop->isPopupOpen());
            EXPECT_EQ(store->getIntegerForKey("MagnetUpgrade"), c.level + 1);
            // Each successful case holds its price plus one, such as 401 for 400, so 1 star is
            // always what remains.
            EXPECT_EQ(store->getIntegerForKey("NewStarCount"), 1);
            EXPECT_EQ(text(shop->getStarCountLabel()), "1");
            // Marks are numbered from 1, so buying from level 0 makes mark 1 opaque.
            EXPECT_EQ(shop->getMagnetMark(c.level + 1)->getOpacity(), 255);
            EXPECT_EQ(shop->getMagnetPlusButton()->getTag(), c.level + 2);
        }
        eng::Director::purge();
    }
}

TEST_F(ShopTest, PointerAndPriceFollowTheStoredLevel) {
    struct Case { int level; const char* price; Point pointer, star; int opaqueMarks; };
    // Each row is the state before the next purchase. At level 2, for example, the price reads
    // 500, the pointer stands at 369.5 and marks 1 and 2 are opaque.
    const Case cases[] = {
        {0, "300", {309, 123}, {293, 112}, 0},
        {1, "400", {338.5f, 123}, {321, 112}, 1},
        {2, "500", {369.5f, 123}, {352, 112}, 2},
        {3, "600", {400.5f, 123}, {384, 112}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        store->setIntegerForKey("MagnetUpgrade", c.level);
        open();
        EXPECT_NEAR(shop->getPointer()->getPositionX(), c.pointer.x * mXOffsetFactor, 0.01);
        EXPECT_NEAR(shop->getPointer()->getPositionY(), c.pointer.y * mYOffsetFactor, 0.01);
        EXPECT_NEAR(shop->getPriceStar()->getPositionX(), c.star.x * mXOffsetFactor, 0.01);
        EXPECT_NEAR(shop->getPriceStar()->getPositionY(), c.star.y * mYOffsetFactor, 0.01);
        ASSERT_TRUE(shop->getPriceLabel());
        EXPECT_EQ(shop->getPriceLabel()->getString(), c.price);
        EXPECT_TRUE(drawn(shop->getPriceStar()));
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(shop->getMagnetMark(k)->getOpacity(), k <= c.opaqueMarks ? 255 : 0) << "mark " << k;
        // The pointer blinks: within a second it is both shown and hidden.
        bool on = false, off = false;
        // Samples after every step, since a single look could fall in either half of the blink.
        for (int f = 0; f < 60; ++f) {
            frames();
            (drawn(shop->getPointer()) ? on : off) = true;
        }
        EXPECT_TRUE(on && off);
        eng::Director::purge();
    }
}

// Covers reaching the last level in this shop, opening at it, and a stored value above it, which
// is kept at 9 and not pulled down to 4.
TEST_F(ShopTest, AfterTheFourthLevelNoPointerNoPriceAndTheButtonDoesNothing) {
    for (int stored : {3, 4, 9}) {
        SCOPED_TRACE("stored level " + std::to_string(stored));
        store->setIntegerForKey("MagnetUpgrade", stored);
        // Plenty even after the fourth level's 600, so a press that does nothing is due to the
        // level and not to a lack of stars.
        store->setIntegerForKey("NewStarCount", 5000);
        open();
        if (stored == 3) tap(shop->getMagnetPlusButton()); // buys the fourth
        EXPECT_EQ(store->getIntegerForKey("MagnetUpgrade"), stored == 3 ? 4 : stored);
        // Taken after the purchase made when 3 was stored, so only the three presses below are
        // measured.
        const auto before = contents();
        for (int press = 0; press < 3; ++press) {
            tap(shop->getMagnetPlusButton());
            frames(20);
            EXPECT_FALSE(drawn(shop->getPointer())) << "not even in a blink";
            EXPECT_FALSE(drawn(shop->getPriceStar()));
        }
        EXPECT_FALSE(shop->isPopupOpen());
        EXPECT_EQ(contents(), before);
        eng::Director::purge();
    }
}

// 400 stars pay for one life and one autorun, which leaves 0 for the third press and its popup.
TEST_F(ShopTest, WorksAsAnOverlayInsideAnotherScreensLayer) {
    // As a level opens it: a child of the heads-up layer at z 52, over the level's own
    // controls.
    store->setIntegerForKey("NewStarCount", 400);
    auto scene = eng::Scene::create();
    auto hud = eng::Layer::create();
    scene->addChild(hud.get(), 2);
    int levelButtonPresses = 0;
    auto levelButton = eng::MenuItemImage::create("add_active.png", "add_normal.png",
                                                  [&levelButtonPresses](eng::Ref*) { ++levelButtonPresses; });
    ASSERT_TRUE(levelButton);
    auto levelMenu = eng::Menu::createWithItem(levelButton.get());
    // Puts the menu's origin at 0, 0 so that the shop item's position can be given to the level
    // button unchanged.
    levelMenu->setPosition(Point(0, 0));
    hud->addChild(levelMenu.get(), 5);
    eng::Director::getInstance()->runWithScene(scene.get());
    // Built without open(), because here the shop is a child of the layer and not the running
    // scene.
    shop = Shop::create();
    EXPECT_EQ(shop->getGameLayer(), nullptr);
    hud->addChild(shop.get(), 52);
    frames();

    // The level's button sits right under the shop's lives button: the shop takes the tap.
    levelButton->setPosition(shop->getItems()[kLivesPlus]->getPosition());
    tapItem(kLivesPlus);
    EXPECT_EQ(store->getIntegerForKey("Life"), 4);
    // A zero count shows the tap was swallowed by the shop, not handled by both buttons.
    EXPECT_EQ(levelButtonPresses, 0);
    tapItem(kAutoRunPlus);
    EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 4);
    tapItem(kAutoRunPlus);
    EXPECT_TRUE(shop->isPopupOpen()) << "0 stars left";
}

// ---------------------------------------------------------------- a whole run

json runGame(const test::TempDir& dir, long frames, const std::string& script,
             std::vector<std::pair<std::string, std::string>> settings = {}) {
    // Runs sharing a `dir` share its data folder, so stored settings carry over from one run to
    // the next; the script and the dump are overwritten each time.
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dir.file("data");
    o.seed = 3;
    o.dumpFile = dir.file("out.json");
    o.settings = std::move(settings);
    if (!script.empty()) o.inputFile = dir.write("in.txt", script);
    // Not fatal, because gtest's fatal checks can't be used in a function that returns a value. If
    // the run left no dump, json::parse throws below.
    EXPECT_EQ(desktop::runGame(o), 0);
    std::ifstream in(dir.file("out.json"));
    return json::parse(in);
}

// Centre of the `nth` visible node showing `image`, in design points.
std::string centreOf(const json& dump, const std::string& image, int nth = 0) {
    // `nth` is lowered only when the other conditions hold, so it counts matches, not nodes: with
    // 3, three matches are passed over and the fourth is returned. The result is "x y", ready to
    // paste into a script line.
    for (const auto& n : dump["nodes"])
        if (n["image"] == image && n["visible"] == true && n["kind"] != "Sprite" && nth-- == 0)
            return std::to_string(n["x"].get<double>()) + " " + std::to_string(n["y"].get<double>());
    // The failure is recorded and a usable point still returned, so the caller can finish building
    // its script.
    ADD_FAILURE() << "no " << image << " drawn";
    return "0 0";
}

// Each run starts again from launch. The first finds the shop button, the second opens the shop to
// find its buttons, and the third replays all the taps at the places found.
TEST(ShopRun, FromTheMenuALifeIsBoughtAndBackLeadsToANewMenu) {
    test::TempDir dir;
    // The menu is built after the 3 s launch splash; find where its shop button is drawn.
    json menu = runGame(dir, 200, "");
    const std::string shopButton = centreOf(menu, "shop_normal.png");
    json shopScreen = runGame(dir, 240, "200 down 1 " + shopButton + "\n201 up 1 " + shopButton + "\n");
    ASSERT_EQ(shopScreen["scene"], "Shop");
    // Matches of this image follow the item list: 0 is the magnet plus, 1 back, 2 the autorun plus
    // and 3 the lives plus.
    const std::string livesPlus = centreOf(shopScreen, "add_active.png", 3);
    const std::string back = centreOf(shopScreen, "add_active.png", 1);

    // Exactly 200 stars are set, so the one life bought brings the balance to 0 and lives from 3
    // to 4.
    json end = runGame(dir, 300,
                       "200 down 1 " + shopButton + "\n201 up 1 " + shopButton +
                           "\n240 down 1 " + livesPlus + "\n241 up 1 " + livesPlus +
                           "\n260 down 1 " + back + "\n261 up 1 " + back + "\n",
                       {{"NewStarCount", "200"}, {"Life", "3"}});
    EXPECT_EQ(end["scene"], "MenuScene");
    EXPECT_EQ(end["settings"]["Life"], 4);
    EXPECT_EQ(end["settings"]["NewStarCount"], 0);
    // Menu displays: one in each earlier run (APPLAUNCH 1 -> 2 with no interstitial, then
    // 3), two in this one (4 at launch, 5 after the shop).
    EXPECT_EQ(end["settings"]["APPLAUNCH"], 5);
    int interstitials = 0;
    for (const auto& call : end["platform"])
        if (call["call"] == "showInterstitial") ++interstitials;
    EXPECT_EQ(interstitials, 2) << "both displays of this run come after the first one ever";
}

} // namespace
