// GameLayer: touch and key input, the first-touch flag and the level-1 instructions.
//
// What a touch does to the runner (jump, roll, letting go of a rope), the autorun
// button's hit box, the top strip and the back key's branches come with the runner's
// input; for now the layer claims every touch while input is open and does nothing with
// it, and the back key is not handled here.
#include "GameLayer.h"
#include "Player.h"

bool GameLayer::onTouchBegan(eng::Touch*, eng::Event*) { return !m_inputBlocked; }

void GameLayer::onTouchMoved(eng::Touch*, eng::Event*) {}

void GameLayer::onTouchEnded(eng::Touch*, eng::Event*) {}

void GameLayer::onTouchCancelled(eng::Touch*, eng::Event*) {}

void GameLayer::onKeyPressed(eng::KeyCode, eng::Event*) {}

void GameLayer::onKeyReleased(eng::KeyCode, eng::Event*) {}

void GameLayer::SetFirstTouch(bool value) {
    if (m_popupTitle) {
        for (auto* part : {&m_popupTitle, &m_popupPicture, &m_topFrame, &m_bottomFrame, &m_highScoreBadge}) {
            if (*part) (*part)->removeFromParentAndCleanup(true);
            part->reset();
        }
    }
    if (m_player) m_player->setVisibilityforPlayer(true);
    m_firstTouch = value;
}

void GameLayer::ShowandHideInstructions(int level) {
    (void)level; // the level-1 instruction overlay is not built yet
}

void GameLayer::HideInstructionImage() {
    for (auto* sprite : {&m_instructionImage, &m_autorunArrow, &m_autorunGlow}) {
        if (!*sprite) continue;
        (*sprite)->stopAllActions();
        (*sprite)->removeFromParentAndCleanup(true);
        if (sprite == &m_autorunArrow) m_inputBlocked = false;
        sprite->reset();
    }
}

void GameLayer::MakeVisibleFalse() {
    if (!m_autorunMessageLabel) return;
    m_autorunMessageLabel->setString("He Will Run Himself");
    m_autorunMessageLabel->setVisible(false);
}
