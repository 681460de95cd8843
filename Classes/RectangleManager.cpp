/*
 * Moves platform records through three lists: saved ones are copied to pending when a stage is
 * chained, and pending ones become placed as the runner nears them. Each update places first, then
 * drops what he has passed.
 */
#include "RectangleManager.h"

#include "AppGlobals.h"
#include "GameLayer.h"

void RectangleManager::createRectangleBody(eng::Point start, eng::Point start1, eng::Point end, eng::Point end1,
                                           bool) {
    m_placed.push_back(StrRectangle{start, start1, end, end1, 0});
}

void RectangleManager::SavetoActualArray(int level, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4) {
    m_saved.push_back(StrRectangle{p1, p2, p3, p4, level});
}

void RectangleManager::setStageWidth(float offset) {
    m_stageOffset = offset;
    m_stageLevel = m_gameLayer ? m_gameLayer->getInfiniteLevel() : 0;
    // Copies rather than moves, so the same level can be chained again later.
    for (const auto& r : m_saved)
        if (r.level == m_stageLevel) m_pending.push_back(r);
    m_chainingOn = true;
}

void RectangleManager::CreateifThemeisJungle() {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    const eng::Point shift(m_stageOffset, 0.0f);
    for (size_t i = 0; i < m_pending.size();) {
        // A copy, because the erase below would invalidate a reference.
        const StrRectangle r = m_pending[i];
        // With mXOffsetFactor 1 and the runner at 100, a saved x of 590 is placed and 591 waits.
        if (r.p1.x - p.x <= 490.0f * mXOffsetFactor) {
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            createRectangleBody(r.p1 + shift, r.p2 + shift, r.p3 + shift, r.p4 + shift, true);
            // createRectangleBody stored level 0; this relies on it having just appended the
            // record.
            m_placed.back().level = r.level;
            continue;
        }
        ++i;
    }
}

void RectangleManager::updateRectangleManager(float) {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    if (m_chainingOn) CreateifThemeisJungle();
    for (size_t i = 0; i < m_placed.size();) {
        if (p.x - m_placed[i].p4.x >= 100.0f * mXOffsetFactor) {
            // The next record slides into slot i, so i must not advance.
            m_placed.erase(m_placed.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void RectangleManager::RemoveAllRectangularObjects() {
    m_placed.clear();
    m_pending.clear();
}
