#pragma once
// Per-frame and timed call-backs, run in the order they were scheduled. Call-backs of a
// paused target (a node not in the running scene) wait. Unscheduling from inside a
// call-back is safe.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    // `repeat` extra runs after the first (-1 forever); `interval` 0 = every frame.
    void schedule(std::function<void(float)> callback, Node* target, float interval, int repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, const Node* target);
    void unscheduleAllForTarget(const Node* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    size_t count() const { return m_entries.size(); }

    void update(float dt);

private:
    struct Entry {
        std::function<void(float)> callback;
        Node* target; // non-owning; nodes unschedule themselves before they go
        std::string key;
        float interval, delay;
        int repeat; // remaining extra runs, -1 forever
        float elapsed = 0;
        bool useDelay;
        bool paused;
        bool removed = false;
    };
    void purge();
    std::vector<std::shared_ptr<Entry>> m_entries;
    int m_updating = 0;
};

} // namespace eng
