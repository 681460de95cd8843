/*
 * Keeps the level's platforms and decides each frame which of them are destroyed, hidden or shown,
 * from the runner's x alone. An update first turns pending stage records into platforms, then
 * wakes the sleepers now in reach, sorts the awake ones by distance, and lastly puts those still
 * far ahead to sleep. The streaming set works on the same objects that m_platforms owns, so both
 * must change together.
 */
#include "terrain/RectangleManager.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "levels/LevelContext.h"

namespace {
constexpr float kDropBehind = 100.0f; // times mXOffsetFactor
constexpr float kHideAhead = 500.0f;  // times mXOffsetFactor
} // namespace

void RectangleManager::createRectangleBody(eng::Point start, eng::Point start1, eng::Point end, eng::Point end1,
                                           bool) {
    m_platforms.push_back(eng::makeRef<Rectangle>(m_gameLayer, start, start1, end, end1, this));
    m_nearby.add(m_platforms.back().get());
}

void RectangleManager::SavetoActualArray(int level, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4) {
    m_saved.push_back(StrRectangle{p1, p2, p3, p4, level});
}

void RectangleManager::setStageWidth(float offset) {
    // Without a game layer the level asked for is 0.
    m_chain.queue(m_saved, m_gameLayer ? m_gameLayer->getInfiniteLevel() : 0, offset);
}

void RectangleManager::CreateifThemeisJungle() {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    m_chain.release(p.x, kChainReach * mXOffsetFactor, [this](const StrRectangle& r, float offset) {
        const eng::Point shift(offset, 0.0f);
        createRectangleBody(r.p1 + shift, r.p2 + shift, r.p3 + shift, r.p4 + shift, true);
        // createRectangleBody appends, so back() is the platform just made; the level must be set
        // before another one is added.
        m_platforms.back()->setStageLevel(r.level);
    });
}

void RectangleManager::updateRectangleManager(float) {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    // Runs before the wake and the loop, so that platforms created now are already in the set when
    // it is sorted.
    if (m_chain.started()) CreateifThemeisJungle();
    m_nearby.wake(p.x);
    for (size_t i = 0; i < m_nearby.awakeCount();) {
        Rectangle* r = m_nearby.awakeAt(i);
        // With a factor of 1 and the runner at 1000, a right corner at 900 is dropped and one at
        // 901 is kept.
        if (p.x - r->getEnd1Position().x >= kDropBehind * mXOffsetFactor) {
            m_nearby.dropAwake(i, m_platforms); // the platform that moves into this index is looked at next
            continue;
        }
        if (r->getStart1Position().x - p.x > kHideAhead * mXOffsetFactor)
            r->HideRectangle();
        else
            r->UnHideRectangle(p);
        ++i;
    }
    // A platform stays hidden until the runner is within reach of its upper left corner or
    // past its upper right one.
    m_nearby.settle(p.x, [](const Rectangle& r) {
        // For corners at 2000 and 2400 and a factor of 1 this gives min(1500, 2500) = 1500, the x
        // at which the loop above would first show the platform. The two must use the same
        // distances, or a platform would wake too late.
        return std::min(r.getStart1Position().x - kHideAhead * mXOffsetFactor,
                        r.getEnd1Position().x + kDropBehind * mXOffsetFactor);
    });
}

void RectangleManager::HideRectangles() {
    for (auto& r : m_platforms) r->HideRectangle();
}

void RectangleManager::RemoveAllRectangularObjects() {
    // The set goes first because it was given plain pointers to the platforms that the next line
    // destroys.
    m_nearby.clear();
    m_platforms.clear();
    m_chain.clear();
}

std::vector<StrRectangle> RectangleManager::getPlacedRecords() const {
    std::vector<StrRectangle> out;
    out.reserve(m_platforms.size());
    for (const auto& r : m_platforms)
        out.push_back(StrRectangle{r->getStartPosition(), r->getStart1Position(), r->getEndPosition(),
                                   r->getEnd1Position(), r->getStageLevel()});
    return out;
}
