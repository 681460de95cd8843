#include "terrain/LineManager.h"

#include "game/GameLayer.h"

namespace {
constexpr float kDropBehind = 100.0f; // grid units behind the runner
constexpr float kSleepAhead = 500.0f; // grid units ahead of the runner
} // namespace

void LineManager::CreateLineBody(eng::Point start, eng::Point end, bool) {
    m_lines.push_back(eng::makeRef<Line>(m_gameLayer, start, end));
}

void LineManager::updateLineManager(float) {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    for (size_t i = 0; i < m_lines.size();) {
        Line* line = m_lines[i].get();
        if (p.x - line->getEndPos().x >= kDropBehind) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            continue; // the next line moved into this index
        }
        if (line->getStartPos().x - p.x > kSleepAhead)
            line->HideLine(p);
        else
            line->ShowLine();
        ++i;
    }
}

void LineManager::RemoveAllObjects() { m_lines.clear(); }
