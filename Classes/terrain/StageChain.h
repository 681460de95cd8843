#pragma once
// How a manager of the endless run appends a level again as the next stage: the one rule
// the platform, rope and obstacle managers share.
//
// queue(saved, level, offset) copies the saved records of `level`, in saved order, to the
// end of the pending list (a level chained before is queued again) and makes `offset` the
// stage offset: records still pending from an earlier stage are created with it too.
// release(runnerX, reach, create) then hands to `create(record, offset)`, in pending order,
// every pending record with
//     storedX(record) - runnerX <= reach
// and drops it from the list. Both are parameters of the chain: `storedX` (given at
// construction) is the record's x as saved, before the offset; `reach` is the manager's,
// in grid units, passed on every call (490 · mXOffsetFactor for platforms, 490 for ropes
// and obstacles). A record past the reach waits for a later frame. A frame in which even
// the nearest pending record is out of reach (or the runner's x is not a number) looks at
// none of them.
//
// Records are values with a `level` member (StrRectangle, StrRope, StrObstacle). The chain
// keeps no object: `create` makes it, outside the world step (managers call release from
// their update).
#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

// How far ahead of the runner a pending record is created, grid units: the platforms use it
// times mXOffsetFactor, the ropes and obstacles as it is.
inline constexpr float kChainReach = 490.0f;

template <class Record>
class StageChain {
public:
    using StoredX = float (*)(const Record&);
    explicit StageChain(StoredX storedX) : m_storedX(storedX) {}

    void queue(const std::vector<Record>& saved, int level, float offset) {
        m_offset = offset;
        m_level = level;
        for (const Record& r : saved)
            if (r.level == level) {
                m_pending.push_back(r);
                m_nearest = std::min(m_nearest, m_storedX(r));
            }
        m_started = true;
    }

    template <class Create>
    void release(float runnerX, float reach, Create&& create) {
        if (!(m_nearest - runnerX <= reach)) return; // none within reach
        m_nearest = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < m_pending.size();) {
            const Record r = m_pending[i];
            if (m_storedX(r) - runnerX <= reach) {
                m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
                create(r, m_offset);
                continue;
            }
            m_nearest = std::min(m_nearest, m_storedX(r));
            ++i;
        }
    }

    // Forgets the pending records; the offset, the level and whether a stage was ever
    // queued stay.
    void clear() {
        m_pending.clear();
        m_nearest = std::numeric_limits<float>::infinity();
    }

    const std::vector<Record>& pending() const { return m_pending; }
    float offset() const { return m_offset; }
    int level() const { return m_level; }
    // Whether a stage was ever queued.
    bool started() const { return m_started; }

private:
    StoredX m_storedX;
    std::vector<Record> m_pending;
    // The smallest stored x among the pending records: while even that one is out of
    // reach, a frame need not look at them.
    float m_nearest = std::numeric_limits<float>::infinity();
    float m_offset = 0.0f;
    int m_level = 0;
    bool m_started = false;
};
