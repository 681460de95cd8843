#include "terrain/RopeManager.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "levels/LevelContext.h"

namespace {
constexpr float kDropBehind = 1000.0f; // times xOff
constexpr float kHideAhead = 650.0f;   // grid units
} // namespace

void RopeManager::CreateRopePillar(eng::Point start, eng::Point end, bool) {
    m_ropes.push_back(eng::makeRef<Rope>(m_gameLayer, start, end));
    m_nearby.add(m_ropes.back().get());
}

void RopeManager::SaveAllRopes(eng::Point start, eng::Point end, int level) {
    m_saved.push_back(StrRope{start, end, level});
}

void RopeManager::SetStageWidth(float offset) {
    m_chain.queue(m_saved, m_gameLayer ? m_gameLayer->getInfiniteLevel() : 0, offset);
}

void RopeManager::CreateIfJungleTheme() {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    m_chain.release(p.x, kChainReach, [this](const StrRope& r, float offset) {
        const eng::Point shift(offset, 0.0f);
        CreateRopePillar(r.start + shift, r.end + shift, true);
        m_ropes.back()->setStageLevel(r.level);
    });
}

void RopeManager::updateRopeManager(float) {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    if (m_chain.started()) CreateIfJungleTheme();
    m_nearby.wake(p.x);
    for (size_t i = 0; i < m_nearby.awakeCount();) {
        Rope* rope = m_nearby.awakeAt(i);
        if (p.x - rope->getEndPillarPos().x >= kDropBehind * xOff) {
            m_nearby.dropAwake(i, m_ropes); // the rope that moves into this index is looked at next
            continue;
        }
        if (rope->getStartPillarPos().x - p.x >= kHideAhead)
            rope->HideRopeSlices();
        else
            rope->UnHideRopeSlices();
        rope->upDateRopeSpritePos();
        ++i;
    }
    // A rope once shown grows and follows its segments every frame; one not shown yet
    // waits, hidden, until the runner is within reach of its start or past its end.
    m_nearby.settle(p.x, [](const Rope& rope) {
        if (!rope.isNotShownYet()) return -std::numeric_limits<float>::infinity();
        return std::min(rope.getStartPillarPos().x - kHideAhead, rope.getEndPillarPos().x + kDropBehind * xOff);
    });
}

void RopeManager::RemoveAllRopePillars() {
    m_nearby.clear();
    m_chain.clear();
    m_ropes.clear();
}

std::vector<StrRope> RopeManager::getPlacedRecords() const {
    std::vector<StrRope> out;
    out.reserve(m_ropes.size());
    // The points include the stage offset: a saved start of 600 chained at 3000 is reported as
    // 3600.
    for (const auto& r : m_ropes) out.push_back(StrRope{r->getStartPillarPos(), r->getEndPillarPos(), r->getStageLevel()});
    return out;
}
