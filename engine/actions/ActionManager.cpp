/*
 * Keeps a list of running actions with their target nodes and steps each live, unpaused one once
 * per update. The remove calls mark an entry, stop its action and then ask purge() to compact the
 * list, which it puts off while update() is walking it. Marked entries can thus linger for a
 * while, so lookups skip them.
 */
#include "actions/ActionManager.h"

#include <algorithm>

#include "actions/Action.h"
#include "scene/Node.h"

namespace eng {

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // Running the same action object twice restarts it.
    for (auto& e : m_entries)
        if (e.action.get() == action && !e.removed) e.removed = true;
    // Live actions already on the target decide the paused state, so a new one does not run while
    // they wait; the argument counts only when there are none.
    bool targetPaused = paused;
    for (auto& e : m_entries)
        if (e.target == target && !e.removed) {
            targetPaused = e.paused;
            break;
        }
    action->startWithTarget(target);
    m_entries.push_back(Entry{RefPtr<Action>(action), target, targetPaused, false});
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : m_entries)
        if (e.action.get() == action && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
    purge();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    bool any = false;
    for (auto& e : m_entries)
        if (e.target == target && !e.removed) {
            e.removed = true;
            e.action->stop();
            any = true;
        }
    if (any) purge();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (auto& e : m_entries)
        if (e.target == target && !e.removed && e.action->getTag() == tag) {
            e.removed = true;
            e.action->stop();
            // Only the first match, in order of adding, is removed.
            break;
        }
    purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto& e : m_entries)
        if (e.target == target && !e.removed && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return size_t(std::count_if(m_entries.begin(), m_entries.end(),
                                [&](const Entry& e) { return e.target == target && !e.removed; }));
}

// The state is kept per entry, not per node: with no entries, nothing is remembered for actions
// added later.
void ActionManager::pauseTarget(const Node* target) {
    for (auto& e : m_entries)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    for (auto& e : m_entries)
        if (e.target == target) e.paused = false;
}

void ActionManager::removeAllActions() {
    for (auto& e : m_entries)
        if (!e.removed) {
            e.removed = true;
            e.action->stop();
        }
    purge();
}

void ActionManager::purge() {
    if (m_updating) return; // the running update compacts at its end
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
                    m_entries.end());
}

void ActionManager::update(float dt) {
    // A counter rather than a flag, so the end of a nested update() does not let purge() shift
    // entries under the outer loop.
    ++m_updating;
    // Actions added during this frame wait for the next one.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
        if (m_entries[i].removed || m_entries[i].paused) continue;
        // Held separately because an action added during the step may make the vector reallocate,
        // leaving references into it dangling.
        RefPtr<Action> action = m_entries[i].action;
        RefPtr<Node> keepTarget(m_entries[i].target); // a call-back may remove the node
        action->step(dt);
        // Index i still names this entry: entries are only appended during the update.
        Entry& e = m_entries[i];
        // An entry marked during its own step was either stopped already or replaced by a restart
        // of the same action; stopping it here would end that new run.
        if (!e.removed && action->isDone()) {
            e.removed = true;
            action->stop();
        }
    }
    --m_updating;
    purge();
}

} // namespace eng
