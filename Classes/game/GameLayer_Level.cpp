// GameLayer: level assembly, the level draw and the endless chain of stages.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/AppGlobals.h"
#include "scenery/Background.h"
#include "game/GameLayer.h"
#include "app/GameHelpers.h"
#include "terrain/LineManager.h"
#include "obstacles/ObstacleManager.h"
#include "runner/Player.h"
#include "terrain/RectangleManager.h"
#include "terrain/RopeManager.h"
#include "scenery/ScrollingLayer.h"
#include "base/Log.h"
#include "storage/SettingsStore.h"

namespace {

using game::store;
using game::storedInt;
using game::storeInt;


// Assembles a level and, in the jungle, extends it without end. LoadLevel clears the old bodies,
// lets ParseXml pick the level and construct its reader, then creates the runner at the attempt's
// start. CreatingLevel and SaveAllLevels route each level item to the manager of its kind. As the
// runner nears m_trackEnd, CheckingLevelReached has LoadlevelforInfiniteMode append a drawn stage;
// that needs the width table from measureStageWidths, without which neither the offset nor the
// track end moves.
constexpr int kLevelCount = 24;


// Stopping the actions matters for the instruction image, whose sequence ends by calling
// HideInstructionImage. Clearing the caller's reference makes a second call do nothing.
void removeFromHud(eng::RefPtr<eng::Sprite>& sprite) {
    if (!sprite) return;
    sprite->stopAllActions();
    sprite->removeFromParentAndCleanup(true);
    sprite.reset();
}

// A stage narrower than the minimum is measured as the minimum: a level without
// platforms is 0 wide, and a chain of such stages would append a stage every frame
// without the runner ever getting past them.
float endlessStageWidth(const XmlParsing& reader) {
    return std::max(reader.getStageWidth(), levellimits::kMinStageWidth);
}

} // namespace

// Constructs a reader for each level once to fill the table that LoadlevelforInfiniteMode
// searches. The table is cleared first because that search does not stop at a match: a level
// listed twice would add its width twice.
void GameLayer::measureStageWidths() {
    m_stageWidths.clear();
    if (store()) store()->setBoolForKey("JungleFirstTime", true);
    std::string narrow;
    for (int level = 1; level <= kLevelCount; ++level) {
        m_levelReader.reset();
        m_levelReader = eng::makeRef<XmlParsing>(level, this, true);
        const float width = endlessStageWidth(*m_levelReader);
        // The exact comparison is sound because std::max returns one of its arguments unchanged,
        // so a difference means the width was raised to the minimum.
        if (width != m_levelReader->getStageWidth()) narrow += (narrow.empty() ? "" : ", ") + std::to_string(level);
        m_stageWidths.push_back(StrStageWidth{level, width});
    }
    if (!narrow.empty()) {
        eng::Log::write("level: stages narrower than " + std::to_string(static_cast<int>(levellimits::kMinStageWidth)) +
                        " units are measured as that wide: levels " + narrow);
    }
    // The reader of level 24 stays until ParseXml replaces it.
}

// Only rectangles use all four points; the other kinds are described by p1 and p3. The managers
// are used unchecked, so they must exist before a level is read.
void GameLayer::CreatingLevel(int kind, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4, int type) {
    switch (kind) {
    case levelkind::kLine: m_lineManager->CreateLineBody(p1, p3, m_chainingStarted); break;
    case levelkind::kObstacle: m_obstacleManager->createObstacleWithType(p1, p3, type, m_chainingStarted); break;
    case levelkind::kRopePillar: m_ropeManager->CreateRopePillar(p1, p3, m_chainingStarted); break;
    case levelkind::kRectangle: m_rectangleManager->createRectangleBody(p1, p2, p3, p4, m_chainingStarted); break;
    default: break; // unknown kinds are ignored
    }
}

void GameLayer::SaveAllLevels(int level, int kind, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4,
                              int type) {
    // Ground lines are never saved: chained stages bring platforms, ropes and obstacles only.
    switch (kind) {
    case levelkind::kObstacle: m_obstacleManager->SaveObstacleArray(level, p1, p3, type); break;
    case levelkind::kRopePillar: m_ropeManager->SaveAllRopes(p1, p3, level); break;
    case levelkind::kRectangle: m_rectangleManager->SavetoActualArray(level, p1, p2, p3, p4); break;
    default: break;
    }
}

void GameLayer::ParseXml(int level, bool) {
    mifPopupExists = false;
    mEnteredBackGround = false;
    m_cameraStopped = false;
    m_firstTouch = false;
    if (m_autorunMessageLabel) MakeVisibleFalse();

    if (m_theme == kJungle) {
        m_chainedOffset = 0.0f;
        m_trackEnd = 0.0f;
        m_nextLevelQueued = false;
        // Zero means that no stage is stored. One is then drawn from the bag and stored, so a
        // later load starts on the same stage for as long as the entry stands.
        const int stored = storedInt("StoredLevel");
        if (stored != 0) {
            level = stored;
        } else {
            level = getlevelNumber();
            storeInt("StoredLevel", level);
        }
        m_endlessLevel = level;
    }
    // A number such as 25 or -1 falls back to level 1. The store is corrected too, otherwise the
    // next jungle load would read the same bad value again.
    if (level < 1 || level > kLevelCount) {
        level = 1;
        m_endlessLevel = 1;
        storeInt("StoredLevel", 1);
    }

    // Released before the next reader is constructed; a plain assignment would drop the old one
    // only after the new one was complete.
    m_levelReader.reset();

    if (m_levelNumberLabel) m_levelNumberLabel->setString(std::to_string(level));
    SetHeartCount(storedInt("Life")); // never below "0", whatever the store holds
    showHudCount(m_starLabel.get(), storedInt("Star"));
    if (m_autorunCountLabel) m_autorunCountLabel->setString(std::to_string(storedInt("AutoRunCount")));

    m_levelReader = eng::makeRef<XmlParsing>(level, this, false);
    // The jungle uses the same raised width as the table, so the first stage and the chained ones
    // are measured alike.
    m_trackEnd += m_theme == kJungle ? endlessStageWidth(*m_levelReader) : m_levelReader->getStageWidth();

    SetStarCount1(storedInt("NewStarCount"));
}

// The order matters: old bodies go before ParseXml brings in new ones, the runner is created at a
// start position computed after parsing, and the frame update is scheduled last, when the level is
// complete.
void GameLayer::LoadLevel() {
    removeFromHud(m_instructionImage);
    removeFromHud(m_autorunArrow);
    removeFromHud(m_autorunGlow);

    m_levelEnd = false;
    m_failedLifeLabel.reset();
    m_cameraPos = eng::Point(0.0f, 0.0f);

    UnLoadLevel();

    if (auto* s = store()) {
        eng::SettingsStore::Batch entering(s);
        // StartStars is taken only while the flag is unset, PrevStars on every load. With 50 stars
        // at the first load and 80 at the second, StartStars stays 50 and PrevStars becomes 80.
        if (!s->getBoolForKey("EnteredLevelFirstTime")) {
            s->setBoolForKey("EnteredLevelFirstTime", true);
            s->setIntegerForKey("StartStars", s->getIntegerForKey("Star"));
        }
        s->setIntegerForKey("PrevStars", s->getIntegerForKey("Star"));
    }
    m_currentLevel = storedInt("CurrentLevel");
    if (m_hudLayer) m_hudLayer->setVisibilityforPlayer();

    ParseXml(m_currentLevel, false);

    m_attemptStart = m_cameraPos + m_resetPos;

    if (m_theme == kJungle) {
        // An exact float comparison: a fresh start is recognised only when x is exactly 80, so a
        // change to the default start position must be made here as well.
        if (m_attemptStart.x == 80.0f) { // from the beginning, not from a checkpoint
            m_score = 0.0f;
            storeInt("ScoreAtFlag", 0);
        }
        // Placed after the reset above: from the beginning the score starts at 0, so a
        // checkpoint score left from an earlier run must not shift the marker.
        placeHighScoreMarker();
        // After a fresh start this reads the 0 just stored; from a checkpoint it restores the
        // score saved there, on the display and in the running total alike.
        const int atFlag = storedInt("ScoreAtFlag");
        if (m_scoreDigits) m_scoreDigits->setString(std::to_string(atFlag));
        m_score = static_cast<float>(atFlag);
    }

    m_player = Player::create(this);
    m_player->CreatePlayerBody(m_attemptStart);
    m_prevPlayerPos = m_attemptStart;

    if (m_background && m_background->getLayer1()) m_background->getLayer1()->ResetPositions();
    ShowandHideInstructions(m_currentLevel);
    if (m_theme == kJungle && m_background) {
        if (m_background->getLayer3()) m_background->getLayer3()->ResetPositions();
        if (m_background->getLayer2()) m_background->getLayer2()->ResetPositions();
    }
    if (m_background) m_background->setEffectsCount(1);

    // AutoRunClicked hides the button during an autorun and once the limit is passed, so a new
    // load shows it again. The usage count itself is not reset here.
    if (m_autorunButton) m_autorunButton->setVisible(true);
    if (m_autorunMessageLabel) m_autorunMessageLabel->setVisible(false);

    schedule([this](float dt) { onUpdate(dt); }, 0.0f, "onUpdate");
}

// On the first load there is no runner yet, hence the check. The destroyed runner stays referenced
// until LoadLevel replaces it.
void GameLayer::UnLoadLevel() {
    if (m_player) m_player->DestroyPlayer();
    m_lineManager->RemoveAllObjects();
    m_rectangleManager->RemoveAllRectangularObjects();
    m_obstacleManager->RemoveAllObstcales();
    m_ropeManager->RemoveAllRopePillars();
}

// Draws without replacement: 24 draws from a full bag give each level once, then the bag is
// refilled. The same level can still come twice in a row across a refill.
int GameLayer::getlevelNumber() {
    if (m_levelBag.empty())
        for (int level = 1; level <= kLevelCount; ++level) m_levelBag.push_back(level);
    // The unsigned cast keeps a negative random value from giving a negative index: -1 becomes
    // 4294967295, and modulo 24 that is 15.
    const auto index = static_cast<size_t>(static_cast<uint32_t>(random()) % m_levelBag.size());
    int level = m_levelBag[index];
    m_levelBag.erase(m_levelBag.begin() + static_cast<std::ptrdiff_t>(index));
    if (level < 1 || level > kLevelCount) level = 1;
    return level;
}

// With a layout factor of 1 and the track ending at 5000, a stage is appended once the runner
// passes 4520. The flag then blocks further appends until he reaches the old end at 5000, so one
// approach adds one stage.
void GameLayer::CheckingLevelReached() {
    const float px = m_player ? m_player->getPlayerPos().x : 0.0f;
    if (m_trackEnd - px < 480.0f * mXOffsetFactor && !m_nextLevelQueued) {
        // Saved before the append, which moves m_trackEnd on to the end of the new stage.
        m_chainMark = m_trackEnd;
        m_nextLevelQueued = true;
        LoadlevelforInfiniteMode(0.0f);
    }
    if (m_chainMark - px <= 0.0f && m_nextLevelQueued) m_nextLevelQueued = false;
}

void GameLayer::LoadlevelforInfiniteMode(float) {
    if (m_theme != kJungle) return;
    m_chainingStarted = true;
    const int n = getlevelNumber();
    m_endlessLevel = n;
    for (const auto& stage : m_stageWidths) {
        if (stage.level != n) continue;
        // The new stage begins where the track ended, so the offset is taken before the width is
        // added: an end of 5000 and a width of 3000 give offset 5000 and a new end of 8000.
        m_chainedOffset = m_trackEnd;
        m_trackEnd += stage.width;
    }
    // Despite the setters' names, the managers receive the x at which the stage begins, not its
    // width. All three need the same value, or platforms, obstacles and ropes would drift apart.
    m_rectangleManager->setStageWidth(m_chainedOffset);
    m_obstacleManager->setStageWidth(m_chainedOffset);
    m_ropeManager->SetStageWidth(m_chainedOffset);
}
