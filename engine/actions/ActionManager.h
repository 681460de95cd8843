#pragma once
// Runs every node's actions once a frame. Actions of a paused target (a node not in the
// running scene) wait. Stopping actions, removing nodes or adding actions from inside an
// action's step is safe: the frame works on a snapshot that holds references.
#include <vector>

#include "actions/Action.h"
#include "base/Ref.h"

namespace eng {


class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    void removeAllActions();
    size_t actionCount() const { return m_entries.size(); }

    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        Node* target; // non-owning; nodes remove their actions before they go
        bool paused;
        bool removed;
    };
    void purge();
    std::vector<Entry> m_entries;
    int m_updating = 0;
};

} // namespace eng
