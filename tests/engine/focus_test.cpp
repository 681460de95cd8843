// Keyboard focus over menus, driven by queued keys through the director: which items it
// reaches, where the arrows and Tab take it, that Enter taps like a finger, when the ring
// shows, modal dialogs, preferred items and containers that page their items into view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "input/EventDispatcher.h"
#include "scene/FocusNavigator.h"
#include "scene/Menu.h"

using namespace eng;

namespace {

// Shows one of its two children at a time; each stands 1024 points right of the last.
class TwoPages : public Layer {
public:
    bool canRevealItem(const Node* item) const override { return isAncestorOf(item); }
    void revealItem(Node* item) override {
        revealed.push_back(item);
        Node* page = item;
        while (page->getParent() != this) page = page->getParent();
        setPosition(Vec2(-page->getPositionX(), 0));
    }
    std::vector<Node*> revealed;
};

class FocusTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        image("btn.png", 80, 40);
    }
    void TearDown() override {
        menus.clear();
        CoreTest::TearDown();
    }

    // A menu of 80 x 40 items at these centres, each counting its activations by name.
    Menu* addMenu(const std::vector<std::pair<std::string, Vec2>>& items, Node* parent = nullptr, int z = 0) {
        auto menu = Menu::create();
        menu->setPosition(Vec2(0, 0));
        for (const auto& [name, at] : items) {
            auto item = MenuItemImage::create("btn.png", "btn.png", [this, name = name](Ref*) { taps.push_back(name); });
            item->setPosition(at);
            item->setName(name);
            menu->addChild(item.get());
        }
        (parent ? parent : &scene())->addChild(menu.get(), z);
        menus.push_back(menu);
        return menu.get();
    }
    static MenuItem* named(Menu* menu, const std::string& name) {
        for (const auto& c : menu->getChildren())
            if (c->getName() == name) return static_cast<MenuItem*>(c.get());
        return nullptr;
    }
    static void press(KeyCode k) {
        director().queueInput({InputEvent::Type::KeyDown, 0, {}, k});
        director().queueInput({InputEvent::Type::KeyUp, 0, {}, k});
        frames();
    }
    static std::string focusedName() {
        MenuItem* item = director().getFocusNavigator().focused();
        return item ? item->getName() : "";
    }

    std::vector<RefPtr<Menu>> menus;
    std::vector<std::string> taps;
};

// Three items in a row and one below the middle.
//   a (200,500)   b (500,500)   c (800,520)
//                 d (520,200)
TEST_F(FocusTest, ArrowsGoToTheNearestItemThatWayAndTabGoesRoundInDrawOrder) {
    addMenu({{"a", {200, 500}}, {"b", {500, 500}}, {"c", {800, 520}}, {"d", {520, 200}}});
    press(KeyCode::KEY_TAB);
    EXPECT_EQ(focusedName(), "a") << "the first key shows the focus on the first item";
    struct Step { KeyCode key; const char* then; };
    const Step steps[] = {
        {KeyCode::KEY_RIGHT_ARROW, "b"}, {KeyCode::KEY_RIGHT_ARROW, "c"}, {KeyCode::KEY_RIGHT_ARROW, "c"},
        {KeyCode::KEY_DOWN_ARROW, "d"},  {KeyCode::KEY_UP_ARROW, "b"},    {KeyCode::KEY_LEFT_ARROW, "a"},
        {KeyCode::KEY_UP_ARROW, "a"},    {KeyCode::KEY_TAB, "b"},         {KeyCode::KEY_TAB, "c"},
        {KeyCode::KEY_TAB, "d"},         {KeyCode::KEY_TAB, "a"},
    };
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(focusedName(), s.then);
    }
    EXPECT_TRUE(taps.empty()) << "moving taps nothing";
}

TEST_F(FocusTest, OnlyItemsAPlayerCouldTapTakeTheFocus) {
    Menu* menu = addMenu({{"ok", {100, 100}}, {"disabled", {200, 100}}, {"hidden", {300, 100}},
                          {"clear", {400, 100}}, {"decoration", {500, 100}}, {"offscreen", {1100, 100}}});
    named(menu, "disabled")->setEnabled(false);
    named(menu, "hidden")->setVisible(false);
    named(menu, "clear")->setOpacity(0);
    named(menu, "decoration")->setCallback(nullptr);
    Menu* off = addMenu({{"in a disabled menu", {600, 100}}});
    off->setEnabled(false);
    Menu* gone = addMenu({{"in a hidden menu", {700, 100}}});
    gone->setVisible(false);

    std::vector<Node*> roots{&scene()};
    const auto items = FocusNavigator::candidates(roots);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->getName(), "ok");
}

// Enter and Space are a finger's tap at the item's centre: pressed on the key's press,
// lifted on its release, and taken by whatever would take that finger.
TEST_F(FocusTest, EnterAndSpaceTapTheFocusedItemThroughTheDispatcher) {
    Menu* menu = addMenu({{"a", {300, 300}}, {"b", {600, 300}}});
    press(KeyCode::KEY_TAB); // shows the focus on a
    director().queueInput({InputEvent::Type::KeyDown, 0, {}, KeyCode::KEY_ENTER});
    frames();
    EXPECT_TRUE(named(menu, "a")->isSelected()) << "held down while the key is";
    EXPECT_TRUE(taps.empty());
    director().queueInput({InputEvent::Type::KeyUp, 0, {}, KeyCode::KEY_ENTER});
    frames();
    EXPECT_EQ(taps, std::vector<std::string>{"a"});

    press(KeyCode::KEY_RIGHT_ARROW);
    press(KeyCode::KEY_SPACE);
    EXPECT_EQ(taps, (std::vector<std::string>{"a", "b"}));

    // A layer over b that swallows every touch, as a dialog's backdrop does.
    auto cover = Layer::create();
    scene().addChild(cover.get(), 5);
    auto swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(swallow.get(), cover.get());
    press(KeyCode::KEY_ENTER);
    EXPECT_EQ(taps.size(), 2u) << "the cover took the tap, as it would a finger's";
}

TEST_F(FocusTest, TheRingShowsFromAKeyUntilATouchAndTheFirstEnterOnlyShowsIt) {
    addMenu({{"a", {300, 300}}});
    auto& focus = director().getFocusNavigator();
    press(KeyCode::KEY_ENTER);
    EXPECT_TRUE(focus.isShown());
    EXPECT_TRUE(taps.empty()) << "the first Enter shows where the focus is";
    touchDown(1, {900, 700});
    touchUp(1, {900, 700});
    EXPECT_FALSE(focus.isShown()) << "the mouse hides the ring";
    press(KeyCode::KEY_ENTER);
    EXPECT_TRUE(taps.empty()) << "and the next Enter shows it again first";
    press(KeyCode::KEY_ENTER);
    EXPECT_EQ(taps.size(), 1u);

    test::RecordingRenderer shown;
    director().drawScene(shown);
    const size_t withRing = shown.rects.size();
    touchDown(1, {900, 700});
    touchUp(1, {900, 700});
    test::RecordingRenderer hidden;
    director().drawScene(hidden);
    EXPECT_GT(withRing, hidden.rects.size());
    // The ring's bands lie round the item (260..340 x 280..320), outside it.
    for (size_t i = hidden.rects.size(); i < withRing; ++i) {
        const auto& band = shown.rects[i];
        const Vec2 mid((band.bl.x + band.tr.x) / 2, (band.bl.y + band.tr.y) / 2);
        EXPECT_FALSE(Rect(265, 285, 70, 30).containsPoint(mid)) << "not over the item";
        EXPECT_TRUE(Rect(240, 260, 120, 80).containsPoint(mid)) << mid.x << "," << mid.y;
    }
}

// A dialog over a screen keeps the focus; a preferred item takes it when it appears.
TEST_F(FocusTest, AModalDialogKeepsTheFocusAndItsPreferredItemTakesIt) {
    addMenu({{"screen", {300, 300}}});
    press(KeyCode::KEY_TAB);
    ASSERT_EQ(focusedName(), "screen");

    auto dialog = Layer::create();
    dialog->setFocusModal(true);
    scene().addChild(dialog.get(), 10);
    Menu* buttons = addMenu({{"yes", {400, 400}}, {"no", {600, 400}}}, dialog.get());
    named(buttons, "no")->setFocusPreferred(true);
    frames();
    EXPECT_EQ(focusedName(), "no") << "the screen's item is under the dialog";
    press(KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(focusedName(), "yes");
    press(KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(focusedName(), "yes") << "nothing of the screen below to go to";

    dialog->removeFromParent();
    frames();
    press(KeyCode::KEY_TAB);
    EXPECT_EQ(focusedName(), "screen");
}

TEST_F(FocusTest, AContainerBringsTheItemTheFocusGoesToIntoView) {
    auto pages = makeRef<TwoPages>();
    scene().addChild(pages.get());
    addMenu({{"first", {500, 300}}}, pages.get());
    auto page2 = Node::create();
    page2->setPosition(Vec2(1024, 0));
    pages->addChild(page2.get());
    addMenu({{"second", {500, 300}}}, page2.get());
    press(KeyCode::KEY_TAB);
    ASSERT_EQ(focusedName(), "first");
    press(KeyCode::KEY_RIGHT_ARROW);
    EXPECT_EQ(focusedName(), "second") << "off the screen, but its container can show it";
    ASSERT_EQ(pages->revealed.size(), 2u);
    EXPECT_EQ(pages->getPositionX(), -1024);
    press(KeyCode::KEY_ENTER);
    EXPECT_EQ(taps, std::vector<std::string>{"second"}) << "tapped where it now is";
}

// Records, with each solid rectangle, the clip it was drawn under (the intersection of
// the clips pushed at that moment; the whole plane when none).
class ClipRecorder : public test::RecordingRenderer {
public:
    void pushClip(const Rect& rect) override {
        Rect c = stack.empty() ? rect : stack.back();
        if (!stack.empty()) {
            const float x0 = std::max(c.getMinX(), rect.getMinX()), y0 = std::max(c.getMinY(), rect.getMinY());
            const float x1 = std::min(c.getMaxX(), rect.getMaxX()), y1 = std::min(c.getMaxY(), rect.getMaxY());
            c = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        stack.push_back(c);
    }
    void popClip() override { stack.pop_back(); }
    void drawSolidRect(const AffineTransform& toWorld, const Rect& r, const Color4B& c, BlendMode b) override {
        RecordingRenderer::drawSolidRect(toWorld, r, c, b);
        clips.push_back(stack.empty() ? Rect(-1e6f, -1e6f, 2e6f, 2e6f) : stack.back());
    }
    std::vector<Rect> stack, clips;
};

// A board that shows its items only inside itself (as a paged grid does while its pages
// slide): the ring of an item half outside it is cut at the board's edge too.
TEST_F(FocusTest, TheRingIsCutWhereItsItemIsCut) {
    auto board = Node::create();
    const Rect inside(100, 100, 400, 300);
    board->setClipRect(inside);
    scene().addChild(board.get());
    addMenu({{"half out", {110, 300}}}, board.get()); // 70..150 across the board's left edge at 100
    press(KeyCode::KEY_TAB);
    ASSERT_EQ(focusedName(), "half out");
    ClipRecorder r;
    director().drawScene(r);
    ASSERT_FALSE(r.rects.empty()) << "the ring is drawn";
    for (const Rect& clip : r.clips) {
        EXPECT_GE(clip.getMinX(), inside.getMinX());
        EXPECT_GE(clip.getMinY(), inside.getMinY());
        EXPECT_LE(clip.getMaxX(), inside.getMaxX());
        EXPECT_LE(clip.getMaxY(), inside.getMaxY());
    }
}

} // namespace
