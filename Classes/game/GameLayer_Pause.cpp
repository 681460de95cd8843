// GameLayer: the pause screen, the autorun controls and the shop opened from a level.
//
// Popup items sit in one menu; their positions are grid positions times the layout
// factors. The menu itself goes into the HUD layer at (40, 50) points with scale 0 and
// grows in with MovingTopNBottomFrames (GameLayer_Popups.cpp).
//
// The shop overlay is a `Shop` added to the HUD layer at z 52; `m_shop` keeps it until
// CallBackFromShopScene removes it. At most one is open at a time.
#include <string>

#include "services/AdsPrioritywrapper.h"
#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "scenery/Background.h"
#include "game/GameLayer.h"
#include "game/PopupParts.h"
#include "runner/Player.h"
#include "obstacles/ObstacleManager.h"
#include "terrain/RectangleManager.h"
#include "menus/Shop.h"
#include "actions/Action.h"
#include "base/Log.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace {

using game::store;
using game::storedInt;
using game::storeInt;
using game::grid;
using game::decoration;
using game::whiteLabel;
using game::setShown;
using game::addPopupFrames;


constexpr int kCityAutorunLimit = 2;   // uses per level attempt series
constexpr int kJungleAutorunLimit = 5; // uses per run
constexpr int kPauseAutorunPrice = 100; // stars; the balance must exceed it
constexpr int kHudZPauseMenu = 5;
constexpr int kHudZFrames = 3;
constexpr int kHudZPicture = 10;
constexpr int kHudZShop = 52;



// An image used as decoration in a popup menu: both states the same, not tappable.



} // namespace

void GameLayer::onPauseBtnClicked(eng::Ref*) {
    // Every way to pause (button, back key, background, focus lost) comes here. The
    // finish glide is not paused: its completion would find the game paused and be lost,
    // leaving a runner without a body who can neither finish nor fail.
    if (m_player && m_player->isFinishing()) return;
    m_iShowAd += 1;
    AdsPrioritywrapper::getInstance()->showAdvertisement(1);
    if (m_paused) return; // a second press only counts toward the ad pacing
    m_paused = true;
    playGameEffect("sfx-click.mp3");
    if (m_background) m_background->DisableBirds(false);
    setShown(m_autorunGlow.get(), false);
    junglePausePopUp();
}

void GameLayer::junglePausePopUp() {
    m_paused = true;
    setShown(m_pauseButton.get(), false);
    // Hidden platforms and obstacles come back through their managers' next updates after
    // the resume.
    if (m_rectangleManager) m_rectangleManager->HideRectangles();
    if (m_obstacleManager) m_obstacleManager->HideObstacles();
    setShown(m_autorunButton.get(), false);
    if (m_player) {
        // The rings and the bike's smoke go with him, also round the ball.
        setShown(m_player->getPlayerSprite(), false);
        setShown(m_player->getRollSprite(), false);
        setShown(m_player->getBikeSmoke(), false);
        m_player->HideMagnetandAutoRun(false);
    }
    if (!m_hudLayer) return;
    if (m_popupMenu) removePopup(); // never two popups on top of each other

    std::vector<eng::RefPtr<eng::MenuItem>> items;
    auto add = [&items](eng::RefPtr<eng::MenuItem> item) {
        if (item) items.push_back(item);
    };
    if (auto bg = decoration("layout1.png", grid(240, 160))) {
        bg->setScaleY(1.1f);
        add(bg);
    }
    if (auto plus = eng::MenuItemImage::create("add_normal.png", "add_active.png",
                                               [this](eng::Ref* sender) { AddAutoRunCount(sender); })) {
        plus->setPosition(grid(380, 185));
        plus->setScale(1.4f);
        add(plus);
    }
    m_pauseAutorunCountLabel = whiteLabel(std::to_string(storedInt("AutoRunCount")), "Stencil Cargo Army.ttf", 40);
    m_pauseAutorunCountLabel->setPosition(grid(360, 197));
    add(m_pauseAutorunCountLabel);
    auto button = [this, &add](const char* normal, const char* active, float x,
                               void (GameLayer::*handler)(eng::Ref*)) -> eng::MenuItemImage* {
        auto item = eng::MenuItemImage::create(normal, active, [this, handler](eng::Ref* s) { (this->*handler)(s); });
        if (!item) return nullptr;
        item->setPosition(grid(x, 135));
        item->setScale(1.1f);
        add(item);
        return item.get();
    };
    button("levelselect_normal.png", "levelselect_active.png", 145, &GameLayer::onHomeBtnClicked);
    button("replay_normal.png", "replay_active.png", 230, &GameLayer::RestartBtnClicked);
    if (auto* play = button("play_normal.png", "play_active.png", 312, &GameLayer::onResumeBtnClicked))
        play->setFocusPreferred(true); // the keyboard's focus starts on resuming

    auto title = whiteLabel("Paused", "Stencil Cargo Army.ttf", 80);
    title->setEnabled(false);
    title->setVisible(false);
    title->setPosition(grid(240, 230));
    m_popupTitle = title;
    add(title);

    if (auto price = decoration("star.png", grid(342, 216))) {
        if (auto text = eng::Label::createWithTTF(std::to_string(kPauseAutorunPrice), "Stark.ttf", 20)) {
            const eng::Size size = price->getContentSize(); // the child sits in the image's own units
            text->setPosition(eng::Vec2(size.width, size.height / 2.0f));
            price->addChild(text.get());
        }
        add(price);
    }
    add(decoration("paused_tips.png", grid(240, 175)));

    if (auto picture = eng::Sprite::create("paused1.png")) {
        picture->setPosition(grid(240, 230));
        picture->setVisible(false);
        m_hudLayer->addChild(picture.get(), kHudZPicture);
        m_popupPicture = picture;
    }
    addPopupFrames(m_hudLayer.get(), kHudZFrames, m_topFrame, m_bottomFrame);

    m_popupMenu = eng::Menu::createWithArray(items);
    m_popupMenu->setPosition(eng::Vec2(40.0f, 50.0f)); // points
    m_popupMenu->setScale(0.0f);
    m_hudLayer->addChild(m_popupMenu.get(), kHudZPauseMenu);
    MovingTopNBottomFrames();
}

void GameLayer::onResumeBtnClicked(eng::Ref*) {
    playGameEffect("sfx-click.mp3");
    mEnteredBackGround = false;
    mifPopupExists = false;
    m_paused = false;
    if (m_background) m_background->DisableBirds(true);
    eng::Director::getInstance()->resume();
    setShown(m_pauseButton.get(), true);
    setShown(m_autorunButton.get(), true);
    setShown(m_autorunGlow.get(), true);
    if (m_player) {
        setShown(m_player->getPlayerSprite(), true);
        setShown(m_player->getRollSprite(), true);
        setShown(m_player->getBikeSmoke(), true);
        m_player->HideMagnetandAutoRun(true);
    }
    removePopup();
}

void GameLayer::removePopup() {
    if (!m_popupMenu) return;
    if (m_popupTitle) {
        for (auto* part : {&m_popupTitle, &m_popupPicture, &m_bottomFrame, &m_topFrame, &m_highScoreBadge}) {
            if (*part) (*part)->removeFromParentAndCleanup(true);
            part->reset();
        }
    }
    m_popupMenu->removeFromParentAndCleanup(true);
    m_popupMenu.reset();
    m_pauseAutorunCountLabel.reset();
}

void GameLayer::AutoRunClicked(bool fromButton) {
    const int n = storedInt("AutoRunCount");
    if (fromButton) m_autorunsThisLevel += 1;
    const int limit = m_theme == kJungle ? kJungleAutorunLimit : kCityAutorunLimit;
    if (m_autorunsThisLevel > limit) {
        setShown(m_autorunButton.get(), false);
        if (m_autorunMessageLabel) {
            setAutorunMessage("Maximum Usage Reached");
            m_autorunMessageLabel->setVisible(true);
            m_autorunMessageLabel->runAction(eng::Sequence::create(
                eng::DelayTime::create(2.0f), eng::CallFunc::create([this] { MakeVisibleFalse(); })));
        }
        return;
    }
    if (n < 1) {
        // A pickup has just added one, so none to spend means a damaged count; and the pause
        // screen (which turns bodies off) may not open inside the world step, where pickups
        // are reported.
        if (!fromButton) {
            eng::Log::writef("store: \"AutoRunCount\" was below zero: the autorun pickup gives nothing");
            return;
        }
        onPauseBtnClicked(nullptr);
        m_shopFromGame = true;
        openShopOverlay();
        return;
    }
    setShown(m_autorunMessageLabel.get(), true);
    storeInt("AutoRunCount", n - 1);
    setAutoRunCount(n - 1);
    EnableAutoRunBtn(false);
    if (m_player) m_player->setAutoRun();
    setShown(m_autorunGlow.get(), false);
    setShown(m_autorunArrow.get(), false);
}

void GameLayer::EnableAutoRunBtn(bool enable) {
    if (enable && m_autorunMessageLabel) {
        setAutorunMessage("U can take Control");
        m_autorunMessageLabel->runAction(eng::Sequence::create(
            eng::DelayTime::create(2.0f), eng::CallFunc::create([this] { MakeVisibleFalse(); })));
    }
    setShown(m_autorunButton.get(), enable);
    m_inputBlocked = !enable;
}

void GameLayer::AddAutoRunCount(eng::Ref*) {
    const int stars = storedInt("NewStarCount");
    if (stars <= kPauseAutorunPrice) {
        m_shopFromGame = true;
        openShopOverlay(); // already paused: the pause screen stays under the shop
        return;
    }
    const int count = storedInt("AutoRunCount") + 1;
    {
        eng::SettingsStore::Batch purchase(store()); // the stars paid and the autorun bought, together
        storeInt("NewStarCount", stars - kPauseAutorunPrice);
        storeInt("AutoRunCount", count);
    }
    SetStarCount1(storedInt("NewStarCount"));
    if (m_pauseAutorunCountLabel) m_pauseAutorunCountLabel->setString(std::to_string(count));
    setAutoRunCount(count);
}

void GameLayer::SetCountforItems() {
    // Lives read "0" at the least on both labels, as the HUD's own setter shows them.
    const int life = storedInt("Life");
    const std::string lives = std::to_string(life < 0 ? 0 : life);
    SetHeartCount(life);
    if (auto* label = dynamic_cast<eng::Label*>(m_failedLifeLabel.get())) label->setString(lives);
    showHudCount(m_starLabel.get(), storedInt("NewStarCount"));
    setAutoRunCount(storedInt("AutoRunCount"));
}

void GameLayer::openShopOverlay() {
    if (m_shop || !m_hudLayer) return;
    m_shop = Shop::create();
    m_shop->setGameLayer(this);
    m_hudLayer->addChild(m_shop.get(), kHudZShop);
}

void GameLayer::onStoreBtnClicked(eng::Ref*) {
    playGameEffect("sfx-click.mp3");
    openShopOverlay();
}

void GameLayer::CallBackFromShopScene() {
    if (m_shop) {
        // The shop's own back button calls this; the shop keeps itself alive for that call.
        m_shop->removeFromParentAndCleanup(true);
        m_shop.reset();
    }
    m_shopFromGame = false;
}

void GameLayer::onBackBtnClicked(eng::Ref*) {
    if (m_popupMenu) m_popupMenu->setEnabled(true);
    if (m_livesPromptMenu) {
        m_livesPromptMenu->removeFromParentAndCleanup(true);
        m_livesPromptMenu.reset();
    }
    m_livesPrompt = false;
}
