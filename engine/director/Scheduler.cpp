/*
 * Keeps timed call-backs as shared entries and runs those that are due, each at most once per
 * update. An entry is found again by its target and key together. Removal takes two steps: the
 * entry is flagged first and erased only when no update is running, so call-backs may change the
 * list in the middle of a pass.
 */
#include "director/Scheduler.h"

#include <algorithm>

#include "scene/Node.h"

namespace eng {

void Scheduler::schedule(std::function<void(float)> callback, Node* target, float interval, int repeat, float delay,
                         bool paused, const std::string& key) {
    // Re-scheduling a key updates it in place (keeps its order).
    for (auto& e : m_entries)
        if (!e->removed && e->target == target && e->key == key) {
            // The elapsed time and the paused state stay as they were; the paused argument counts
            // only for a new entry.
            e->callback = std::move(callback);
            e->interval = interval;
            e->repeat = repeat;
            e->delay = delay;
            e->useDelay = delay > 0;
            return;
        }
    auto e = std::make_shared<Entry>();
    e->callback = std::move(callback);
    e->target = target;
    e->key = key;
    e->interval = interval;
    e->delay = delay;
    e->repeat = repeat;
    e->useDelay = delay > 0;
    e->paused = paused;
    m_entries.push_back(std::move(e));
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
    for (auto& e : m_entries)
        if (e->target == target && e->key == key) e->removed = true;
    purge();
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    for (auto& e : m_entries)
        if (e->target == target) e->removed = true;
    purge();
}

void Scheduler::unscheduleAll() {
    for (auto& e : m_entries) e->removed = true;
    purge();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto& e) { return !e->removed && e->target == target && e->key == key; });
}

void Scheduler::pauseTarget(const Node* target) {
    for (auto& e : m_entries)
        if (e->target == target) e->paused = true;
}

void Scheduler::resumeTarget(const Node* target) {
    for (auto& e : m_entries)
        if (e->target == target) e->paused = false;
}

void Scheduler::purge() {
    if (m_updating) return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->removed; }),
                    m_entries.end());
}

void Scheduler::update(float dt) {
    ++m_updating;
    // Copies the pointers, not the entries: a removal made by one call-back is seen by the check
    // below, while an entry added now first runs in the next update.
    auto snapshot = m_entries; // call-backs may schedule or unschedule
    for (auto& e : snapshot) {
        if (e->removed || e->paused) continue;
        // Keeps the target alive until its call-back has returned, even if the call-back drops the
        // last other reference.
        RefPtr<Node> keep(e->target);
        e->elapsed += dt;
        if (e->useDelay) {
            if (e->elapsed + 1e-5f < e->delay) continue;
            e->useDelay = false;
            float fired = e->elapsed;
            e->elapsed = 0;
            // Counted before the call: a repeat of 2 gives three runs (2, 1, 0, then removed), and
            // the last run may schedule its own key again as a new entry.
            if (e->repeat == 0) e->removed = true; else if (e->repeat > 0) --e->repeat;
            e->callback(fired);
            continue;
        }
        if (e->interval <= 0) {
            float fired = e->elapsed;
            e->elapsed = 0;
            if (e->repeat == 0) e->removed = true; else if (e->repeat > 0) --e->repeat;
            e->callback(fired);
        } else if (e->elapsed + 1e-5f >= e->interval) {
            float fired = e->elapsed;
            // The surplus carries over: with an interval of 0.1 and 0.25 elapsed, 0.15 stays for
            // the next update.
            e->elapsed -= e->interval;
            // The tolerance lets a run fire slightly early, which would leave a negative
            // remainder.
            if (e->elapsed < 0) e->elapsed = 0;
            if (e->repeat == 0) e->removed = true; else if (e->repeat > 0) --e->repeat;
            e->callback(fired);
        }
    }
    --m_updating;
    purge();
}

} // namespace eng
