#pragma once
// Keyboard focus over the menus on screen: the arrow keys and Tab move a visible focus
// ring between the menu items a player could tap, Enter and Space tap the focused one.
//
// The tap is a touch at the item's centre through the event dispatcher, exactly as a
// finger's (pressed on the key's press, lifted on its release), so whatever would take
// that finger takes it and the screens' rules stay theirs.
//
// Which items: enabled menu items with a callback, shown (with every ancestor), not fully
// transparent, in an enabled menu (or in a container of their own, such as a paged
// grid), whose centre is on the screen or can be brought there by a container
// (Node::canRevealItem). While a focus-modal node is shown, only the items under the
// topmost one count. Tab goes through them in draw order; an arrow goes to the nearest
// one in its direction.
//
// When: the director hands it every key no listener stopped. The ring shows from the
// first key a player presses until the next touch of the mouse or a finger. The first
// Enter or Space while the ring is hidden only shows it. On a new screen the ring goes
// to the item marked preferred (MenuItem::setFocusPreferred), if any, at once.
//
// Ownership: the director owns the navigator; it keeps the focused item alive until it
// moves on or is cleared (the director clears it with the scenes).
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "input/EventDispatcher.h"

namespace eng {

class MenuItem;
class Node;
class Renderer;

class FocusNavigator {
public:
    // The tap's touch id; the platform numbers the mouse and fingers from 1 up, the game's
    // own key touches from 1001.
    static constexpr int kTouchId = 1000;

    FocusNavigator();
    ~FocusNavigator();
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    // A key was pressed (whether or not a listener takes it): the ring shows.
    void keyUsed() {
        m_wasShown = isShown();
        m_shown = true;
    }
    // A key no listener stopped. `roots` are the trees on screen, bottom first.
    void onKey(KeyCode key, bool pressed, const std::vector<Node*>& roots, EventDispatcher& events);
    // A touch from the player: the ring hides until the next key.
    void pointerUsed() { m_shown = false; }
    // Once a frame after input and actions: a focused item that went off the screen loses
    // the focus; with the ring shown an item marked preferred takes it.
    void update(const std::vector<Node*>& roots);
    void draw(Renderer& renderer) const;
    void clear();

    MenuItem* focused() const { return m_focused.get(); }
    bool isShown() const { return m_shown && m_focused; }

    // The items the focus can go to, in draw order.
    static std::vector<MenuItem*> candidates(const std::vector<Node*>& roots);

private:
    void focus(MenuItem* item);
    MenuItem* preferred(const std::vector<MenuItem*>& items) const;
    MenuItem* nearest(const std::vector<MenuItem*>& items, Vec2 direction) const;

    RefPtr<MenuItem> m_focused;
    bool m_shown = false;
    bool m_wasShown = false; // the ring was up before the key being handled
    bool m_pressing = false; // Enter or Space went down on an item: its touch is held
    Vec2 m_pressedAt;
};

} // namespace eng
