#pragma once
// Input and custom events.
//
// Touch listeners are one-by-one with scene-graph priority: the listener whose node is
// drawn on top gets a touch first; a listener that claims it (onTouchBegan returns true)
// and swallows keeps it from those below; only claimants get the later moved/ended/
// cancelled. A down for a touch id that is still claimed cancels that touch first. Keyboard listeners all get every key, in the order they were registered;
// only a listener with a negative fixed priority (a modal overlay) is asked before them.
// A key handler that stops the event's propagation keeps it from the listeners after it.
// Listeners belong to a node and work only while that node is running (in the running
// scene). A listener removed during dispatch is not called afterwards.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class Node;

class Touch : public Ref {
public:
    Touch(int id, Vec2 p) : m_id(id), m_location(p), m_previous(p), m_start(p) {}
    int getID() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }
    void moveTo(Vec2 p) { m_previous = m_location; m_location = p; }

private:
    int m_id;
    Vec2 m_location, m_previous, m_start;
};

class Event {
public:
    virtual ~Event() = default;
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    Node* getCurrentTarget() const { return m_target; }
    void setCurrentTarget(Node* n) { m_target = n; }

private:
    bool m_stopped = false;
    Node* m_target = nullptr;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : m_name(std::move(name)) {}
    const std::string& getEventName() const { return m_name; }
    void setUserData(void* d) { m_userData = d; }
    void* getUserData() const { return m_userData; }

private:
    std::string m_name;
    void* m_userData = nullptr;
};

enum class KeyCode {
    KEY_NONE,
    KEY_BACK, // the device's back key (Escape, Backspace, AC_BACK on the desktop)
    KEY_MENU,
    KEY_SPACE,
    KEY_ENTER,
    KEY_TAB,
    KEY_LEFT_ARROW,
    KEY_RIGHT_ARROW,
    KEY_UP_ARROW,
    KEY_DOWN_ARROW,
    KEY_F2, // the desktop launcher's options overlay
    KEY_F3,
    KEY_F11,
    KEY_P,
    KEY_Y,
    KEY_N,
    KEY_A,
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };
    explicit EventListener(Type t) : m_type(t) {}
    Type type() const { return m_type; }
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    Node* node() const { return m_node; }
    bool isRemoved() const { return m_removed; }

private:
    friend class EventDispatcher;
    Type m_type;
    bool m_enabled = true;
    bool m_removed = false;
    bool m_fixedPriority = false;
    int m_fixed = 0;
    Node* m_node = nullptr; // non-owning; the node removes its listeners when it goes
    unsigned m_order = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create() { return makeRef<EventListenerTouchOneByOne>(); }
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    void setSwallowTouches(bool s) { m_swallow = s; }
    bool isSwallowTouches() const { return m_swallow; }
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    bool m_swallow = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create() { return makeRef<EventListenerKeyboard>(); }
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventListenerCustom : public EventListener {
public:
    static RefPtr<EventListenerCustom> create(const std::string& name, std::function<void(EventCustom*)> cb) {
        auto l = makeRef<EventListenerCustom>();
        l->m_eventName = name;
        l->m_callback = std::move(cb);
        return l;
    }
    EventListenerCustom() : EventListener(Type::Custom) {}
    const std::string& eventName() const { return m_eventName; }

private:
    friend class EventDispatcher;
    std::string m_eventName;
    std::function<void(EventCustom*)> m_callback;
};

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Not tied to a node: always active; lower priority values are asked first, before
    // every scene-graph listener when negative, after them otherwise.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Convenience for custom events; returns the listener (owned by the dispatcher).
    EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> cb);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();

    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // Input entry points (the director calls these at the start of a frame).
    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    // True when a handler stopped the key's propagation.
    bool keyPressed(KeyCode key);
    bool keyReleased(KeyCode key);

    // While disabled (a transition runs) touches and keys are dropped.
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }

    size_t listenerCount() const { return m_listeners.size(); }

private:
    bool isActive(const EventListener& l) const;
    std::vector<RefPtr<EventListenerTouchOneByOne>> touchListenersByPriority() const;
    std::vector<RefPtr<EventListener>> keyboardListenersInOrder() const;
    void endTouch(int id, Vec2 p, bool cancelled);
    bool dispatchKey(KeyCode key, bool pressed);
    void purgeRemoved();

    std::vector<RefPtr<EventListener>> m_listeners;
    struct Claim {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimants;
    };
    std::map<int, Claim> m_claims;
    unsigned m_nextOrder = 1;
    int m_dispatching = 0;
    bool m_enabled = true;
};

} // namespace eng
