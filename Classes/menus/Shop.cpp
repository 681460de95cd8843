/*
 * Builds the shop screen and carries out its purchases: magnet levels, lives and autoruns paid in
 * stars, and the choice between two runners. The constructor lays out the pictures, then two
 * builder functions collect the menu items in m_items, and the second turns that list into the
 * menu. Button handlers read the current balance and counts from the settings store, write the new
 * ones back inside one batch and then refresh the labels. When the stars don't suffice, a popup
 * with its own menu disables the shop's items until it is cancelled. Leaving returns to the level
 * if a game layer is set, otherwise to a new main menu.
 */
#include "menus/Shop.h"

#include <string>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "levels/LevelContext.h"
#include "menus/MenuScene.h"
#include "actions/Action.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

using eng::Point;
using eng::RefPtr;

namespace {

eng::SettingsStore* store() { return eng::UserDefault::getInstance(); }

// Turns a grid position into layer points, each axis with its own factor; (240, 160) is the middle
// of the 480 x 320 grid.
Point grid(float x, float y) { return Point(x * mXOffsetFactor, y * mYOffsetFactor); }

void click() { playGameEffect("sfx-click.mp3"); }

RefPtr<eng::MenuItemLabel> labelItem(const std::string& text, const char* font, float size) {
    auto label = eng::Label::createWithTTF(text, font, size);
    return eng::MenuItemLabel::create(label.get());
}

// Grid positions of the pointer and the price star for the next magnet level 0 to 3.
struct MagnetPlace {
    // Unscaled grid units; placeMagnetPointer passes them through grid() when it uses them.
    Point pointer, star;
};
// Indexed by the number of levels already bought, so entry 0 points at the first mark and entry 3
// at the last.
constexpr MagnetPlace kMagnetPlaces[Shop::kMagnetLevels] = {
    {{309, 123}, {293, 112}},
    {{338.5f, 123}, {321, 112}},
    {{369.5f, 123}, {352, 112}},
    {{400.5f, 123}, {384, 112}},
};
// Grid x of mark k at index k - 1; the marks share one height, set in UpGradeMagnet.
constexpr float kMagnetMarkX[Shop::kMagnetLevels] = {300.5f, 330.5f, 360.3f, 390.2f};

constexpr int kPointerTag = 5;
// getPriceLabel finds the label among the star's children by this tag.
constexpr int kPriceLabelTag = 1;

} // namespace

RefPtr<Shop> Shop::create() { return eng::makeRef<Shop>(); }

Shop::Shop() {
    m_background = eng::Sprite::create("forest1a.png");
    if (m_background) {
        m_background->setPosition(grid(240, 160));
        addChild(m_background.get(), -4);
    }
    m_panel = eng::Sprite::create("store_layout.png");
    if (m_panel) {
        m_panel->setPosition(grid(240, 160));
        m_panel->setScale(1.2f, 1.4f);
        addChild(m_panel.get(), 1);
    }

    m_pointer = eng::Sprite::create("pointer.png");
    if (m_pointer) {
        m_pointer->setPosition(grid(304, 110));
        m_pointer->setTag(kPointerTag);
        addChild(m_pointer.get(), 25);
        // One blink a second without end; the action has to be stopped before the pointer can stay
        // hidden.
        m_pointer->runAction(eng::RepeatForever::create(eng::Blink::create(1, 1).get()).get());
    }
    m_priceStar = eng::Sprite::create("star.png");
    if (m_priceStar) {
        m_priceStar->setPosition(grid(293, 112));
        addChild(m_priceStar.get(), 5);
        m_priceStar->setScale(0.4f);
        // A child of the star, so it moves and hides with it and takes its 0.4 scale: size 60 is
        // drawn like 24. The text is only a start value, replaced in placeMagnetPointer while a
        // level is left to buy.
        if (auto price = eng::Label::createWithTTF("300", "LithosPro-Regular.ttf", 60)) {
            price->setTag(kPriceLabelTag);
            price->setColor(eng::Color3B::RED);
            // In the star's own (unscaled) units: no horizontal factor.
            price->setPosition(Point(m_priceStar->getContentSize().width, -10 * mYOffsetFactor));
            m_priceStar->addChild(price.get());
        }
    }

    // The order matters: both functions append to m_items, and UpGradeAutoRun ends by creating the
    // menu from it, so items appended later would not be in that list.
    UpGradeMagnet();
    UpGradeAutoRun();
    // Over a level the shop is a dialog: the keyboard's focus stays in it.
    setFocusModal(true);
    // Needs the pointer and star created above; it moves them from their start positions to the
    // place for the stored level.
    placeMagnetPointer(store()->getIntegerForKey("MagnetUpgrade"));

    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](eng::KeyCode k, eng::Event* e) { onKeyPressed(k, e); };
    keys->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(keys.get(), this);
}

Shop::~Shop() = default;

// Wraps a member function as the button's callback, so that all the plus-shaped buttons, the way
// out included, share the same two pictures.
RefPtr<eng::MenuItemImage> Shop::plusButton(void (Shop::*handler)(eng::Ref*)) {
    return eng::MenuItemImage::create("add_active.png", "add_normal.png",
                                      [this, handler](eng::Ref* sender) { (this->*handler)(sender); });
}

void Shop::UpGradeMagnet() {
    const int level = store()->getIntegerForKey("MagnetUpgrade");
    // Marks are numbered from 1 while the arrays start at 0. With a stored level of 2, marks 1 and
    // 2 are opaque and marks 3 and 4 transparent.
    for (int k = 1; k <= kMagnetLevels; ++k) {
        auto mark = eng::MenuItemImage::create("magnet_addon.png", "magnet_addon.png",
                                               [this](eng::Ref* sender) { DummyMagnetBtn(sender); });
        // A picture that fails to load leaves its slot in m_magnetMarks null, which is why later
        // uses test the slot first.
        if (!mark) continue;
        mark->setTag(k);
        mark->setScale(1.13f, 1.42f);
        // The height works out at 105 grid units, 109 less 4.
        mark->setPosition(Point(kMagnetMarkX[k - 1] * mXOffsetFactor, 109 * mYOffsetFactor - 4 * mYOffsetFactor));
        // A mark not bought yet stays in the menu, fully transparent.
        mark->setOpacity(k <= level ? 255 : 0);
        m_magnetMarks[k - 1] = mark;
        m_items.push_back(mark);
    }
    if (auto plus = plusButton(&Shop::MagnetUpgradeBtnClicked)) {
        plus->setPosition(grid(420, 115));
        plus->setScale(1.6f);
        // With every level bought the tag is one past the last mark, and the click handler returns
        // before using it.
        plus->setTag(level + 1); // the number of the mark it buys
        m_magnetPlus = plus;
        m_items.push_back(plus);
    }
}

// Builds far more than the autorun row: the way out, the runner arrows, the lives row, the star
// count and the runner's picture, and finally the menu for these and the magnet items.
void Shop::UpGradeAutoRun() {
    if (auto back = plusButton(&Shop::BackBtnClicked)) {
        back->setPosition(grid(40, 280));
        back->setRotation(45);
        back->setScale(1.8f);
        back->setFocusPreferred(true); // the keyboard's focus starts on the way out
        m_items.push_back(back);
    }
    // Both arrows use the same picture, the right one turned by 180 degrees. The tag, 0 for left
    // and 1 for right, is what LeftorRightBtnClicked tells them apart by.
    auto arrow = [this](float x, int tag) -> RefPtr<eng::MenuItem> {
        auto item = eng::MenuItemImage::create("left_normal.png", "left_active.png",
                                               [this](eng::Ref* sender) { LeftorRightBtnClicked(sender); });
        if (!item) return nullptr;
        item->setPosition(grid(x, 132));
        item->setScale(1);
        item->setTag(tag);
        m_items.push_back(item);
        return item;
    };
    m_leftArrow = arrow(50, 0);
    m_rightArrow = arrow(223, 1);
    if (m_rightArrow) m_rightArrow->setRotation(180);

    if (auto plus = plusButton(&Shop::onAutoRunBtnClicked)) {
        plus->setPosition(grid(398, 160));
        plus->setScale(1.6f);
        m_items.push_back(plus);
    }
    if (auto plus = plusButton(&Shop::onLifesBuyBtnClicked)) {
        plus->setPosition(grid(397, 211));
        plus->setScale(1.6f);
        m_items.push_back(plus);
    }

    // Shows the number stored under the key. The returned item is kept in a member so that a
    // purchase can rewrite its text without rebuilding the menu.
    auto count = [this](const char* key, const char* font, float y) {
        auto item = labelItem(std::to_string(store()->getIntegerForKey(key)), font, 35);
        item->setPosition(grid(348, y));
        item->setScale(1.1f);
        item->setColor(eng::Color3B::WHITE);
        if (item->getLabel()) item->getLabel()->setColor(eng::Color3B::WHITE);
        m_items.push_back(item);
        return item;
    };
    auto price = [this](float y) {
        auto item = labelItem(std::to_string(kLifePrice), "LithosPro-Regular.ttf", 23);
        item->setPosition(grid(348, y));
        m_items.push_back(item);
        return item;
    };
    m_lifeCountLabel = count("Life", "LithosPro-Regular.ttf", 208);
    m_livesPriceLabel = price(188);
    m_autoRunCountLabel = count("AutoRunCount", "LithosPro-Regular.ttf", 158);
    m_autoRunPriceLabel = price(138);
    m_starCountLabel = count("NewStarCount", "arial.ttf", 255);

    // The chosen runner between the arrows, with a blinking red frame around him.
    const bool second = store()->getIntegerForKey("PlayerType") == 2;
    m_characterPicture = eng::Sprite::create(second ? "character2_framed.png" : "character1_framed.png");
    if (m_characterPicture) {
        m_characterPicture->setPosition(grid(136, 173));
        m_characterPicture->setScaleX(0.9f);
        addChild(m_characterPicture.get(), 5);
    }
    m_redFrame = eng::Sprite::create("red_frame.png");
    if (m_redFrame) {
        m_redFrame->setPosition(grid(136, 173));
        m_redFrame->setScaleX(0.9f);
        addChild(m_redFrame.get(), 5);
        m_redFrame->runAction(eng::RepeatForever::create(eng::Blink::create(1, 2).get()).get());
    }
    // Just one arrow shows at a time: the left one leads to the second runner, the right one back
    // to the first. Any stored PlayerType other than 2, such as an unset 0, counts as the first
    // runner.
    if (m_leftArrow) m_leftArrow->setVisible(!second);
    if (m_rightArrow) m_rightArrow->setVisible(second);

    m_shopMenu = eng::Menu::createWithArray(m_items);
    m_shopMenu->setPosition(Point(0, 0));
    addChild(m_shopMenu.get(), 4);
}

// Reads the balance from the store, so it must be called after the new balance has been written.
void Shop::SetCoinCount() {
    if (m_starCountLabel) m_starCountLabel->setString(std::to_string(store()->getIntegerForKey("NewStarCount")));
}

// Shared purchase of one life or one autorun; the key names the counter to raise. A balance equal
// to kLifePrice is enough and leaves 0 stars, unlike the magnet, where it is refused. Nothing is
// written when the balance is too small.
void Shop::buyCountedItem(const char* key, eng::MenuItemLabel* countLabel) {
    click();
    const int balance = store()->getIntegerForKey("NewStarCount");
    if (balance < kLifePrice) {
        openNotEnoughStarsPopup();
        return;
    }
    // The stars paid and the item bought reach the disk together.
    const int owned = store()->getIntegerForKey(key) + 1;
    {
        eng::SettingsStore::Batch purchase(store());
        store()->setIntegerForKey("NewStarCount", balance - kLifePrice);
        store()->setIntegerForKey(key, owned);
    }
    SetCoinCount();
    if (countLabel) countLabel->setString(std::to_string(owned));
}

void Shop::onLifesBuyBtnClicked(eng::Ref*) { buyCountedItem("Life", m_lifeCountLabel.get()); }

void Shop::onAutoRunBtnClicked(eng::Ref*) {
    // buyCountedItem tests and charges kLifePrice whatever the key, so giving autoruns a different
    // price must stop the build until that function takes a price.
    static_assert(kAutoRunPrice == kLifePrice, "lives and autoruns share one purchase rule");
    buyCountedItem("AutoRunCount", m_autoRunCountLabel.get());
}

void Shop::openNotEnoughStarsPopup() {
    if (m_popupOpen) return; // one popup at a time
    m_popupOpen = true;
    // The shop's menu stays on display under the popup, so its items are disabled to keep them
    // from being used; CancelbtnClicked enables them again.
    for (auto& item : m_items) item->setEnabled(false);

    std::vector<RefPtr<eng::MenuItem>> parts;
    // Adds a picture to the popup as a disabled menu item, leaving cancel as the one enabled item.
    // The raw pointer returned stays valid here because parts holds a reference; it is null if the
    // picture could not be created.
    auto decoration = [&parts](const char* file, Point at) -> eng::MenuItemImage* {
        auto item = eng::MenuItemImage::create(file, file);
        if (!item) return nullptr;
        item->setPosition(at);
        item->setEnabled(false);
        parts.push_back(item);
        return item.get();
    };
    if (auto* shade = decoration("Transparent.png", grid(240, 160))) shade->setScaleY(1.2f);
    decoration("PurchaseBg.png", grid(240, 160));
    decoration("Content.png", grid(240, 190));
    if (auto* stars = decoration("stars.png", grid(314, 199))) stars->setScale(0.8f);
    if (auto cancel = eng::MenuItemImage::create("cancel_active.png", "cancel_normal.png",
                                                 [this](eng::Ref* sender) { CancelbtnClicked(sender); })) {
        cancel->setPosition(grid(300, 140));
        parts.push_back(cancel);
    }
    m_popupMenu = eng::Menu::createWithArray(parts);
    m_popupMenu->setPosition(Point(0, 0));
    // Layer 50 puts the popup above everything else in the shop, including the pointer at 25.
    addChild(m_popupMenu.get(), 50);
}

// Undoes openNotEnoughStarsPopup: clearing the flag lets the popup open again, and dropping the
// reference lets the next one be built afresh.
void Shop::CancelbtnClicked(eng::Ref*) {
    m_popupOpen = false;
    for (auto& item : m_items) item->setEnabled(true);
    if (m_popupMenu) {
        m_popupMenu->removeFromParent();
        m_popupMenu.reset();
    }
}

// Switches picture, arrows and stored choice together. The right arrow (tag 1) selects runner 1,
// then hides itself and shows the left one; the left arrow (tag 0) selects runner 2 and does the
// reverse. A null sender, or one that is no node, is handled as the left arrow.
void Shop::LeftorRightBtnClicked(eng::Ref* sender) {
    click();
    auto* item = dynamic_cast<eng::Node*>(sender);
    const bool right = item && item->getTag() == 1;
    if (m_characterPicture) m_characterPicture->setImageFile(right ? "character1_framed.png" : "character2_framed.png");
    if (m_leftArrow) m_leftArrow->setVisible(right);
    if (m_rightArrow) m_rightArrow->setVisible(!right);
    store()->setIntegerForKey("PlayerType", right ? 1 : 2);
}

// The sender is not used, so the back key can call this with null. The game layer decides the way
// out: set, the shop is an overlay on a level; null, it is left for a newly built main menu.
void Shop::BackBtnClicked(eng::Ref*) {
    click();
    if (m_gameLayer) {
        // Opened from a level: the level shows the new counts and removes this overlay,
        // which releases the layer's reference to us; hold one until we are back here.
        RefPtr<Shop> keep(this);
        m_gameLayer->SetCountforItems();
        m_gameLayer->setAutoRunCount(store()->getIntegerForKey("AutoRunCount"));
        m_gameLayer->CallBackFromShopScene();
        return;
    }
    eng::Director::getInstance()->replaceScene(MenuScene::create().get());
}

// The level is the number of marks owned, which is also the index of the next one to buy. Level 2
// puts the pointer at grid (369.5, 123), the star at (352, 112) and magnetPrice(2) on the label.
void Shop::placeMagnetPointer(int level) {
    if (level < 0 || level >= kMagnetLevels) {
        // All four bought (or a stored value out of range): nothing left to point at. The
        // blink would keep switching the pointer back on, so it stops first.
        if (m_pointer) {
            m_pointer->stopAllActions();
            m_pointer->setVisible(false);
            m_pointer->setOpacity(0);
        }
        if (m_priceStar) m_priceStar->setVisible(false);
        return;
    }
    const MagnetPlace& place = kMagnetPlaces[level];
    if (m_pointer) m_pointer->setPosition(grid(place.pointer.x, place.pointer.y));
    if (m_priceStar) {
        m_priceStar->setPosition(grid(place.star.x, place.star.y));
        if (auto* label = getPriceLabel()) label->setString(std::to_string(magnetPrice(level)));
    }
}

// Buys the next magnet level. With level 1 stored the button's tag is 2: the price is
// magnetPrice(1), the pointer moves to entry 2, mark 2 in slot 1 becomes opaque, the tag becomes 3
// and level 2 is stored.
void Shop::MagnetUpgradeBtnClicked(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    const int balance = store()->getIntegerForKey("NewStarCount");
    const int level = store()->getIntegerForKey("MagnetUpgrade");
    // The tag and the stored level must agree; if they have drifted apart, the click is ignored
    // rather than charged for the wrong mark.
    if (level >= kMagnetLevels || tag != level + 1) return;
    const int price = magnetPrice(level);
    if (balance <= price) { // the balance must exceed the price
        openNotEnoughStarsPopup();
        return;
    }
    click();
    // The tag equals the level owned after this purchase, so buying the last mark passes a value
    // out of range and hides the pointer and star.
    placeMagnetPointer(tag);
    if (tag >= 1 && tag <= kMagnetLevels && m_magnetMarks[tag - 1]) m_magnetMarks[tag - 1]->setOpacity(255);
    button->setTag(tag + 1);
    {
        // The batch ends with this block, so both values are written before SetCoinCount reads the
        // balance.
        eng::SettingsStore::Batch purchase(store());
        store()->setIntegerForKey("NewStarCount", balance - price);
        store()->setIntegerForKey("MagnetUpgrade", level + 1);
    }
    SetCoinCount();
}

void Shop::DummyMagnetBtn(eng::Ref*) {}

// Takes the mark's number from 1, not an array index, and gives null outside the range or for a
// mark whose picture failed to load.
eng::MenuItem* Shop::getMagnetMark(int k) const {
    return k >= 1 && k <= kMagnetLevels ? m_magnetMarks[k - 1].get() : nullptr;
}

// Null if there is no star or no label under it, so callers must test the result.
eng::Label* Shop::getPriceLabel() const {
    return m_priceStar ? dynamic_cast<eng::Label*>(m_priceStar->getChildByTag(kPriceLabelTag)) : nullptr;
}

void Shop::onKeyPressed(eng::KeyCode, eng::Event*) {}

// Acts on release of the back key; other keys are ignored.
void Shop::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::KEY_BACK) return;
    click();
    // With the popup open the back key only clicks; it does not close the popup.
    if (!m_popupOpen) BackBtnClicked(nullptr);
}
