#include "obstacles/ObstacleManager.h"

#include "game/GameLayer.h"
#include "runner/Player.h"

void ObstacleManager::createObstacleWithType(eng::Point a, eng::Point c, int type, bool) {
    m_placed.push_back(StrObstacle{0, a, c, type});
}

void ObstacleManager::SaveObstacleArray(int level, eng::Point a, eng::Point c, int type) {
    m_saved.push_back(StrObstacle{level, a, c, type});
}

void ObstacleManager::setStageWidth(float offset) {
    m_stageOffset = offset;
    m_endlessLevel = m_gameLayer ? m_gameLayer->getInfiniteLevel() : 0;
    for (const auto& r : m_saved)
        if (r.level == m_endlessLevel) m_pending.push_back(r);
    m_stagePending = true;
}

void ObstacleManager::CreateifJungleTheme() {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    for (size_t i = 0; i < m_pending.size();) {
        const StrObstacle r = m_pending[i];
        // The stored x is compared without the offset, so most records of a new stage are
        // created in the first update after it was chained.
        if (r.position.x - p.x <= 490.0f) {
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            createObstacleWithType(eng::Point(r.position.x + m_stageOffset, r.position.y),
                                   eng::Point(r.secondPoint.x + m_stageOffset, r.secondPoint.y), r.type, true);
            m_placed.back().level = r.level;
            continue;
        }
        ++i;
    }
}

void ObstacleManager::updateObstacleManager(float) {
    if (!m_gameLayer) return;
    Player* player = m_gameLayer->getPlayerObject();
    if (!player || !player->getPlayerBody()) return;
    if (m_stagePending) CreateifJungleTheme();
    const eng::Point p = m_gameLayer->getPlayerPos();
    for (size_t i = 0; i < m_placed.size();) {
        if (m_placed[i].position.x - p.x <= -100.0f) {
            m_placed.erase(m_placed.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void ObstacleManager::RemoveAllObstcales() {
    m_placed.clear();
    m_pending.clear();
}
