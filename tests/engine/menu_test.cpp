// Menus driven by queued touches: when an item activates, what it shows while held, and
// which menus take no touch at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "input/EventDispatcher.h"
#include "scene/Menu.h"

using namespace eng;

namespace {

// An 80 × 40 image item at the menu's origin; the menu sits at the centre of the screen,
// so the item covers x 472..552, y 364..404.
constexpr Vec2 kOnItem{512, 384};
constexpr Vec2 kOffItem{700, 600};

class MenuTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        image("btn.png", 80, 40);
        image("btn_on.png", 80, 40);
        item = MenuItemImage::create("btn.png", "btn_on.png", [this](Ref*) { ++activations; });
        ASSERT_TRUE(item);
        menu = Menu::createWithItem(item.get());
        holder = Layer::create();
        holder->addChild(menu.get());
        scene().addChild(holder.get(), 1);

        // Below the menu: sees every touch the menu does not swallow.
        below = Node::create();
        scene().addChild(below.get(), 0);
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++reachedBelow;
            return false;
        };
        dispatcher().addEventListenerWithSceneGraphPriority(l.get(), below.get());
    }
    void TearDown() override {
        item.reset();
        menu.reset();
        holder.reset();
        below.reset();
        CoreTest::TearDown();
    }
    static EventDispatcher& dispatcher() { return director().getEventDispatcher(); }
    bool showsPressed() const {
        return item->getSelectedImage()->isVisible() && !item->getNormalImage()->isVisible();
    }

    RefPtr<MenuItemImage> item;
    RefPtr<Menu> menu;
    RefPtr<Layer> holder;
    RefPtr<Node> below;
    int activations = 0;
    int reachedBelow = 0;
};

// ---------------------------------------------------------------- activation

struct Step {
    InputEvent::Type type;
    Vec2 at;
};

struct GestureCase {
    const char* name;
    std::vector<Step> steps;
    int activations;
};

class Gesture : public MenuTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gesture, ActivatesOnlyWhenLiftedOnTheItem) {
    for (const Step& s : GetParam().steps) {
        queueTouch(s.type, 1, s.at);
        frames();
        if (s.type != InputEvent::Type::TouchUp) {
            EXPECT_EQ(activations, 0) << "before the finger is lifted";
        }
    }
    EXPECT_EQ(activations, GetParam().activations);
    EXPECT_FALSE(item->isSelected());
    EXPECT_FALSE(showsPressed());
}

using T = InputEvent::Type;
INSTANTIATE_TEST_SUITE_P(
    Menus, Gesture,
    ::testing::Values(
        GestureCase{"tap", {{T::TouchDown, kOnItem}, {T::TouchUp, kOnItem}}, 1},
        GestureCase{"tap_near_the_corner", {{T::TouchDown, {473, 365}}, {T::TouchUp, {551, 403}}}, 1},
        GestureCase{"slide_off_and_lift",
                    {{T::TouchDown, kOnItem}, {T::TouchMove, kOffItem}, {T::TouchUp, kOffItem}},
                    0},
        GestureCase{"lift_elsewhere_without_a_move", {{T::TouchDown, kOnItem}, {T::TouchUp, kOffItem}}, 0},
        GestureCase{"slide_off_and_back",
                    {{T::TouchDown, kOnItem}, {T::TouchMove, kOffItem}, {T::TouchMove, {530, 390}},
                     {T::TouchUp, {530, 390}}},
                    1},
        GestureCase{"begin_off_and_slide_on",
                    {{T::TouchDown, kOffItem}, {T::TouchMove, kOnItem}, {T::TouchUp, kOnItem}},
                    0},
        GestureCase{"cancelled", {{T::TouchDown, kOnItem}, {T::TouchCancel, kOnItem}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ShowsThePressedImageWhileTheFingerIsOnTheItem) {
    EXPECT_FALSE(showsPressed());
    touchDown(1, kOnItem);
    EXPECT_TRUE(showsPressed());
    EXPECT_EQ(item->describeImage(), "btn_on.png");
    EXPECT_EQ(reachedBelow, 0) << "the menu swallows a touch it takes";
    touchMove(1, kOffItem);
    EXPECT_FALSE(showsPressed());
    EXPECT_EQ(item->describeImage(), "btn.png");
    touchMove(1, kOnItem + Vec2(20, 0));
    EXPECT_TRUE(showsPressed());
    touchUp(1, kOnItem + Vec2(20, 0));
    EXPECT_FALSE(showsPressed());
    EXPECT_EQ(activations, 1);
}

// The callback takes the menu out of the tree while the menu is handling the touch; nothing
// else holds the menu, so it goes right there.
TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    item->setCallback([this](Ref*) {
        ++activations;
        holder->removeAllChildren();
    });
    menu.reset();
    item.reset();
    touchDown(1, kOnItem);
    touchUp(1, kOnItem);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    touchDown(1, kOnItem); // the menu is gone: the touch reaches the node below
    touchUp(1, kOnItem);
    EXPECT_EQ(reachedBelow, 1);
    EXPECT_EQ(activations, 1);
}

// ---------------------------------------------------------------- menus that take nothing

struct InertCase {
    const char* name;
    std::function<void(Layer& parent, Menu& menu, MenuItem& item)> make;
};

class Inert : public MenuTest, public ::testing::WithParamInterface<InertCase> {};

TEST_P(Inert, TakesNoTouch) {
    GetParam().make(*holder, *menu, *item);
    touchDown(1, kOnItem);
    EXPECT_FALSE(item->isSelected());
    touchUp(1, kOnItem);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(reachedBelow, 1) << "the touch goes on to what lies below";
}

INSTANTIATE_TEST_SUITE_P(
    Menus, Inert,
    ::testing::Values(InertCase{"menu_disabled", [](Layer&, Menu& m, MenuItem&) { m.setEnabled(false); }},
                      InertCase{"menu_hidden", [](Layer&, Menu& m, MenuItem&) { m.setVisible(false); }},
                      InertCase{"parent_hidden", [](Layer& p, Menu&, MenuItem&) { p.setVisible(false); }},
                      InertCase{"item_disabled", [](Layer&, Menu&, MenuItem& i) { i.setEnabled(false); }},
                      InertCase{"item_hidden", [](Layer&, Menu&, MenuItem& i) { i.setVisible(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- hit test

struct HitCase {
    Vec2 point;
    bool hit;
};

class HitTest : public MenuTest, public ::testing::WithParamInterface<HitCase> {};

// The item's own shape decides, however it is placed: here in a menu inside a layer scaled
// 0.79 about the centre with a view offset of (20, 0), the item at (200, 100) in the menu,
// scaled 1.5 and turned a quarter. On screen its centre is at (654.2, 463) and it covers
// 47.4 points across and 94.8 points up. (690, 463) would be on it without the view offset,
// (684.2, 463) without the turn.
TEST_P(HitTest, UsesTheItemsOwnCoordinates) {
    holder->setScale(0.79f);
    holder->setViewOffset(Vec2(20, 0));
    item->setPosition(200, 100);
    item->setScale(1.5f);
    item->setRotation(90);
    touchDown(1, GetParam().point);
    EXPECT_EQ(item->isSelected(), GetParam().hit);
    touchUp(1, GetParam().point);
    EXPECT_EQ(activations, GetParam().hit ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Menus, HitTest,
                         ::testing::Values(HitCase{{654.2f, 463}, true}, HitCase{{654.2f, 463 + 45}, true},
                                           HitCase{{654.2f + 22, 463 - 45}, true}, HitCase{{654.2f + 30, 463}, false},
                                           HitCase{{654.2f, 463 + 50}, false},
                                           HitCase{{690, 463}, false}));

} // namespace

// ---------------------------------------------------------------- a touch id that goes down twice

// Some touch drivers (and scripts) send a second down for a touch that never came up.
// The first touch is cancelled for its claimant: the menu stops tracking it and takes
// taps and the Return key again.
struct DuplicateDownCase {
    const char* name;
    Vec2 secondDown;
    int activationsOfTheSecond; // the second down is a touch of its own, lifted where it went down
    bool returnKey;             // the menu is then used with the keyboard, else with a tap
};

class DuplicateDown : public MenuTest, public ::testing::WithParamInterface<DuplicateDownCase> {};

TEST_P(DuplicateDown, TheFirstTouchIsCancelledAndTheMenuTakesInputAgain) {
    // Below the menu, like a game layer: claims whatever reaches it.
    auto catchAll = Node::create();
    scene().addChild(catchAll.get(), -1);
    auto l = EventListenerTouchOneByOne::create();
    int claimedBelow = 0;
    l->onTouchBegan = [&](Touch*, Event*) { return ++claimedBelow > 0; };
    dispatcher().addEventListenerWithSceneGraphPriority(l.get(), catchAll.get());

    touchDown(1, kOnItem);
    touchDown(1, GetParam().secondDown);
    touchUp(1, GetParam().secondDown);
    const int before = GetParam().activationsOfTheSecond;
    EXPECT_EQ(activations, before) << "the cancelled touch activates nothing";
    EXPECT_FALSE(item->isSelected());
    if (GetParam().returnKey) {
        for (int i = 0; i < 2 && activations == before; ++i) { // the first press may only focus it
            queueKey(KeyCode::KEY_ENTER);
            frames();
        }
    } else {
        touchDown(2, kOnItem);
        touchUp(2, kOnItem);
    }
    EXPECT_EQ(activations, before + 1);
    catchAll->removeFromParent();
}

INSTANTIATE_TEST_SUITE_P(Menus, DuplicateDown,
                         ::testing::Values(DuplicateDownCase{"again_on_the_item_then_a_tap", kOnItem, 1, false},
                                           DuplicateDownCase{"elsewhere_then_a_tap", kOffItem, 0, false},
                                           DuplicateDownCase{"elsewhere_then_return", kOffItem, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });
