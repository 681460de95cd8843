// GameLayer: the two level end screens (level complete, level failed), the entrance
// animation they share with the pause screen, and the buttons that leave the level.
//
// Layout: items of a popup menu use grid positions times the layout factors; the menu
// goes into the HUD layer at (40, 50) points with scale 0, then grows to 0.8 while moving
// to (0, -10) points. Frames at HUD z 3, popup menu z 4, title and picture z 10.
//
// Interstitials: every completion shows one at once; a failure raises `m_iShowAd` and
// shows one only when the count (also raised by completions and pause presses) passes 1.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "game/GameLayer.h"
#include "game/PopupParts.h"
#include "game/GameScene.h"
#include "services/InterfaceManager.h"
#include "menus/LevelSceneOne.h"
#include "menus/MenuScene.h"
#include "runner/Player.h"
#include "actions/Action.h"
#include "director/Director.h"
#include "director/Transition.h"
#include "storage/SettingsStore.h"

namespace {

using game::store;
using game::storedInt;
using game::storeInt;
using game::storedFloat;
using game::grid;
using game::decoration;
using game::whiteLabel;
using game::setShown;
using game::addPopupFrames;


// Compared with `m_currentLevel` in `cityLevelComplete`: on level 24 the next button is hidden and
// the title text changes.
constexpr int kLastLevel = 24;
constexpr int kHudZFrames = 3;
constexpr int kHudZPopupMenu = 4;
constexpr int kHudZTitle = 10;
// Jungle score from which `LoadPopUp` may turn a set "Giftchased" flag into "Gift".
constexpr int kGiftScore = 2000;
constexpr int kFailedLifeLabelTag = 1;


// Builds the store key of a per-level record: "FlagsinEachLevel" and 7 give "FlagsinEachLevel7".
// Changing a prefix cuts off the records already saved under it.
std::string levelKey(const char* prefix, int level) { return prefix + std::to_string(level); }


void showInterstitial() { InterfaceManagerInstance::getInstance()->getInterfaceManager()->showInterstitial(1); }




// A caption inside a button, in the button's own units.
void addCaption(eng::Node* button, const char* text, float x) {
    // The callers pass the result of an image item's creation straight in, so a button that could
    // not be made arrives here as null and simply gets no caption.
    if (!button) return;
    if (auto label = eng::Label::createWithTTF(text, "LithosPro-Regular.ttf", 25)) {
        label->setPosition(eng::Vec2(x, button->getContentSize().height / 2.0f));
        button->addChild(label.get());
    }
}

} // namespace

// ------------------------------------------------------------------ entrance

void GameLayer::MovingTopNBottomFrames() {
    // Both frames are optional; a missing one is skipped and the rest of the entrance still runs.
    if (m_topFrame) m_topFrame->runAction(eng::MoveTo::create(0.2f, grid(240, 260)));
    if (m_bottomFrame) m_bottomFrame->runAction(eng::MoveTo::create(0.2f, grid(240, 63)));
    // Without a menu the sequence below never starts, so `PauseAllActions` is not called and
    // `mifPopupExists` keeps its value.
    if (!m_popupMenu) return;
    // Growth and move run side by side for 0.2 s, then 0.1 s of rest, so `PauseAllActions` runs
    // about 0.3 s after the entrance begins.
    m_popupMenu->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.2f, 0.8f), eng::MoveTo::create(0.2f, eng::Vec2(0.0f, -10.0f))),
        eng::DelayTime::create(0.1f), eng::CallFunc::create([this] { PauseAllActions(); })));
}

// Last step of the entrance. It pauses nothing itself: it brings in the high score badge where one
// is due and records that a popup is up.
void GameLayer::PauseAllActions() {
    // On the failed screen `LoadPopUp` has already stored a beaten record, so a new best equals
    // the stored value here and the test must be `>=`. With 1200 stored and a score of 1500, the
    // store holds 1500 by now and 1500 >= 1500 shows the badge. Equalling the old record shows it
    // too.
    if (m_theme == kJungle && m_highScoreBadge && m_score >= storedFloat("HighScore")) {
        m_highScoreBadge->setVisible(true);
        // The badge was created three times its size at grid (140, 300); it shrinks to normal size
        // while it moves into place.
        m_highScoreBadge->runAction(
            eng::Spawn::create(eng::ScaleTo::create(0.1f, 1.0f), eng::MoveTo::create(0.1f, grid(100, 235))));
    }
    mifPopupExists = true;
}

// ------------------------------------------------------------------ level complete

void GameLayer::LevelComplete() {
    // The count is raised here but not reset, so it carries over to the next failure: from 0 a
    // completion makes it 1, the failure after it makes it 2, which passes 1 and shows an
    // interstitial.
    m_iShowAd += 1;
    showInterstitial();
    // `onGameRestart` sets the same flag, so whichever of completion and failure comes first wins.
    // It also keeps a repeated call during the 0.7 s delay from advancing "CurrentLevel" twice.
    if (m_paused) return;
    m_paused = true;
    m_levelEnd = true;
    unschedule("onUpdate");
    // The jungle has no numbered progress to save, so flags and level counters are written for the
    // other themes alone.
    if (m_theme != kJungle) {
        // The next level opens with the move to it, in one write.
        eng::SettingsStore::Batch complete(store());
        const std::string flagsKey = levelKey("FlagsinEachLevel", m_currentLevel);
        // Keeps the best flag count: with 2 stored, collecting 3 writes 3, while collecting 1
        // leaves the 2.
        if (m_flagsCollected >= storedInt(flagsKey.c_str())) storeInt(flagsKey.c_str(), m_flagsCollected);
        // `m_currentLevel` stays on the finished level, so the keys built later in
        // `LoadLevelCompletePopUp` still refer to it, and `RestartBtnClicked` can put
        // "CurrentLevel" back from it.
        storeInt("CurrentLevel", storedInt("CurrentLevel") + 1);
        // "level" rises only when the advanced "CurrentLevel" overtakes it. With both at 5,
        // "CurrentLevel" becomes 6 and "level" follows to 6; replaying level 3 with "level" at 6
        // gives 4 and leaves the 6 alone.
        if (storedInt("level") < storedInt("CurrentLevel")) storeInt("level", storedInt("level") + 1);
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(0.7f),
                                    eng::CallFunc::create([this] { LoadLevelCompletePopUp(); })));
}

void GameLayer::LoadLevelCompletePopUp() {
    if (m_player) m_player->HideMagnetandAutoRun(false);
    UnLoadLevel();
    setShown(m_hudMenu.get(), false);
    {
        eng::SettingsStore::Batch stars(store());
        // Must come before "Star" is overwritten, because the difference needs the old value: 12
        // stored and 30 counted records 18 for this level.
        storeInt(levelKey("StarGetInEachLevel", m_currentLevel).c_str(), m_starStatus - storedInt("Star"));
        storeInt("Star", m_starStatus);
    }
    cityLevelComplete();
}

void GameLayer::cityLevelComplete() {
    removePopup();
    setShown(m_lifeLabel.get(), false);
    setShown(m_starLabel.get(), false);
    playGameEffect("sfx-level_completed.mp3");
    setShown(m_autorunButton.get(), false);
    // Sound and hidden labels need no HUD layer, but everything built from here on is attached to
    // it.
    if (!m_hudLayer) return;

    std::vector<eng::RefPtr<eng::MenuItem>> items;
    if (auto bg = decoration("layout_final_empty.png", grid(240, 160))) {
        bg->setScaleY(1.1f);
        items.push_back(bg);
    }
    // Returns a plain pointer for later adjustments; `items`, and then the menu, own the button.
    // The result is null when the images give no item, so each use below checks it.
    auto button = [this, &items](const char* normal, const char* active, float x,
                                 void (GameLayer::*handler)(eng::Ref*)) -> eng::MenuItemImage* {
        auto item = eng::MenuItemImage::create(normal, active, [this, handler](eng::Ref* s) { (this->*handler)(s); });
        if (!item) return nullptr;
        item->setPosition(grid(x, 180));
        item->setScale(1.1f);
        items.push_back(item);
        return item.get();
    };
    eng::MenuItemImage* home = button("1home_normal.png", "1home_active.png", 144, &GameLayer::onHomeBtnClicked);
    eng::MenuItemImage* replay = button("replay_normal.png", "replay_active.png", 240, &GameLayer::RestartBtnClicked);
    eng::MenuItemImage* next =
        button("1next_normal.png", "1next_active.png", 336, &GameLayer::onNextLevelBtnClicked);

    const bool last = m_currentLevel == kLastLevel;
    // The keyboard's focus starts on what comes next: the next level, or again after the last.
    if (eng::MenuItemImage* first = last ? replay : next) first->setFocusPreferred(true);
    std::string text;
    float size = 45.0f;
    if (last) {
        text = "More Levels Coming Soon...";
        size = 40.0f;
        if (next) {
            next->setEnabled(false);
            next->setVisible(false);
        }
        // With the next button gone the other two move right by 40 grid units, home from 144 to
        // 184 and replay from 240 to 280. The factor is applied by hand because the positions are
        // already scaled.
        for (eng::MenuItemImage* item : {home, replay})
            if (item) item->setPositionX(item->getPositionX() + 40.0f * mXOffsetFactor);
    } else {
        static const char* const kCheers[] = {"Keep Going...", "Good Work...", "Nice job..."};
        // The cast to unsigned before the remainder keeps the index within 0 to 2.
        text = kCheers[static_cast<unsigned>(random()) % 3u];
    }

    m_popupMenu = eng::Menu::createWithArray(items);
    m_popupMenu->setPosition(eng::Vec2(40.0f, 50.0f));
    m_hudLayer->addChild(m_popupMenu.get(), kHudZPopupMenu);

    auto title = whiteLabel(text, "Stark.ttf", size);
    title->setEnabled(false);
    title->setPosition(grid(240, 127));
    // Title and picture hang on the HUD layer and not on the menu, so they do not take part in its
    // growth from scale 0.
    m_hudLayer->addChild(title.get(), kHudZTitle);
    m_popupTitle = title;

    const bool gameComplete = last && m_theme != kJungle;
    if (auto picture = eng::Sprite::create(gameComplete ? "GameComplete.png" : "levelcomplete.png")) {
        picture->setPosition(grid(240, 230));
        picture->setScale(0.7f);
        m_hudLayer->addChild(picture.get(), kHudZTitle);
        m_popupPicture = picture;
    }
    // Comes before `MovingTopNBottomFrames`, which slides `m_topFrame` and `m_bottomFrame`.
    addPopupFrames(m_hudLayer.get(), kHudZFrames, m_topFrame, m_bottomFrame);
    m_popupMenu->setScale(0.0f);
    MovingTopNBottomFrames();
    // The flag record was written by LevelComplete with the same count; writing it again
    // under the same rule changes nothing, so it is not repeated here.
}

// ------------------------------------------------------------------ level failed

void GameLayer::LoadPopUp() {
    m_inputBlocked = false;
    if (m_theme == kJungle) {
        setShown(m_highScoreMarker.get(), false);
        eng::SettingsStore::Batch result(store());
        // Stored before the popup is built, since `cityLevelFailedPopUp` reads "HighScore" for its
        // best score label and `PauseAllActions` compares with it.
        if (store() && m_score >= storedFloat("HighScore")) store()->setFloatForKey("HighScore", m_score);
        // Clearing "Giftchased" makes this a single award: later scores of 2000 or more change
        // nothing until that flag is set again.
        if (store() && m_score >= kGiftScore && store()->getBoolForKey("Giftchased")) {
            store()->setBoolForKey("Giftchased", false);
            store()->setBoolForKey("Gift", true);
        }
    }
    if (m_player) m_player->HideMagnetandAutoRun(false);
    UnLoadLevel();
    unschedule("onUpdate");
    setShown(m_hudMenu.get(), false);
    cityLevelFailedPopUp();
}

void GameLayer::cityLevelFailedPopUp() {
    removePopup();
    // Stays set until the player continues with a life or restarts; both paths clear it.
    m_levelFailed = true;
    setShown(m_autorunButton.get(), false);
    setShown(m_lifeLabel.get(), false);
    setShown(m_starLabel.get(), false);
    setShown(m_autorunGlow.get(), false);
    playGameEffect("ML2Level_Fail_New.mp3");
    if (!m_hudLayer) return;
    const bool jungle = m_theme == kJungle;

    auto heart = decoration("heart.png", jungle ? grid(275, 168) : grid(180, 182));
    if (heart) {
        heart->setScale(0.5f);
        const eng::Size size = heart->getContentSize(); // children in the heart's own units
        if (auto x = eng::Label::createWithTTF("X", "Stark.ttf", 70)) {
            x->setScale(0.8f);
            x->setPosition(eng::Vec2(size.width, size.height / 8.0f));
            heart->addChild(x.get());
        }
        // A negative stored "Life" is displayed as 0.
        if (auto lives = eng::Label::createWithTTF(std::to_string(std::max(0, storedInt("Life"))), "Stark.ttf", 90)) {
            lives->setScale(0.6f);
            lives->setTag(kFailedLifeLabelTag);
            // Anchored at its left edge, so a count with more digits grows away from the "X".
            lives->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
            lives->setPosition(eng::Vec2(size.width + size.width / 8.0f, size.height / 8.0f));
            heart->addChild(lives.get());
            m_failedLifeLabel = lives;
        }
    }

    // Unlike the `button` helper of the complete screen, this one returns an owning pointer and
    // leaves adding to the menu for later, so that the order can be chosen there.
    auto image = [this](const char* normal, const char* active, eng::Vec2 at, void (GameLayer::*handler)(eng::Ref*)) {
        auto item = eng::MenuItemImage::create(normal, active, [this, handler](eng::Ref* s) { (this->*handler)(s); });
        if (item) item->setPosition(at);
        return item;
    };
    const eng::Vec2 continueAt = jungle ? grid(360, 195) : grid(280, 185);
    auto cont = jungle ? image("Continue_147.png", "Continue_120.png", continueAt, &GameLayer::onContinueBtnClicked)
                       : image("continue_normal.png", "continue_active.png", continueAt,
                               &GameLayer::onContinueBtnClicked);
    if (jungle) addCaption(cont.get(), "To Continue", -75.0f);
    if (cont) cont->setFocusPreferred(true); // the keyboard's focus starts here

    auto glow = decoration("glow.png", continueAt);
    // The glow shares the continue button's position and turns without end, one full turn in 2 s
    // in the jungle and 1.5 s elsewhere.
    if (glow)
        glow->runAction(
            eng::RepeatForever::create(eng::RotateBy::create(jungle ? 2.0f : 1.5f, 360.0f).get()).get());

    auto bg = decoration(jungle ? "youtripped_layout.png" : "layout_final_empty.png", grid(240, 160));
    if (bg) bg->setScaleY(1.1f);

    eng::RefPtr<eng::MenuItemLabel> scoreLabel, bestLabel;
    if (jungle) {
        setShown(m_scoreCaption.get(), false);
        setShown(m_scoreDigits.get(), false);
        // Takes the text the running score display last held; hiding that display does not clear
        // it. "0" stands in when there is no display.
        scoreLabel = whiteLabel(m_scoreDigits ? m_scoreDigits->getString() : std::string("0"),
                                "Stencil Cargo Army.ttf", 80);
        scoreLabel->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        scoreLabel->setPosition(grid(120, 185));
        // The record is stored as a float; the cast drops any fraction.
        bestLabel = whiteLabel(std::to_string(static_cast<int>(storedFloat("HighScore"))), "Stencil Cargo Army.ttf", 46);
        bestLabel->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        bestLabel->setScaleX(1.2f);
        bestLabel->setPosition(grid(152, 156));
    }

    auto home = image("1home_normal.png", "1home_active.png", jungle ? grid(122, 125) : grid(162, 125),
                      &GameLayer::onHomeBtnClicked);
    auto buy = image("1buy_normal.png", "1buy_active.png", jungle ? grid(200, 125) : grid(240, 125),
                     &GameLayer::onStoreBtnClicked);
    for (auto* item : {home.get(), buy.get()})
        if (item) item->setScale(1.1f);

    eng::RefPtr<eng::MenuItemImage> restart;
    if (jungle) {
        restart = image("147_Fromstart_normal.1.png", "120_Fromstart_active.1.png", grid(360, 128),
                        &GameLayer::RestartBtnClicked);
        addCaption(restart.get(), "From Start", -70.0f);
    } else {
        restart = image("replay_normal.png", "replay_active.png", grid(320, 125), &GameLayer::RestartBtnClicked);
        if (restart) restart->setScale(1.1f);
    }

    std::vector<eng::RefPtr<eng::MenuItem>> items;
    // Skips items that could not be created, so the menu is never handed a null entry.
    auto add = [&items](eng::MenuItem* item) {
        if (item) items.emplace_back(item);
    };
    // The order of these calls is the order of the menu's items, which differs from the order of
    // creation: background first, glow ahead of the continue button it surrounds.
    add(bg.get());
    add(glow.get());
    add(restart.get());
    if (jungle) {
        add(bestLabel.get());
        add(scoreLabel.get());
    }
    add(home.get());
    add(cont.get());
    add(buy.get());
    add(heart.get());
    m_popupMenu = eng::Menu::createWithArray(items);
    m_popupMenu->setPosition(eng::Vec2(40.0f, 50.0f));
    m_popupMenu->setScale(0.0f);
    m_hudLayer->addChild(m_popupMenu.get(), kHudZPopupMenu);

    auto title = whiteLabel("Level Failed", "Stark.ttf", 70);
    title->setEnabled(false);
    // The text title stays hidden; outside the jungle the "levelfailed.png" picture is what
    // announces the failure.
    title->setVisible(false);
    title->setPosition(grid(240, 230));
    m_hudLayer->addChild(title.get(), kHudZTitle);
    m_popupTitle = title;

    if (auto picture = eng::Sprite::create("levelfailed.png")) {
        picture->setPosition(grid(240, 220));
        picture->setScale(0.9f);
        m_hudLayer->addChild(picture.get(), kHudZTitle);
        m_popupPicture = picture;
    }
    addPopupFrames(m_hudLayer.get(), kHudZFrames, m_topFrame, m_bottomFrame);
    if (auto badge = eng::Sprite::create("highscore_popup.png")) {
        badge->setPosition(grid(140, 300));
        // Created hidden in every theme; `PauseAllActions` reveals it at the end of the entrance,
        // and just for a jungle score that reaches the record.
        badge->setVisible(false);
        badge->setScale(3.0f);
        m_hudLayer->addChild(badge.get(), kHudZPopupMenu);
        m_highScoreBadge = badge;
    }
    MovingTopNBottomFrames();
    if (jungle) setShown(m_popupPicture.get(), false);

    m_iShowAd += 1;
    // With failures alone, every second one shows an interstitial: 0 to 1 shows none, 1 to 2 shows
    // one and starts again from 0.
    if (m_iShowAd > 1) {
        showInterstitial();
        m_iShowAd = 0;
    }
}

// ------------------------------------------------------------------ leaving

void GameLayer::onNextLevelBtnClicked(eng::Ref*) {
    playGameEffect("sfx-click.mp3");
    m_levelEnd = false;
    m_autorunsThisLevel = 0;
    // Pickups are matched by exact position, so positions kept from the finished level could hide
    // pickups of the next one.
    m_collectedPositions.clear();
    if (store()) store()->setBoolForKey("EnteredLevelFirstTime", false);
    m_cameraPos = eng::Point(0.0f, 0.0f);
    m_flagsCollected = 0;
    if (m_player) {
        m_player->setStopCamera(false);
        m_player->setTouchObstacle(false);
    }
    if (m_hudLayer) m_resetPos = m_hudLayer->getPlayerPosition();
    storeInt("TotalScore", 0);
    m_starStatus = storedInt("Star");
    setStarStatus(0);
    // Raised to 0 before it is read, so `m_lifeStatus` never starts the next level below zero.
    if (storedInt("Life") < 0) storeInt("Life", 0);
    m_lifeStatus = storedInt("Life");
    setLifeStatus(0);
    // The new scene loads "CurrentLevel", already advanced by LevelComplete.
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, GameScene::create().get()).get());
}

void GameLayer::onHomeBtnClicked(eng::Ref*) {
    auto* director = eng::Director::getInstance();
    // The director may be paused when a popup is left; resuming first lets the new scene run.
    director->resume();
    playGameEffect("sfx-click.mp3");
    if (m_theme == kJungle) {
        // The jungle path returns to the main menu and leaves "TotalScore" as it is; the other
        // themes clear that score and go back to the level selection.
        if (store()) store()->setFloatForKey("StageWidth", 0.0f);
        director->replaceScene(MenuScene::create().get());
        return;
    }
    storeInt("TotalScore", 0);
    director->replaceScene(LevelSceneOne::create().get());
}
