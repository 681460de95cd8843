#pragma once
// The shop: stars ("NewStarCount") buy lives and autoruns (200 each, a balance equal to the
// price is enough) and magnet levels (300 + 100 x level, the balance must exceed the
// price); the runner character is chosen for free. A price that cannot be paid opens the
// not-enough-stars popup, which disables every shop item until its cancel button is
// pressed. Every purchase is written to the settings store at once.
//
// Two ways in: from the main menu the shop is the running scene and its back button opens
// a new main menu; from a level the game layer creates it, calls setGameLayer with itself
// and adds it to its heads-up layer at z 52, and the back button hands control back to the
// game layer, which removes the shop.
//
// Positions are scene points: grid positions of the 480 x 320 authoring grid multiplied by
// mXOffsetFactor / mYOffsetFactor.
//
// Ownership: the shop holds its children; the members below keep references to the ones
// it changes later. The game layer is not owned (it owns the heads-up layer that holds the
// shop). Callers depend on the method names exactly as spelled here (UpGradeMagnet,
// LeftorRightBtnClicked, CancelbtnClicked, DummyMagnetBtn and the rest).
#include <vector>

#include "input/EventDispatcher.h"
#include "scene/Label.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"

class LevelContext;

class Shop : public eng::Scene {
public:
    static constexpr int kLifePrice = 200;
    static constexpr int kAutoRunPrice = 200;
    static constexpr int kMagnetLevels = 4;
    // Stars asked for the next magnet level when `level` (0 to 3) is stored.
    static constexpr int magnetPrice(int level) { return 300 + 100 * level; }

    static eng::RefPtr<Shop> create();
    Shop();
    ~Shop() override;

    // The level the shop was opened from (not owned); null when opened from the menu.
    void setGameLayer(LevelContext* gameLayer) { m_gameLayer = gameLayer; }
    LevelContext* getGameLayer() const { return m_gameLayer; }

    void UpGradeMagnet();
    // Builds the rest of the shop menu (despite the name, nothing about an autorun upgrade).
    void UpGradeAutoRun();
    void SetCoinCount();

    void onLifesBuyBtnClicked(eng::Ref* sender);
    void onAutoRunBtnClicked(eng::Ref* sender);
    void LeftorRightBtnClicked(eng::Ref* sender);
    void BackBtnClicked(eng::Ref* sender);
    void CancelbtnClicked(eng::Ref* sender);
    void MagnetUpgradeBtnClicked(eng::Ref* sender);
    void DummyMagnetBtn(eng::Ref* sender);

    void onKeyPressed(eng::KeyCode key, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // State, for tests and dumps.
    bool isPopupOpen() const { return m_popupOpen; }
    eng::Menu* getShopMenu() const { return m_shopMenu.get(); }
    eng::Menu* getPopupMenu() const { return m_popupMenu.get(); }
    const std::vector<eng::RefPtr<eng::MenuItem>>& getItems() const { return m_items; }
    eng::Sprite* getCharacterPicture() const { return m_characterPicture.get(); }
    eng::MenuItem* getLeftArrow() const { return m_leftArrow.get(); }
    eng::MenuItem* getRightArrow() const { return m_rightArrow.get(); }
    eng::MenuItemLabel* getLifeCountLabel() const { return m_lifeCountLabel.get(); }
    eng::MenuItemLabel* getAutoRunCountLabel() const { return m_autoRunCountLabel.get(); }
    eng::MenuItemLabel* getStarCountLabel() const { return m_starCountLabel.get(); }
    eng::MenuItem* getMagnetPlusButton() const { return m_magnetPlus.get(); }
    eng::MenuItem* getMagnetMark(int k) const; // k = 1 to 4
    eng::Sprite* getPointer() const { return m_pointer.get(); }
    eng::Sprite* getPriceStar() const { return m_priceStar.get(); }
    eng::Label* getPriceLabel() const;

    const char* kindName() const override { return "Shop"; }

private:
    void openNotEnoughStarsPopup();
    // Places the pointer and the price star (with its price) for stored magnet level
    // `level`; any level outside 0 to 3 hides both.
    void placeMagnetPointer(int level);
    // Buys one more of a counted item ("Life" or "AutoRunCount") for 200 stars and shows the
    // new count on `countLabel`; too few stars open the popup.
    void buyCountedItem(const char* key, eng::MenuItemLabel* countLabel);
    eng::RefPtr<eng::MenuItemImage> plusButton(void (Shop::*handler)(eng::Ref*));

    bool m_popupOpen = false;
    eng::RefPtr<eng::Sprite> m_panel;
    eng::RefPtr<eng::Sprite> m_background;
    eng::RefPtr<eng::Menu> m_shopMenu;
    eng::RefPtr<eng::Menu> m_popupMenu;
    std::vector<eng::RefPtr<eng::MenuItem>> m_items; // every shop-menu item, in insertion order
    eng::RefPtr<eng::Sprite> m_characterPicture;
    eng::RefPtr<eng::MenuItem> m_rightArrow; // tag 1
    eng::RefPtr<eng::MenuItem> m_leftArrow;  // tag 0
    eng::RefPtr<eng::MenuItemLabel> m_autoRunCountLabel;
    eng::RefPtr<eng::MenuItemLabel> m_lifeCountLabel;
    eng::RefPtr<eng::MenuItemLabel> m_starCountLabel;
    eng::RefPtr<eng::MenuItem> m_magnetPlus;
    eng::RefPtr<eng::Sprite> m_pointer;
    eng::RefPtr<eng::MenuItemLabel> m_livesPriceLabel;
    eng::RefPtr<eng::MenuItemLabel> m_autoRunPriceLabel;
    LevelContext* m_gameLayer = nullptr; // not owned
    eng::RefPtr<eng::Sprite> m_priceStar;
    eng::RefPtr<eng::Sprite> m_redFrame;
    eng::RefPtr<eng::MenuItem> m_magnetMarks[kMagnetLevels];
};
