// GameLayer: pausing and resuming a level.
//
// The pause screen's popup (its frames, buttons and the autorun purchase) is not built
// yet: pausing stops the frame loop and hides the runner, the pause button and the
// autorun button; resuming brings them back.
#include "AdsPrioritywrapper.h"
#include "AppGlobals.h"
#include "AudioCatalogue.h"
#include "Background.h"
#include "GameLayer.h"
#include "Player.h"
#include "director/Director.h"

void GameLayer::onPauseBtnClicked(eng::Ref*) {
    m_iShowAd += 1;
    AdsPrioritywrapper::getInstance()->showAdvertisement(1);
    if (m_paused) return; // a second press only counts toward the ad pacing
    m_paused = true;
    playGameEffect("sfx-click.mp3");
    if (m_background) m_background->DisableBirds(false);
    if (m_autorunGlow) m_autorunGlow->setVisible(false);
    junglePausePopUp();
}

void GameLayer::junglePausePopUp() {
    m_paused = true;
    if (m_pauseButton) m_pauseButton->setVisible(false);
    if (m_autorunButton) m_autorunButton->setVisible(false);
    if (m_player) {
        if (m_player->getPlayerSprite()) m_player->getPlayerSprite()->setVisible(false);
        if (m_player->getRollSprite()) m_player->getRollSprite()->setVisible(false);
    }
}

void GameLayer::onResumeBtnClicked(eng::Ref*) {
    playGameEffect("sfx-click.mp3");
    mEnteredBackGround = false;
    mifPopupExists = false;
    m_paused = false;
    if (m_background) m_background->DisableBirds(true);
    eng::Director::getInstance()->resume();
    if (m_pauseButton) m_pauseButton->setVisible(true);
    if (m_autorunButton) m_autorunButton->setVisible(true);
    if (m_autorunGlow) m_autorunGlow->setVisible(true);
    if (m_player) {
        if (m_player->getPlayerSprite()) m_player->getPlayerSprite()->setVisible(true);
        if (m_player->getRollSprite()) m_player->getRollSprite()->setVisible(true);
    }
    if (m_popupMenu) {
        if (m_popupTitle) {
            for (auto* part : {&m_popupTitle, &m_popupPicture, &m_bottomFrame, &m_topFrame, &m_highScoreBadge}) {
                if (*part) (*part)->removeFromParentAndCleanup(true);
                part->reset();
            }
        }
        m_popupMenu->removeFromParentAndCleanup(true);
        m_popupMenu.reset();
    }
}
