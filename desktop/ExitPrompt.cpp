#include "ExitPrompt.h"

#include "director/Director.h"
#include "scene/Label.h"
#include "scene/Sprite.h"

namespace desktop {
namespace {

using eng::Color4B;
using eng::Director;
using eng::Rect;
using eng::Vec2;

// Layout on the 1024 x 768 design surface: the panel (quit_panel.png, 560 x 280) in the
// middle, the question across its top, the two buttons (200 x 90) side by side below.
constexpr Vec2 kPanelAt{512, 400};
constexpr Vec2 kQuestionAt{512, 468};
constexpr Vec2 kYesAt{402, 336};
constexpr Vec2 kNoAt{622, 336};
constexpr const char* kFont = "Stark.ttf";
constexpr float kQuestionSize = 44;

bool isFocusKey(eng::KeyCode key) {
    switch (key) {
    case eng::KeyCode::KEY_LEFT_ARROW:
    case eng::KeyCode::KEY_RIGHT_ARROW:
    case eng::KeyCode::KEY_UP_ARROW:
    case eng::KeyCode::KEY_DOWN_ARROW:
    case eng::KeyCode::KEY_TAB:
    case eng::KeyCode::KEY_ENTER:
    case eng::KeyCode::KEY_SPACE: return true;
    default: return false;
    }
}

// Hands a key to the keyboard focus (which the prompt keeps on its own buttons).
void toFocus(eng::KeyCode key, bool pressed) {
    Director* director = Director::getInstance();
    director->getFocusNavigator().onKey(key, pressed, director->focusRoots(), director->getEventDispatcher());
}

} // namespace

ExitPrompt* ExitPrompt::current() {
    if (!Director::hasInstance()) return nullptr;
    eng::Node* top = Director::getInstance()->getNotificationNode();
    if (!top) return nullptr;
    if (auto* prompt = dynamic_cast<ExitPrompt*>(top)) return prompt;
    for (const auto& child : top->getChildren())
        if (auto* prompt = dynamic_cast<ExitPrompt*>(child.get())) return prompt;
    return nullptr;
}

ExitPrompt* ExitPrompt::show() {
    if (ExitPrompt* shown = current()) return shown;
    auto prompt = eng::makeRef<ExitPrompt>();
    Director* director = Director::getInstance();
    // Another overlay keeps its place; the prompt goes on top of it.
    if (eng::Node* top = director->getNotificationNode())
        top->addChild(prompt.get(), 1000);
    else
        director->setNotificationNode(prompt.get());
    prompt->listen();
    return prompt.get();
}

ExitPrompt::ExitPrompt() {
    const eng::Size win = Director::getInstance()->getWinSize();
    setContentSize(win);
    setAnchorPoint(Vec2(0, 0));
    setFocusModal(true);

    auto dim = eng::LayerColor::create(Color4B(0, 0, 0, 150), win.width, win.height); // dims the game
    addChild(dim.get());
    // A missing image leaves its part out (after its log line); the keys still answer.
    if (auto panel = eng::Sprite::create("quit_panel.png")) {
        panel->setPosition(kPanelAt);
        addChild(panel.get());
    }
    if (auto question = eng::Label::createWithTTF(kQuestion, kFont, kQuestionSize)) {
        question->setAnchorPoint(Vec2(0.5f, 0.5f));
        question->setPosition(kQuestionAt);
        question->setColor(eng::Color3B::WHITE);
        addChild(question.get());
    }
    m_buttons = eng::Menu::create();
    m_buttons->setPosition(Vec2(0, 0));
    m_yes = eng::MenuItemImage::create("quit_yes_normal.png", "quit_yes_active.png", [this](eng::Ref*) { answerYes(); });
    if (m_yes) {
        m_yes->setPosition(kYesAt);
        m_yes->setFocusPreferred(true); // the back key opened it: Enter confirms
        m_buttons->addChild(m_yes.get());
    }
    m_no = eng::MenuItemImage::create("quit_no_normal.png", "quit_no_active.png", [this](eng::Ref*) { answerNo(); });
    if (m_no) {
        m_no->setPosition(kNoAt);
        m_buttons->addChild(m_no.get());
    }
    addChild(m_buttons.get());
}

ExitPrompt::~ExitPrompt() { stopListening(); }

Rect ExitPrompt::yesButtonRect() const { return m_yes ? m_yes->getWorldBoundingBox() : Rect(); }
Rect ExitPrompt::noButtonRect() const { return m_no ? m_no->getWorldBoundingBox() : Rect(); }

void ExitPrompt::listen() {
    auto& events = Director::getInstance()->getEventDispatcher();

    m_touches = eng::EventListenerTouchOneByOne::create();
    m_touches->setSwallowTouches(true);
    // Every touch is ours while shown: the screen below must not react. Those on a button
    // go to the buttons' menu (pressed look, a lift on the button answers).
    m_touches->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        m_menuTouch = m_buttons && m_buttons->onTouchBegan(t);
        return true;
    };
    m_touches->onTouchMoved = [this](eng::Touch* t, eng::Event*) {
        if (m_menuTouch) m_buttons->onTouchMoved(t);
    };
    m_touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        if (!m_menuTouch) return;
        m_menuTouch = false;
        eng::RefPtr<ExitPrompt> keep(this); // an answer closes the prompt
        m_buttons->onTouchEnded(t);
    };
    m_touches->onTouchCancelled = [this](eng::Touch* t, eng::Event*) {
        if (m_menuTouch) m_buttons->onTouchCancelled(t);
        m_menuTouch = false;
    };
    events.addEventListenerWithFixedPriority(m_touches.get(), kListenerPriority);

    m_keys = eng::EventListenerKeyboard::create();
    m_keys->onKeyPressed = [](eng::KeyCode key, eng::Event* e) {
        e->stopPropagation();
        if (isFocusKey(key)) toFocus(key, true);
    };
    m_keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* e) {
        e->stopPropagation();
        eng::RefPtr<ExitPrompt> keep(this); // an answer closes the prompt
        if (isFocusKey(key)) {
            toFocus(key, false);
            return;
        }
        switch (key) {
        case eng::KeyCode::KEY_Y: answerYes(); break;
        case eng::KeyCode::KEY_N:
        case eng::KeyCode::KEY_BACK: answerNo(); break;
        default: break;
        }
    };
    events.addEventListenerWithFixedPriority(m_keys.get(), kListenerPriority);
}

void ExitPrompt::stopListening() {
    if (!Director::hasInstance()) return;
    auto& events = Director::getInstance()->getEventDispatcher();
    if (m_touches) events.removeEventListener(m_touches.get());
    if (m_keys) events.removeEventListener(m_keys.get());
    m_touches.reset();
    m_keys.reset();
}

void ExitPrompt::answerYes() {
    Director::getInstance()->end();
    close();
}

void ExitPrompt::answerNo() { close(); }

void ExitPrompt::close() {
    eng::RefPtr<ExitPrompt> keep(this); // we may be called from our own listener
    stopListening();
    Director* director = Director::getInstance();
    if (director->getNotificationNode() == this)
        director->setNotificationNode(nullptr);
    else
        removeFromParent();
}

} // namespace desktop
