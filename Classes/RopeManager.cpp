/*
 * Tracks ropes as plain records that move between three lists. A stage's records are copied from
 * saved to pending, moved to placed when the runner comes near, and erased once the runner is far
 * past them.
 */
#include "RopeManager.h"

#include "AppGlobals.h"
#include "GameLayer.h"

void RopeManager::CreateRopePillar(eng::Point start, eng::Point end, bool) {
    m_placed.push_back(StrRope{start, end, 0});
}

void RopeManager::SaveAllRopes(eng::Point start, eng::Point end, int level) {
    m_saved.push_back(StrRope{start, end, level});
}

// The level is read from the game layer here, so it must already be that of the stage being
// chained.
void RopeManager::SetStageWidth(float offset) {
    m_stageOffset = offset;
    m_stageLevel = m_gameLayer ? m_gameLayer->getInfiniteLevel() : 0;
    for (const auto& r : m_saved)
        if (r.level == m_stageLevel) m_pending.push_back(r);
    m_chainingOn = true;
}

void RopeManager::CreateIfJungleTheme() {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    const eng::Point shift(m_stageOffset, 0.0f);
    for (size_t i = 0; i < m_pending.size();) {
        const StrRope r = m_pending[i];
        if (r.start.x - p.x <= 490.0f) {
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            CreateRopePillar(r.start + shift, r.end + shift, true);
            // CreateRopePillar appends with level 0, so the level is patched into the record it
            // just added.
            m_placed.back().level = r.level;
            // Erasing moved the next record into slot i, so i stays.
            continue;
        }
        ++i;
    }
}

void RopeManager::updateRopeManager(float) {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    if (m_chainingOn) CreateIfJungleTheme();
    for (size_t i = 0; i < m_placed.size();) {
        if (p.x - m_placed[i].end.x >= 1000.0f * xOff) {
            m_placed.erase(m_placed.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void RopeManager::RemoveAllRopePillars() {
    m_pending.clear();
    m_placed.clear();
}
