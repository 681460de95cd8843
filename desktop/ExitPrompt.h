#pragma once
// The desktop's exit dialog: a small "Quit Mirelock3?" prompt with Yes and No, drawn by
// the engine over whatever scene runs (the director's notification node). Yes ends the
// game (the launcher quits after the frame); No, or the back key, closes the prompt and
// the game goes on. Y and Enter answer yes, N answers no.
//
// While shown the prompt is modal: its touch and key listeners have a fixed priority
// ahead of every scene listener, take every touch and stop every key, so the screen below
// does not react (and the back key that closes the prompt does not open it again).
//
// Ownership: the director holds the shown prompt as its notification node (or, when
// another notification node is already set, that node holds it as a child); the prompt
// holds its listeners and removes them when it closes or goes away.
#include <string>

#include "input/EventDispatcher.h"
#include "scene/Layer.h"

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
    enum class Button { None, Yes, No };
    Button buttonAt(eng::Vec2 designPoint) const;
    void listen();
    void stopListening();

    eng::RefPtr<eng::LayerColor> m_yes, m_no;
    eng::RefPtr<eng::EventListenerTouchOneByOne> m_touches;
    eng::RefPtr<eng::EventListenerKeyboard> m_keys;
    Button m_pressed = Button::None; // the button the current touch began on
};

} // namespace desktop
