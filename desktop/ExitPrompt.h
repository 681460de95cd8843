#pragma once
// The desktop's exit dialog: a small "Quit Mirelock3?" prompt with Yes and No in the
// popups' style, drawn by the engine over whatever scene runs (the director's
// notification node). Yes ends the game (the launcher quits after the frame); No, or the
// back key, closes the prompt and the game goes on. Y answers yes, N no; the arrows, Tab,
// Enter and Space work its two buttons through the keyboard focus (on Yes at first).
//
// While shown the prompt is modal: its touch and key listeners have a fixed priority
// ahead of every scene listener, take every touch (the buttons' own menu gets those on
// them) and stop every key, so the screen below does not react (and the back key that
// closes the prompt does not open it again); the keyboard focus stays on its buttons.
//
// Ownership: the director holds the shown prompt as its notification node (or, when
// another notification node is already set, that node holds it as a child); the prompt
// holds its listeners and removes them when it closes or goes away.
#include <string>

#include "input/EventDispatcher.h"
#include "scene/Layer.h"
#include "scene/Menu.h"

namespace desktop {

class ExitPrompt : public eng::Node {
public:
    static constexpr int kListenerPriority = -1000; // before every scene-graph listener
    static constexpr const char* kQuestion = "Quit Mirelock3?";

    // Shows the prompt unless one is already shown; returns the prompt shown.
    static ExitPrompt* show();
    // The prompt being shown, or null.
    static ExitPrompt* current();

    ExitPrompt();
    ~ExitPrompt() override;

    void answerYes();
    void answerNo();
    void close();

    // Where the two answers are drawn, in design points (tests tap them).
    eng::Rect yesButtonRect() const;
    eng::Rect noButtonRect() const;

    const char* kindName() const override { return "ExitPrompt"; }

private:
    void listen();
    void stopListening();

    eng::RefPtr<eng::Menu> m_buttons;
    eng::RefPtr<eng::MenuItemImage> m_yes, m_no;
    eng::RefPtr<eng::EventListenerTouchOneByOne> m_touches;
    eng::RefPtr<eng::EventListenerKeyboard> m_keys;
    bool m_menuTouch = false; // the current touch went to the buttons' menu
};

} // namespace desktop
