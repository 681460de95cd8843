#include "terrain/LineManager.h"

#include <algorithm>

#include "levels/LevelContext.h"

namespace {
constexpr float kDropBehind = 100.0f; // grid units behind the runner
constexpr float kSleepAhead = 500.0f; // grid units ahead of the runner
} // namespace

void LineManager::CreateLineBody(eng::Point start, eng::Point end, bool) {
    m_lines.push_back(eng::makeRef<Line>(m_gameLayer, start, end));
    m_nearby.add(m_lines.back().get());
}

void LineManager::updateLineManager(float) {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    m_nearby.wake(p.x);
    for (size_t i = 0; i < m_nearby.awakeCount();) {
        Line* line = m_nearby.awakeAt(i);
        if (p.x - line->getEndPos().x >= kDropBehind) {
            m_nearby.dropAwake(i, m_lines); // the next line moves into this index
            continue;
        }
        if (line->getStartPos().x - p.x > kSleepAhead)
            line->HideLine(p);
        else
            line->ShowLine();
        ++i;
    }
    // A line stays hidden until the runner is within 500 of its start or 100 past its end.
    m_nearby.settle(p.x, [](const Line& line) {
        return std::min(line.getStartPos().x - kSleepAhead, line.getEndPos().x + kDropBehind);
    });
}

void LineManager::RemoveAllObjects() {
    m_nearby.clear();
    m_lines.clear();
}
