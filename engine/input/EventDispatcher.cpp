/*
 * Routes touches, keys and named events to listeners kept in one list in registration order. A
 * touch down walks the active touch listeners from the top and stores those that claim it in
 * m_claims under the touch id; later moves and the end go to that stored claim without a new
 * search. Keys and custom events run over a copy of the list. Removal sets a flag before erasing,
 * and the loops test isActive before each call, so a handler may remove listeners in mid-dispatch.
 */
#include "input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "director/Director.h"
#include "scene/Layer.h"

namespace eng {

// The list takes a reference to the listener, but the node is held as a bare pointer. Clearing
// m_removed lets a listener that was taken out earlier be added again.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node);
    if (!listener || !node) return;
    listener->m_node = node;
    listener->m_fixedPriority = false;
    listener->m_removed = false;
    listener->m_order = m_nextOrder++;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener);
    if (!listener) return;
    // With no node, isActive lets the listener through on m_fixedPriority alone, and its events
    // carry a null current target.
    listener->m_node = nullptr;
    listener->m_fixedPriority = true;
    listener->m_fixed = priority;
    listener->m_removed = false;
    listener->m_order = m_nextOrder++;
    m_listeners.emplace_back(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> cb) {
    auto l = EventListenerCustom::create(name, std::move(cb));
    // The priority frees the listener from any node; its value does not order custom events, which
    // go out in registration order. The list's reference keeps the returned pointer valid until
    // the listener is removed.
    addEventListenerWithFixedPriority(l.get(), 1);
    return l.get();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    // The flag must be set before the purge: a dispatch loop or a claim may still hold this
    // listener and learns of the removal through it.
    listener->m_removed = true;
    purgeRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    bool any = false;
    for (auto& l : m_listeners)
        if (l->m_node == node) {
            l->m_removed = true;
            l->m_node = nullptr; // the node may be going away
            any = true;
        }
    if (any) purgeRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    for (auto& l : m_listeners)
        if (l->type() == EventListener::Type::Custom && static_cast<EventListenerCustom*>(l.get())->m_eventName == name)
            l->m_removed = true;
    purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : m_listeners) {
        l->m_removed = true;
        l->m_node = nullptr;
    }
    purgeRemoved();
    // Touches under way are forgotten without a cancel call; their later moves and ends find no
    // claim and return.
    m_claims.clear();
}

void EventDispatcher::purgeRemoved() {
    // Dispatch loops hold their own references, so erasing here is safe at any time.
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [](const RefPtr<EventListener>& l) { return l->m_removed; }),
                      m_listeners.end());
}

bool EventDispatcher::isActive(const EventListener& l) const {
    if (l.m_removed || !l.m_enabled) return false;
    if (l.m_fixedPriority) return true;
    if (!l.m_node || !l.m_node->isRunning()) return false;
    // Only nodes of the running scene.
    Scene* running = Director::getInstance()->getRunningScene();
    // A node outside the running scene's tree gets nothing, even if it is itself running.
    return running && running->isAncestorOf(l.m_node);
}

std::vector<RefPtr<EventListenerTouchOneByOne>> EventDispatcher::touchListenersByPriority() const {
    // Draw order of every node of the running scene: later drawn = on top = asked first.
    std::unordered_map<const Node*, size_t> drawIndex;
    if (Scene* running = Director::getInstance()->getRunningScene()) {
        size_t next = 0;
        std::function<void(const Node*)> walk = [&](const Node* n) {
            auto kids = n->childrenInDrawOrder();
            size_t i = 0;
            // Relies on the children being sorted by z-order, negatives first, as those are drawn
            // behind their parent. With children at -1 and 2, the indices are 0 for the first
            // child, 1 for the parent and 2 for the second.
            for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i]);
            drawIndex[n] = next++;
            for (; i < kids.size(); ++i) walk(kids[i]);
        };
        walk(running);
    }
    std::vector<RefPtr<EventListenerTouchOneByOne>> out;
    for (const auto& l : m_listeners)
        if (l->type() == EventListener::Type::TouchOneByOne && isActive(*l))
            out.emplace_back(static_cast<EventListenerTouchOneByOne*>(l.get()));
    auto key = [&](const EventListener* l) -> std::pair<int, long> {
        // Negative fixed priorities before the scene graph, others after it.
        if (l->m_fixedPriority) return {l->m_fixed < 0 ? 0 : 2, l->m_fixed};
        auto it = drawIndex.find(l->m_node);
        // Negated so that an ascending sort puts the last drawn node first: indices 0, 1, 2 become
        // 0, -1, -2, and 2 is asked first.
        return {1, it == drawIndex.end() ? 0 : -long(it->second)};
    };
    // Stable, so listeners on the same node, or with equal fixed priority, keep their registration
    // order.
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a.get()) < key(b.get()); });
    return out;
}

void EventDispatcher::touchBegan(int id, Vec2 p) {
    // Moves and ends do not test this flag, so a touch claimed before disabling still reaches its
    // claimants while they are active.
    if (!m_enabled) return;
    // A second down for a touch that never ended (some touch drivers, a script): the old
    // touch is cancelled for its claimants first, or a menu would track it for ever.
    if (auto it = m_claims.find(id); it != m_claims.end()) endTouch(id, it->second.touch->getLocation(), true);
    auto touch = makeRef<Touch>(id, p);
    Claim claim;
    claim.touch = touch;
    for (auto& l : touchListenersByPriority()) {
        // Re-checked for each listener: a handler above may have taken this node out.
        if (!isActive(*l) || !l->onTouchBegan) continue;
        Event ev;
        ev.setCurrentTarget(l->m_node);
        if (l->onTouchBegan(touch.get(), &ev)) {
            claim.claimants.push_back(l);
            // Without swallowing, the touch goes on down and may gather several claimants.
            if (l->isSwallowTouches()) break;
        }
    }
    if (!claim.claimants.empty()) m_claims[id] = std::move(claim);
}

void EventDispatcher::touchMoved(int id, Vec2 p) {
    auto it = m_claims.find(id);
    if (it == m_claims.end()) return;
    Claim claim = it->second; // copy: handlers may end the touch or remove listeners
    // The copied claim shares its Touch with the stored one, so the position carries over: moves
    // from x 10 to 14 to 20 give deltas of 4 and 6.
    claim.touch->moveTo(p);
    for (auto& l : claim.claimants) {
        if (!isActive(*l) || !l->onTouchMoved) continue;
        Event ev;
        ev.setCurrentTarget(l->m_node);
        l->onTouchMoved(claim.touch.get(), &ev);
    }
}

void EventDispatcher::endTouch(int id, Vec2 p, bool cancelled) {
    auto it = m_claims.find(id);
    if (it == m_claims.end()) return;
    Claim claim = std::move(it->second);
    // Erased before the handlers run, so one that ends the same id again finds nothing and one
    // that begins it anew keeps its fresh claim.
    m_claims.erase(it);
    claim.touch->moveTo(p);
    for (auto& l : claim.claimants) {
        auto& handler = cancelled ? l->onTouchCancelled : l->onTouchEnded;
        // A claimant that was disabled or whose node left the running scene gets neither ended nor
        // cancelled.
        if (!isActive(*l) || !handler) continue;
        Event ev;
        ev.setCurrentTarget(l->m_node);
        handler(claim.touch.get(), &ev);
    }
}

void EventDispatcher::touchEnded(int id, Vec2 p) { endTouch(id, p, false); }
void EventDispatcher::touchCancelled(int id, Vec2 p) { endTouch(id, p, true); }

std::vector<RefPtr<EventListener>> EventDispatcher::keyboardListenersInOrder() const {
    // Registration order, except that negative fixed priorities (modal overlays) come
    // first, lowest value first.
    std::vector<RefPtr<EventListener>> out;
    for (const auto& l : m_listeners)
        if (l->type() == EventListener::Type::Keyboard) out.push_back(l);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        // Priorities of zero and above count as 0, level with scene-graph listeners: -10 goes
        // first, while 5 keeps its place by registration.
        const int pa = a->m_fixedPriority && a->m_fixed < 0 ? a->m_fixed : 0;
        const int pb = b->m_fixedPriority && b->m_fixed < 0 ? b->m_fixed : 0;
        return pa < pb;
    });
    return out;
}

bool EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!m_enabled) return true; // dropped: nobody else may act on it either
    // A listener added by a handler does not hear this key, since the copy is already made.
    std::vector<RefPtr<EventListener>> snapshot = keyboardListenersInOrder();
    for (auto& l : snapshot) {
        if (!isActive(*l)) continue;
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        auto& handler = pressed ? k->onKeyPressed : k->onKeyReleased;
        if (!handler) continue;
        Event ev;
        ev.setCurrentTarget(l->m_node);
        handler(key, &ev);
        if (ev.isStopped()) return true;
    }
    return false;
}

bool EventDispatcher::keyPressed(KeyCode key) { return dispatchKey(key, true); }
bool EventDispatcher::keyReleased(KeyCode key) { return dispatchKey(key, false); }

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    std::vector<RefPtr<EventListener>> snapshot = m_listeners;
    // One event object serves all the callbacks, so user data changed by one is seen by the next.
    // Stopping propagation has no effect here, nor does m_enabled. The calls finish before this
    // returns, so userData may point to a local of the caller.
    EventCustom ev(name);
    ev.setUserData(userData);
    for (auto& l : snapshot) {
        if (l->type() != EventListener::Type::Custom || !isActive(*l)) continue;
        auto* c = static_cast<EventListenerCustom*>(l.get());
        if (c->m_eventName != name || !c->m_callback) continue;
        ev.setCurrentTarget(l->m_node);
        c->m_callback(&ev);
    }
}

} // namespace eng
