// The paged grid of level buttons, driven through the engine's real touch dispatch: layout
// of complete pages, taps against drags, the 150-point follow threshold, snapping back at
// the ends, the refusal strips and the refusal while a page moves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/AppGlobals.h"
#include "menus/SlidingMenuGrid.h"
#include "assets/FileUtils.h"
#include "director/Director.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "storage/SettingsStore.h"

namespace {

using eng::InputEvent;
using eng::Point;

// At this step the half-second page move takes 30 frames; the tests run 31 so that rounding in the
// summed time cannot leave it unfinished.
constexpr float kFrame = 1.0f / 60.0f;

class SlidingMenuGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = eng::SettingsStore::openInMemory();
        // The global holds a plain pointer while the fixture owns the store, so TearDown has to
        // clear it before the members are destroyed.
        eng::UserDefault::setInstance(store.get());
        eng::FileUtils::getInstance().setSearchRoots({MIRELOCK_SOURCE_DIR "/Resources"});
        // The scale from a 480 x 320 layout to the 1024 x 768 surface, about 2.13 and 2.4.
        // `origin` and `spacing` below use the same ratios and must change along with these.
        mXOffsetFactor = xOff = 1024.0f / 480.0f;
        mYOffsetFactor = yOff = 768.0f / 320.0f;
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene.get());
    }
    void TearDown() override {
        eng::Director::purge();
        eng::UserDefault::setInstance(nullptr);
    }

    // A grid of `count` level buttons, 4 x 2 a page, as the level selection lays them out;
    // every activation is recorded by tag.
    SlidingMenuGrid* makeGrid(int count, bool vertical = false) {
        // The items get no tags here; the grid numbers them from 1 when it is built, and the
        // callback reads the tag at activation time.
        SlidingMenuGrid::Items items;
        for (int i = 0; i < count; ++i) {
            auto item = eng::MenuItemImage::create("LevelBase1.png", "LevelBase1.png", [this](eng::Ref* sender) {
                activated.push_back(static_cast<eng::Node*>(sender)->getTag());
            });
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_TRUE(item) << "the shipped button image";
            items.push_back(item);
        }
        grid = SlidingMenuGrid::menuWithArray(items, 4, 2, origin, spacing, vertical);
        scene->addChild(grid.get(), 1);
        return grid.get();
    }

    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(kFrame);
    }
    // Only queues the event, as finger 1; it is dispatched when a later frame runs.
    static void queue(InputEvent::Type type, Point p) { eng::Director::getInstance()->queueInput({type, 1, p}); }
    // A touch that begins at `from`, moves in steps to `from + (dx, dy)` and ends there.
    static void drag(Point from, float dx, float dy = 0, bool lift = true) {
        // Every event gets a frame of its own, so the grid sees them one at a time. The moves go
        // in quarters: a drag of -150 passes -37.5, -75 and -112.5 and reaches the threshold with
        // the last one.
        queue(InputEvent::Type::TouchDown, from);
        frames();
        const int steps = 4;
        for (int s = 1; s <= steps; ++s) {
            queue(InputEvent::Type::TouchMove, from + Point(dx, dy) * (float(s) / steps));
            frames();
        }
        // Without the lift the finger stays down, so a test can look at the grid in mid-drag or
        // end the touch another way.
        if (lift) {
            queue(InputEvent::Type::TouchUp, from + Point(dx, dy));
            frames();
        }
    }
    static void tap(Point p) { drag(p, 0); }

    // Where button `tag` is drawn now, on the design surface.
    Point centreOf(int tag) const {
        for (const auto& item : grid->getItems())
            if (item->getTag() == tag) {
                // The world box includes the grid's current scroll position, so the point is right
                // for a tap on other pages and during a move too.
                const eng::Rect box = item->getWorldBoundingBox();
                return Point(box.getMidX(), box.getMidY());
            }
        ADD_FAILURE() << "no button " << tag;
        return Point();
    }

    std::unique_ptr<eng::SettingsStore> store;
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<SlidingMenuGrid> grid;
    std::vector<int> activated;
    // Comes to (192, 456), with columns about 213.3 and rows 216 apart.
    const Point origin{90 * 1024.0f / 480.0f, 190 * 768.0f / 320.0f};
    const Point spacing{100 * 1024.0f / 480.0f, 90 * 768.0f / 320.0f};
};

TEST_F(SlidingMenuGridTest, LaysOutCompletePagesOneSceneWidthApartAndLower) {
    makeGrid(24);
    EXPECT_EQ(grid->getPageCount(), 3);
    EXPECT_EQ(grid->getCurrentPage(), 0);
    EXPECT_EQ(grid->getPosition(), origin);

    struct Case { int index; int column, row, page; };
    // With 8 buttons a page, index 13 is the sixth on page 1: column 1, row 1. That puts it at x =
    // 213.3 + 1024 = 1237.3 and y = -43.2 - 216 = -259.2.
    const Case cases[] = {{0, 0, 0, 0}, {3, 3, 0, 0}, {4, 0, 1, 0}, {7, 3, 1, 0},
                          {8, 0, 0, 1}, {13, 1, 1, 1}, {16, 0, 0, 2}, {23, 3, 1, 2}};
    for (const auto& c : cases) {
        const auto& item = grid->getItems()[size_t(c.index)];
        EXPECT_EQ(item->getTag(), c.index + 1) << "tags count from 1";
        EXPECT_TRUE(item->getParent() == grid.get());
        const Point expected(float(c.column) * spacing.x + float(c.page) * 1024.0f,
                             -float(c.page) * 43.2f - float(c.row) * spacing.y);
        EXPECT_NEAR(item->getPositionX(), expected.x, 1e-3) << "button " << c.index;
        EXPECT_NEAR(item->getPositionY(), expected.y, 1e-3) << "button " << c.index;
    }
}

TEST_F(SlidingMenuGridTest, VerticalPagingStacksPagesOneSceneHeightApart) {
    makeGrid(16, true);
    EXPECT_TRUE(grid->IsVerticallyPaged());
    EXPECT_EQ(grid->getPageCount(), 2);
    const auto& first = grid->getItems()[9]; // page 1, column 1, row 0
    EXPECT_NEAR(first->getPositionX(), spacing.x, 1e-3);
    EXPECT_NEAR(first->getPositionY(), 768.0f, 1e-3);
    grid->moveToCurrentPage();
    // On page 0 the current page's position is the origin, and with vertical paging the offset
    // goes to y: 456 - 30 = 426.
    EXPECT_EQ(grid->GetPositionOfCurrentPageWithOffset(-30), Point(origin.x, origin.y - 30));
}

TEST_F(SlidingMenuGridTest, ATapActivatesTheButtonAndA149PointDragIsStillATap) {
    makeGrid(24);
    tap(centreOf(6));
    EXPECT_EQ(activated, std::vector<int>{6});

    activated.clear();
    // The finger ends 149 points to the right, most of a column away, yet the button under the
    // first touch is the one activated.
    drag(centreOf(2), 149);
    EXPECT_EQ(activated, std::vector<int>{2}) << "the button the touch began on";
    EXPECT_EQ(grid->getPosition(), origin) << "the pages never followed";
    EXPECT_FALSE(grid->isPageMoving());
}

TEST_F(SlidingMenuGridTest, A150PointDragMovesThePagesAndActivatesNothing) {
    makeGrid(24);
    const Point start = centreOf(3);
    drag(start, -150, 0, false);
    // The threshold is inclusive, and once it is reached the pages take the whole 150 points, not
    // just the part beyond it.
    EXPECT_NEAR(grid->getPositionX(), origin.x - 150, 1e-3) << "the pages follow the finger";
    queue(InputEvent::Type::TouchUp, start + Point(-150, 0));
    frames();
    EXPECT_TRUE(activated.empty());
    // The page number changes at the release, before the animation has run; the position catches
    // up over the following frames.
    EXPECT_EQ(grid->getCurrentPage(), 1);
    EXPECT_TRUE(grid->isPageMoving());

    frames(31); // the move takes 0.5 s
    EXPECT_FALSE(grid->isPageMoving());
    EXPECT_NEAR(grid->getPositionX(), origin.x - 1024, 1e-3);
    // Paging changes x alone, so the 43.2 points by which each further page is laid out lower stay
    // visible on screen.
    EXPECT_NEAR(grid->getPositionY(), origin.y, 1e-3);

    tap(centreOf(10));
    EXPECT_EQ(activated, std::vector<int>{10}) << "page 1 shows buttons 9 to 16";
}

TEST_F(SlidingMenuGridTest, SwipesPastTheFirstAndTheLastPageSnapBack) {
    makeGrid(24);
    const Point middle(512, 400);
    struct Step { float dx; int page; };
    // Right on page 0 stays; left twice reaches page 2; left again stays; right goes back.
    const Step steps[] = {{300, 0}, {-300, 1}, {-300, 2}, {-300, 2}, {200, 1}};
    // Each step must settle before the next drag, because touches during a page move are refused.
    // A swipe past either end also animates, back to the page it came from.
    for (const auto& s : steps) {
        drag(middle, s.dx);
        EXPECT_EQ(grid->getCurrentPage(), s.page) << "after a drag of " << s.dx;
        frames(31);
        EXPECT_NEAR(grid->getPositionX(), origin.x - 1024.0f * float(s.page), 1e-3) << "settled on the page";
    }
    EXPECT_TRUE(activated.empty());
}

TEST_F(SlidingMenuGridTest, OnlyCompletePagesCanBeReached) {
    makeGrid(20); // 2 full pages and 4 buttons of a third
    EXPECT_EQ(grid->getPageCount(), 2);
    EXPECT_NEAR(grid->getItems()[16]->getPositionX(), 2048.0f, 1e-3) << "laid out on the third page";
    // The first drag turns to page 1. The other two try to go on to the four leftover buttons,
    // which are laid out but belong to no countable page, and snap back.
    for (int i = 0; i < 3; ++i) {
        drag(Point(512, 400), -400);
        frames(31);
    }
    EXPECT_EQ(grid->getCurrentPage(), 1);
}

TEST_F(SlidingMenuGridTest, TouchesInTheTopAndBottomStripsReachTheControlsBelow) {
    makeGrid(24);
    // A button under the grid (drawn first) covering the whole screen height at the left.
    std::vector<float> pressedAt;
    auto under = eng::MenuItemImage::create("LevelBase1.png", "LevelBase1.png", [](eng::Ref*) {});
    ASSERT_TRUE(under);
    // Stretched to four times its height, so the same button lies under both strips and the band
    // between them.
    under->setScale(1.0f, 4.0f);
    under->setPosition(Point(200, 384));
    auto menu = eng::Menu::createWithItem(under.get());
    menu->setPosition(Point(0, 0));
    under->setCallback([&pressedAt](eng::Ref*) { pressedAt.push_back(0); });
    // Below the grid's order of 1, so the grid is offered each touch first and the button hears
    // only of those it refuses.
    scene->addChild(menu.get(), 0);

    for (float y : {700.0f, 100.0f}) {
        tap(Point(200, y));
        EXPECT_EQ(pressedAt.size(), 1u) << "y " << y << " is not the grid's";
        pressedAt.clear();
        drag(Point(200, y), -400);
        frames(31);
        EXPECT_EQ(grid->getCurrentPage(), 0) << "a drag starting at y " << y << " turns no page";
        // The drag may have pressed the button below as well; that is not checked here, so the
        // record is emptied for the next round.
        pressedAt.clear();
    }
    // Inside the band the grid swallows the touch.
    tap(Point(200, 400));
    EXPECT_TRUE(pressedAt.empty());
}

TEST_F(SlidingMenuGridTest, TouchesDuringThePageMoveAreRefused) {
    makeGrid(24);
    drag(Point(512, 400), -300);
    ASSERT_TRUE(grid->isPageMoving());
    // The tap below takes six frames, so it begins and ends within the 30-frame move. With the 20
    // frames after it, at least 36 have passed and the move is over.
    frames(10);
    const Point during = centreOf(10);
    tap(during);
    EXPECT_TRUE(activated.empty()) << "refused while the page moves";
    frames(20);
    ASSERT_FALSE(grid->isPageMoving());
    tap(centreOf(10));
    EXPECT_EQ(activated, std::vector<int>{10});
}

TEST_F(SlidingMenuGridTest, ACancelledSwipeIsSettledByTheEndOfTheNextTouch) {
    makeGrid(24);
    drag(Point(512, 400), -300, 0, false);
    eng::Director::getInstance()->queueInput({InputEvent::Type::TouchCancel, 1, Point(212, 400)});
    frames();
    // The cancel neither snaps back nor turns the page: the grid rests 300 points left of its
    // origin and still counts as swiping.
    EXPECT_NEAR(grid->getPositionX(), origin.x - 300, 1e-3) << "left where the drag was";
    EXPECT_TRUE(grid->isSwiping());

    // The next touch, even a plain tap on a button, ends as that swipe.
    tap(centreOf(2));
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(grid->getCurrentPage(), 1);
}

TEST_F(SlidingMenuGridTest, ASecondFingerDoesNotMoveTheDragStart) {
    makeGrid(24);
    queue(InputEvent::Type::TouchDown, Point(600, 400));
    frames();
    // Had this touch replaced the start, the move to 440 would count as 340 points right from x =
    // 100 and the grid would stay on page 0.
    eng::Director::getInstance()->queueInput({InputEvent::Type::TouchDown, 2, Point(100, 400)});
    frames();
    queue(InputEvent::Type::TouchMove, Point(440, 400));
    frames();
    queue(InputEvent::Type::TouchUp, Point(440, 400));
    frames();
    EXPECT_EQ(grid->getCurrentPage(), 1) << "the first finger dragged 160 points left";
}

} // namespace
