// The level selection as a player sees it: locks and numbers by the stored "level", the
// flag marks, choosing a level on the second page, the home button and the back key, the
// scenery's slow pace. The screen is built and driven frame by frame through the engine's
// real touch dispatch, tapping where its buttons are drawn; the last case is a launcher run
// from the main menu into level 1 and back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "app/AppGlobals.h"
#include "scenery/Background.h"
#include "Launcher.h"
#include "menus/LevelSceneOne.h"
#include "menus/SlidingMenuGrid.h"
#include "TempDir.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "scene/Label.h"
#include "ScreenTest.h"
#include "storage/SettingsStore.h"

namespace {

using eng::InputEvent;
using eng::Point;
using nlohmann::json;

// Design points per grid unit: the screen is 1024 by 768 points laid out on a 480 by 320 grid, so
// grid (240, 160) is point (512, 384). The expected positions below are written in grid units and
// scaled with these two.
const float fx = 1024.0f / 480.0f;
const float fy = 768.0f / 320.0f;

// Fixture that opens the level selection on the running director and finds its parts by tag, type
// and image name instead of fixed coordinates. A case first writes the store keys it depends on,
// then calls open(), then taps or swipes and reads the outcome from the store, the played effects
// or the running scene's name.
class LevelSelectTest : public test::ScreenTest {
protected:
    // The base sets up first because the lines after it write through store. These are the
    // starting values for each case; a case that needs another "level" overwrites it before
    // open().
    void SetUp() override {
        ScreenTest::SetUp();
        store->setBoolForKey("sound", true);
        store->setBoolForKey("music", true);
        store->setIntegerForKey("THEME_SELECTION", 1);
        store->setIntegerForKey("PlayerType", 1);
        store->setIntegerForKey("level", 1);
    }

    // Builds the screen from what the store holds at this moment, so a key changed later needs a
    // new open(). The returned pointer is borrowed from the screen member, which a second open()
    // replaces.
    LevelSceneOne* open() {
        screen = LevelSceneOne::create();
        eng::Director::getInstance()->runWithScene(screen.get());
        frames();
        return screen.get();
    }
    // Drags one finger from x 800 to x 400 in two steps of 200 points. Frames run after each
    // event, so the grid sees a press, a drag and a release one after another and not all in one
    // frame.
    static void swipeLeft() {
        auto* d = eng::Director::getInstance();
        d->queueInput({InputEvent::Type::TouchDown, 1, Point(800, 400)});
        frames();
        d->queueInput({InputEvent::Type::TouchMove, 1, Point(600, 400)});
        frames();
        d->queueInput({InputEvent::Type::TouchMove, 1, Point(400, 400)});
        frames();
        d->queueInput({InputEvent::Type::TouchUp, 1, Point(400, 400)});
        // At 60 frames a second 32 frames last 0.53 s, just past the page move, so callers find
        // the new page at rest.
        frames(32); // and the 0.5 s page move
    }
    // Looks a button up by its tag, which is the level number, whatever its page or place in the
    // list. A miss records a failure and returns null, but does not stop the test.
    eng::MenuItemSprite* button(int level) const {
        for (const auto& b : screen->getGrid()->getItems())
            if (b->getTag() == level) return b.get();
        ADD_FAILURE() << "no button " << level;
        return nullptr;
    }
    // Gives an empty string when no scene runs, so a comparison with a scene name fails normally
    // instead of dereferencing null.
    static std::string runningScene() {
        auto* s = eng::Director::getInstance()->getRunningScene();
        return s ? s->kindName() : "";
    }
    // The parts a level button carries: its number label, its marks, its lock.
    struct Parts {
        eng::Label* label = nullptr;
        std::vector<eng::Sprite*> marks;
        // Stays null on an unlocked button.
        eng::MenuItem* lock = nullptr;
    };
    // Sorts the button's direct children by type; anything deeper is not looked at. Marks keep the
    // order of the children, which the marks case relies on when it checks the j-th one. The
    // pointers are borrowed from the button.
    static Parts partsOf(eng::Node* b) {
        Parts p;
        for (const auto& child : b->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(child.get())) p.label = l;
            if (auto* s = dynamic_cast<eng::Sprite*>(child.get()); s && s->imageName() == "points.png")
                p.marks.push_back(s);
            if (auto* m = dynamic_cast<eng::MenuItem*>(child.get())) p.lock = m;
        }
        return p;
    }

    // A counted reference, so the screen and the raw pointers taken from it don't depend on the
    // director still holding the scene.
    eng::RefPtr<LevelSceneOne> screen;
};

// The stored values cover the lowest level, the first button of the second page, and a number
// beyond the last button: 30 must open all 24 and nothing more.
TEST_F(LevelSelectTest, StoredLevelUnlocksTheButtonsUpToIt) {
    struct Case { int stored; int unlocked; };
    for (const Case c : {Case{1, 1}, Case{9, 9}, Case{30, 24}}) {
        SCOPED_TRACE("level " + std::to_string(c.stored));
        store->setIntegerForKey("level", c.stored);
        open();
        ASSERT_EQ(screen->getGrid()->getItems().size(), 24u);
        for (int i = 1; i <= 24; ++i) {
            eng::MenuItemSprite* b = button(i);
            const Parts parts = partsOf(b);
            EXPECT_EQ(b->getNormalImage()->describeImage(), "LevelBase1.png");
            EXPECT_FLOAT_EQ(b->getScale(), 0.72f);
            ASSERT_TRUE(parts.label) << i;
            EXPECT_EQ(parts.label->getString(), std::to_string(i));
            if (i <= c.unlocked) {
                EXPECT_TRUE(parts.label->isVisible()) << i;
                EXPECT_EQ(parts.label->getFontName(), "Stencil Cargo Army.ttf");
                EXPECT_EQ(parts.marks.size(), 3u) << i;
                EXPECT_EQ(parts.lock, nullptr) << i;
            } else {
                // A locked button still has its number label, but hidden and in another font, so
                // the label's presence alone does not tell the two states apart.
                EXPECT_FALSE(parts.label->isVisible()) << i;
                EXPECT_EQ(parts.label->getFontName(), "Stark.ttf");
                EXPECT_TRUE(parts.marks.empty()) << i;
                ASSERT_TRUE(parts.lock) << i;
                EXPECT_EQ(parts.lock->describeImage(), "levelLockButton.png");
                EXPECT_FALSE(parts.lock->isEnabled());
            }
        }
        // Drops the director with its scene, so the next round's open() starts on a new one.
        eng::Director::purge();
    }
}

// The last two cases are the limits: 7 flags still give three green marks, and -1 gives none.
TEST_F(LevelSelectTest, MarksAreGreenForTheBestFlagsCappedAtThree) {
    struct Case { int flags; int green; };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{7, 3}, Case{-1, 0}}) {
        SCOPED_TRACE("FlagsinEachLevel5 = " + std::to_string(c.flags));
        // Opens buttons 5 and 6 both, since a locked button carries no marks to check.
        store->setIntegerForKey("level", 24);
        store->setIntegerForKey("FlagsinEachLevel5", c.flags);
        open();
        const Parts parts = partsOf(button(5));
        ASSERT_EQ(parts.marks.size(), 3u);
        for (int j = 0; j < 3; ++j) {
            eng::Sprite* mark = parts.marks[size_t(j)];
            // The marks climb to the right inside the button: the first at grid (42, 25), the
            // third at (92, 31), which is about (196.3, 74.4) in points.
            EXPECT_NEAR(mark->getPositionX(), float(42 + 25 * j) * fx, 1e-3);
            EXPECT_NEAR(mark->getPositionY(), float(25 + 3 * j) * fy, 1e-3);
            // With 2 flags, marks 0 and 1 are green and opaque, and mark 2 is red and dimmed.
            if (j < c.green) {
                EXPECT_EQ(mark->getColor(), eng::Color3B::GREEN) << j;
                EXPECT_EQ(mark->getOpacity(), 255) << j;
            } else {
                EXPECT_EQ(mark->getColor(), eng::Color3B::RED) << j;
                EXPECT_EQ(mark->getOpacity(), 155) << j;
            }
        }
        // A level never finished (no key) shows three dim red marks.
        for (const auto* mark : partsOf(button(6)).marks) EXPECT_EQ(mark->getColor(), eng::Color3B::RED);
        eng::Director::purge();
    }
}

TEST_F(LevelSelectTest, TappingLevelNineOnTheSecondPageStoresItAndOpensTheGame) {
    store->setIntegerForKey("level", 24);
    open();
    EXPECT_EQ(screen->getPageNumber(), 0) << "the grid reports page 0 when attached";
    swipeLeft();
    // Stops the case here if the page did not turn, because button 9 can't be tapped from the
    // first page.
    ASSERT_EQ(screen->getGrid()->getCurrentPage(), 1);
    EXPECT_EQ(screen->getPageNumber(), 1);

    tap(button(9));
    // Button 9 is the first on its page, so a place-based number would store 1 here.
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 9) << "the button's tag, not its place on the page";
    EXPECT_EQ(effects("sfx-play_level.mp3"), 1u);
    frames(1);
    EXPECT_LT(button(9)->getScale(), 0.72f) << "the button shrinks and grows first";
    // Four frames after the tap are still short of 0.1 s, which is six frames at 60 a second; the
    // three after the next check bring it to seven, just past it.
    frames(3);
    EXPECT_EQ(runningScene(), "LevelSceneOne");
    frames(3);
    EXPECT_EQ(runningScene(), "GameScene") << "about 0.1 s after the tap, nothing in between";
    EXPECT_EQ(store->getIntegerForKey("THEME_SELECTION"), 1);
}

TEST_F(LevelSelectTest, LockedButtonsOnlyShowTheirPressedLook) {
    open(); // level 1
    // The number of stored keys is compared later, which would reveal a new key under whatever
    // name.
    const auto before = store->entries().size();
    tap(button(2));
    tap(button(8));
    // A third of a second, well beyond the tenth an open button needs to leave the screen, so a
    // late scene change would show.
    frames(20);
    EXPECT_EQ(runningScene(), "LevelSceneOne");
    // 0 is what the key reads as while nothing has written it.
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 0);
    EXPECT_EQ(store->entries().size(), before);
    EXPECT_EQ(effects("sfx-play_level.mp3"), 0u);

    // An open button on the same screen still works after the locked ones were tapped.
    tap(button(1));
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 1);
}

TEST_F(LevelSelectTest, HomeButtonClicksAndLeavesAfterATenthBackKeyAtOnceAndSilently) {
    open();
    eng::Menu* home = screen->getHomeMenu();
    ASSERT_TRUE(home);
    auto* homeButton = dynamic_cast<eng::MenuItem*>(home->getChildByTag(1));
    ASSERT_TRUE(homeButton);
    EXPECT_FLOAT_EQ(homeButton->getScale(), 0.7f);
    EXPECT_NEAR(homeButton->getPositionX(), 30 * fx, 1e-3);
    EXPECT_NEAR(homeButton->getPositionY(), 292 * fy, 1e-3);
    tap(homeButton);
    EXPECT_EQ(effects("sfx-click.mp3"), 1u);
    // Four frames are too few for the tenth of a second, and eight in all are enough.
    frames(4);
    EXPECT_EQ(runningScene(), "LevelSceneOne");
    frames(4);
    EXPECT_EQ(runningScene(), "MenuScene");

    eng::Director::purge();
    open();
    auto* d = eng::Director::getInstance();
    d->queueInput({InputEvent::Type::KeyDown, 0, {}, eng::KeyCode::KEY_BACK});
    d->queueInput({InputEvent::Type::KeyUp, 0, {}, eng::KeyCode::KEY_BACK});
    frames(2);
    EXPECT_EQ(runningScene(), "MenuScene") << "the next frame";
    // The one click counted is still that of the home button in the first half; the count carries
    // over the purge.
    EXPECT_EQ(effects("sfx-click.mp3"), 1u) << "no sound for the back key";
}

TEST_F(LevelSelectTest, ScreenLayout) {
    open();
    SlidingMenuGrid* grid = screen->getGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->getRotation(), -3);
    EXPECT_EQ(grid->getLocalZOrder(), 1);
    EXPECT_EQ(grid->getPosition(), Point(90 * fx, 190 * fy));
    EXPECT_EQ(grid->getPageCount(), 3);
    ASSERT_TRUE(screen->getBackground());
    EXPECT_EQ(screen->getBackground()->getLocalZOrder(), -1);

    // Keyed by image, so sprites sharing one overwrite each other; that is why the dots are
    // counted separately.
    std::map<std::string, eng::Node*> sprites;
    int dots = 0;
    for (const auto& child : screen->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(child.get())) {
            sprites[s->imageName()] = s;
            if (s->imageName() == "scrollingButton.png") {
                ++dots;
                EXPECT_FALSE(s->isVisible()) << "the screen shows no page indicator";
            }
        }
    EXPECT_EQ(dots, 2);
    ASSERT_TRUE(sprites.count("campaign_normal.png"));
    EXPECT_EQ(sprites["campaign_normal.png"]->getLocalZOrder(), 4);
    EXPECT_EQ(sprites["campaign_normal.png"]->getPosition(), Point(240 * fx, 300 * fy));
    ASSERT_TRUE(sprites.count("levelframe.png"));
    EXPECT_EQ(sprites["levelframe.png"]->getPosition(), Point(240 * fx, 160 * fy));

    eng::Sprite* runner = screen->getRunner();
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->getRotation(), -7);
    EXPECT_EQ(runner->getPosition(), Point(48 * fx, 57.5f * fy));
    std::set<std::string> shown;
    // Even at one frame a round, 40 rounds last 0.67 s, longer than the 0.60 s that 14 images of
    // 0.043 s take, so a whole cycle is seen.
    for (int f = 0; f < 40; ++f) {
        frames();
        shown.insert(runner->imageName());
    }
    EXPECT_EQ(shown.size(), 14u) << "PlayerType 1 runs the 14 ipad frames, 0.043 s each";
    EXPECT_TRUE(shown.count("run_14-ipad.png"));
}

// While pages slide the buttons show only over the frame: the grid draws inside a
// rectangle that holds every button of each page at rest and none of the others'.
TEST_F(LevelSelectTest, TheGridDrawsOnlyOverTheFrameHoldingTheRestingPageWhole) {
    store->setIntegerForKey("level", 24);
    open();
    SlidingMenuGrid* grid = screen->getGrid();
    ASSERT_TRUE(grid->isClipped());
    const eng::Rect clip = grid->getClipRect();
    // Two opposite corners are enough, as both rectangles are upright.
    auto inside = [&clip](const eng::Rect& r) {
        return clip.containsPoint(r.origin) && clip.containsPoint(Point(r.getMaxX(), r.getMaxY()));
    };
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        for (int level = 1; level <= 24; ++level) {
            const eng::Rect box = button(level)->getWorldBoundingBox();
            // Eight levels to a page: 16 gives 15 / 8 = 1 and 17 gives 16 / 8 = 2.
            const bool shown = (level - 1) / 8 == page;
            EXPECT_EQ(inside(box), shown) << "level " << level << " at " << box.origin.x << "," << box.origin.y << " "
                                          << box.size.width << "x" << box.size.height;
            if (!shown) {
                // Stricter than not being inside: a button half over the edge would pass the check
                // above but fail here.
                EXPECT_FALSE(clip.intersectsRect(box)) << "level " << level;
            }
        }
        swipeLeft();
    }
}

TEST_F(LevelSelectTest, TheSceneryScrollsAtAConstantPace) {
    open();
    Background* bg = screen->getBackground();
    ASSERT_TRUE(bg && bg->getLayer1() && bg->getLayer2());
    // The layers have already moved during open(), so the distances are measured from here and not
    // from zero.
    const float far = bg->getLayer1()->getViewOffset().x, near = bg->getLayer2()->getViewOffset().x;
    const int count = bg->getEffectsCount();
    frames(10);
    EXPECT_NEAR(bg->getLayer1()->getViewOffset().x - far, 7.5f, 1e-3) << "0.75 points a frame";
    EXPECT_NEAR(bg->getLayer2()->getViewOffset().x - near, 22.5f, 1e-3) << "2.25 points a frame";
    EXPECT_EQ(bg->getEffectsCount(), count + 10) << "one scenery step a frame";
}

// ---------------------------------------------------------------- a whole run

json run(const test::TempDir& dir, long frames, const std::string& script) {
    // One complete launcher run whose final state is read back from the dump. The fixed seed makes
    // a repeated script play out the same way, which the staged runs below build on. Calls given
    // the same dir share its data folder.
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dir.file("data");
    o.seed = 4;
    o.dumpFile = dir.file("out.json");
    if (!script.empty()) o.inputFile = dir.write("in.txt", script);
    // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
    EXPECT_EQ(desktop::runGame(o), 0);
    std::ifstream in(dir.file("out.json"));
    return json::parse(in);
}

// Gives the point as "x y", ready to paste into an input script line. The first visible match
// wins, and an empty image or text switches that criterion off. Plain sprites are passed over in
// the image search, so a decoration with the same picture is not taken for the button.
std::string centreOf(const json& dump, const std::string& image, const std::string& text = "") {
    for (const auto& n : dump["nodes"]) {
        if (n["visible"] != true) continue;
        if (!image.empty() && n["image"] == image && n["kind"] != "Sprite")
            return std::to_string(n["x"].get<double>()) + " " + std::to_string(n["y"].get<double>());
        if (!text.empty() && n["text"] == text)
            return std::to_string(n["x"].get<double>()) + " " + std::to_string(n["y"].get<double>());
    }
    ADD_FAILURE() << "nothing drawn showing " << image << text;
    // Keeps the script line complete after the failure is recorded.
    return "0 0";
}

// Works in stages: each run starts again from the launch, repeats the earlier touches and goes one
// step further, with the next tap's position read from the previous run's dump. The last two runs
// branch from the same selection screen at frame 250, one into level 1 and one back to the menu.
TEST(LevelSelectRun, MenuToLevelOneAndTheBackKeyToTheMenu) {
    test::TempDir dir;
    const std::string city = centreOf(run(dir, 200, ""), "campaign_normal.png");
    const std::string script = "200 down 1 " + city + "\n201 up 1 " + city + "\n";
    json selection = run(dir, 240, script);
    ASSERT_EQ(selection["scene"], "LevelSceneOne");
    EXPECT_EQ(selection["settings"]["THEME_SELECTION"], 1);
    const std::string one = centreOf(selection, "", "1"); // the number on button 1

    json level = run(dir, 300, script + "250 down 1 " + one + "\n251 up 1 " + one + "\n");
    EXPECT_EQ(level["scene"], "GameScene");
    EXPECT_EQ(level["settings"]["CurrentLevel"], 1);

    json back = run(dir, 300, script + "250 back\n");
    EXPECT_EQ(back["scene"], "MenuScene");
}

} // namespace
