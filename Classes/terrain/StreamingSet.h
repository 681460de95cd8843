#pragma once
// Which of a manager's streamed objects need looking at in a frame.
//
// Every frame a manager drops, hides or shows each of its objects by the runner's x. An
// object far ahead is hidden and stays so until the runner comes within reach: looking at
// it again every frame only repeats what was done once. The set keeps such objects
// asleep, ordered by the runner x from which they must be looked at again (their wake x),
// and hands the manager the others in the order they were added, so that the work of a
// frame depends on what is near the runner and not on the length of the level.
//
// Contract: the manager looks at every awake object each frame, with its own rules, then
// calls settle(). An object is put to sleep only there, right after the manager has put it
// in its far state, and only while the runner is more than a margin short of its wake x;
// it is handed out again in the first frame in which the runner is no longer (NaN counts
// as having reached every wake x). Nothing else may change a sleeping object's state.
//
// Ownership: objects are not owned; the manager removes one from the set (removeAwake,
// clear) before destroying it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class StreamingSet {
public:
    // A new object: looked at from the next call to wake() on.
    void add(T* object) { m_awake.push_back(Entry{m_nextOrder++, object}); }

    // Brings back the sleepers whose wake x the runner has reached, each in its place in
    // the order added.
    void wake(float runnerX) {
        while (!m_asleep.empty() && !(runnerX < m_asleep.front().wakeX - kMargin)) {
            std::pop_heap(m_asleep.begin(), m_asleep.end(), laterWake);
            const Entry back = m_asleep.back().entry;
            m_asleep.pop_back();
            auto at = std::upper_bound(m_awake.begin(), m_awake.end(), back.order,
                                       [](uint64_t order, const Entry& e) { return order < e.order; });
            m_awake.insert(at, back);
        }
    }

    size_t awakeCount() const { return m_awake.size(); }
    T* awakeAt(size_t i) const { return m_awake[i].object; }
    // The manager is dropping this awake object; the next one moves into index i.
    void removeAwake(size_t i) { m_awake.erase(m_awake.begin() + static_cast<std::ptrdiff_t>(i)); }
    // Drops the awake object at i from the set and from `owners`, the manager's list that
    // holds the only reference to it (which destroys it); the next one moves into index i.
    template <class Owners>
    void dropAwake(size_t i, Owners& owners) {
        T* object = awakeAt(i);
        removeAwake(i);
        owners.erase(std::find(owners.begin(), owners.end(), object));
    }

    // Puts to sleep the awake objects whose wake x (`wakeX(object)`, grid units) lies
    // ahead of the runner by more than the margin.
    template <class WakeX>
    void settle(float runnerX, WakeX wakeX) {
        size_t kept = 0;
        for (const Entry& e : m_awake) {
            const float x = wakeX(*e.object);
            if (runnerX < x - kMargin) {
                m_asleep.push_back(Sleeper{x, e});
                std::push_heap(m_asleep.begin(), m_asleep.end(), laterWake);
            } else {
                m_awake[kept++] = e;
            }
        }
        m_awake.resize(kept);
    }

    void clear() {
        m_awake.clear();
        m_asleep.clear();
    }
    size_t size() const { return m_awake.size() + m_asleep.size(); }
    size_t asleepCount() const { return m_asleep.size(); }

private:
    // Grid units: wakes a little early, so that rounding in the manager's own distance
    // tests can never leave an object asleep when they would already pick it.
    static constexpr float kMargin = 1.0f;

    struct Entry {
        uint64_t order; // when it was added
        T* object;
    };
    struct Sleeper {
        float wakeX;
        Entry entry;
    };
    // Heap order: the earliest wake x on top.
    static bool laterWake(const Sleeper& a, const Sleeper& b) { return a.wakeX > b.wakeX; }

    std::vector<Entry> m_awake;    // the order added
    std::vector<Sleeper> m_asleep; // a heap by wake x
    uint64_t m_nextOrder = 0;
};
