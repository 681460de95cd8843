// GameLayer: checkpoints, stars and lives counted in a level, and the two ways to try a
// failed level again: continue from the last flag (one life) or restart from the start
// (one life, granted even when none is left).
//
// Store keys: "Life" lives owned; "Star" stars of this level; "PrevStars" "Star" at the
// start of the attempt or the last flag; "StartStars" "Star" when the level was entered;
// "StoredLevel" / "ScoreAtFlag" where a jungle attempt from the last flag resumes.
#include <string>
#include <tuple>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "scenery/Background.h"
#include "game/GameLayer.h"
#include "app/GameHelpers.h"
#include "runner/Player.h"
#include "actions/Action.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace {

using game::store;
using game::storedInt;
using game::storeInt;
using game::grid;


constexpr int kStarsPerLife = 100;
constexpr int kHudZLivesPrompt = 50;



} // namespace

void GameLayer::setStarStatus(int n) {
    m_starStatus += n;
    if (m_starStatus == kStarsPerLife) { // every 100 stars counted in the level earn a life
        m_lifeStatus += 1;
        m_starStatus = 0;
    }
}

void GameLayer::setLifeStatus(int n) { m_lifeStatus += n; }

void GameLayer::setFlagCollected(int n) {
    // A flag touches the runner on several frames; one pass counts once (FlagLock).
    if (!m_flagLock.take()) return;
    m_flagsCollected += n;
}

void GameLayer::setPlayerWithFlagPos(eng::Point p) { setPlayerWithFlagPos(p, m_endlessLevel, m_chainedOffset); }

void GameLayer::setPlayerWithFlagPos(eng::Point p, int stageLevel, float stageOffset) {
    eng::SettingsStore::Batch checkpoint(store()); // where an attempt resumes, in one write
    storeInt("PrevStars", storedInt("Star"));
    storeInt("StoredLevel", stageLevel);
    storeInt("ScoreAtFlag", static_cast<int>(m_score));
    // Points of the unscaled layer to grid units, measured from the start of the flag's
    // stage (always 0 in the city).
    m_resetPos = eng::Point(p.x / xOff - stageOffset, p.y / yOff);
}

void GameLayer::AddCollectedPostoArray(eng::Point p) { m_collectedPositions.push_back(p); }

bool GameLayer::CheckPosisInArray(eng::Point p) const {
    // Exact match: a pickup is recreated from the same level record at the same place.
    for (const eng::Point& q : m_collectedPositions)
        if (q.x == p.x && q.y == p.y) return true;
    return false;
}

void GameLayer::onGameRestart() {
    if (m_paused) return;
    m_paused = true;
    if (m_background) m_background->DisableBirds(false);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { LoadPopUp(); })));
}

void GameLayer::onContinueBtnClicked(eng::Ref*) {
    playGameEffect("sfx-click.mp3");
    eng::SettingsStore::Batch paid(store()); // the life paid and the stars it restores, together
    storeInt("Life", storedInt("Life") - 1);
    if (storedInt("Life") >= 0) {
        m_levelFailed = false;
        RestartorContinue(); // from the reset position: the last flag, or the level start
        return;
    }

    // No life to pay with: offer the shop; the failed popup waits, disabled, underneath.
    m_livesPrompt = true;
    if (m_popupMenu) m_popupMenu->setEnabled(false);
    storeInt("PrevStars", storedInt("StartStars"));
    storeInt("Life", 0);
    if (m_livesPromptMenu || !m_hudLayer) return;

    std::vector<eng::RefPtr<eng::MenuItem>> items;
    for (auto [file, x, y] : {std::tuple{"PurchaseBg.png", 240.f, 160.f}, std::tuple{"Content.png", 240.f, 190.f},
                              std::tuple{"Lives.png", 314.f, 200.f}}) {
        if (auto item = eng::MenuItemImage::create(file, file)) {
            item->setEnabled(false);
            item->setPosition(grid(x, y));
            items.push_back(item);
        }
    }
    if (auto buy = eng::MenuItemImage::create("purchase_active.png", "purchase_normal.png",
                                              [this](eng::Ref* s) { onStoreBtnClicked(s); })) {
        buy->setPosition(grid(200, 140));
        buy->setFocusPreferred(true); // the keyboard's focus starts on the way to more lives
        items.push_back(buy);
    }
    if (auto cancel = eng::MenuItemImage::create("cancel_active.png", "cancel_normal.png",
                                                 [this](eng::Ref* s) { onBackBtnClicked(s); })) {
        cancel->setPosition(grid(300, 140));
        items.push_back(cancel);
    }
    m_livesPromptMenu = eng::Menu::createWithArray(items);
    m_livesPromptMenu->setPosition(eng::Vec2(0.0f, 0.0f));
    m_hudLayer->addChild(m_livesPromptMenu.get(), kHudZLivesPrompt);
}

void GameLayer::RestartBtnClicked(eng::Ref*) {
    eng::SettingsStore::Batch restart(store());
    storeInt("ScoreAtFlag", 0);
    playGameEffect("sfx-click.mp3");
    m_collectedPositions.clear();
    m_autorunsThisLevel = 0;
    m_flagsCollected = 0;
    m_levelFailed = false;
    m_inputBlocked = false;
    storeInt("CurrentLevel", m_currentLevel);
    const eng::Point levelStart = m_hudLayer ? m_hudLayer->getPlayerPosition() : m_resetPos;
    m_resetPos = levelStart;
    storeInt("Life", storedInt("Life") - 1);
    if (storedInt("Life") < 0) { // restarting is granted even without a life
        if (m_popupMenu) m_popupMenu->setEnabled(false);
        storeInt("PrevStars", storedInt("StartStars"));
        m_resetPos = levelStart;
        storeInt("Life", 0);
    }
    RestartorContinue();
    storeInt("Star", storedInt("StartStars"));
    storeInt("PrevStars", storedInt("StartStars"));
    SetStarCount(storedInt("StartStars"));
}

void GameLayer::RestartorContinue() {
    storeInt("Star", storedInt("PrevStars"));
    SetHeartCount(storedInt("Life"));
    SetStarCount(storedInt("Star"));
    m_flagLock.lockForAttempt(); // no flag counts during the first 11 frames of an attempt
    m_trackEnd = 0.0f;
    m_paused = false;
    if (m_player) {
        m_player->setStopCamera(false);
        m_player->setTouchObstacle(false);
    }
    for (eng::Node* node : std::initializer_list<eng::Node*>{m_hudMenu.get(), m_pauseButton.get(),
                                                            m_lifeLabel.get(), m_starLabel.get()})
        if (node) node->setVisible(true);
    eng::Director::getInstance()->resume();
    removePopup();
    if (m_theme == kJungle) {
        if (m_scoreDigits) {
            m_scoreDigits->setPosition(grid(72.0f, 231.5f));
            m_scoreDigits->setScale(1.2f, 1.0f);
            m_scoreDigits->setVisible(true);
        }
        if (m_scoreCaption) m_scoreCaption->setVisible(true);
    }
    onRestartGameYesBtnClicked();
}

void GameLayer::onRestartGameYesBtnClicked() {
    m_inputBlocked = false;
    if (m_lifeStatus <= 0) m_starStatus = 0;
    LoadLevel(); // the same layer reloads the level around the reset position
}
