#include "ExitPrompt.h"

#include "director/Director.h"
#include "scene/Label.h"

namespace desktop {
namespace {

using eng::Color4B;
using eng::Director;
using eng::Rect;
using eng::Vec2;

// Layout on the 1024 x 768 design surface.
constexpr Rect kPanel{232, 254, 560, 260};
constexpr Rect kYes{292, 290, 200, 80};
constexpr Rect kNo{532, 290, 200, 80};
constexpr const char* kFont = "arial.ttf";

eng::RefPtr<eng::LayerColor> box(const Rect& r, Color4B colour) {
    auto layer = eng::LayerColor::create(colour, r.size.width, r.size.height);
    layer->setPosition(r.origin);
    return layer;
}

void addCentredText(eng::Node* parent, const char* text, float size) {
    auto label = eng::Label::createWithTTF(text, kFont, size);
    if (!label) return;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(parent->getContentSize().width / 2, parent->getContentSize().height / 2));
    label->setColor(eng::Color3B::WHITE);
    parent->addChild(label.get());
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

    addChild(box(Rect(0, 0, win.width, win.height), Color4B(0, 0, 0, 150)).get()); // dims the game
    auto panel = box(kPanel, Color4B(36, 44, 66, 240));
    addChild(panel.get());
    auto title = box(Rect(kPanel.origin.x, kPanel.getMaxY() - 120, kPanel.size.width, 100), Color4B(0, 0, 0, 0));
    addCentredText(title.get(), kQuestion, 48);
    addChild(title.get());

    m_yes = box(kYes, Color4B(46, 140, 72, 255));
    addCentredText(m_yes.get(), "Yes", 40);
    addChild(m_yes.get());
    m_no = box(kNo, Color4B(170, 52, 52, 255));
    addCentredText(m_no.get(), "No", 40);
    addChild(m_no.get());
}

ExitPrompt::~ExitPrompt() { stopListening(); }

Rect ExitPrompt::yesButtonRect() const { return m_yes->getWorldBoundingBox(); }
Rect ExitPrompt::noButtonRect() const { return m_no->getWorldBoundingBox(); }

ExitPrompt::Button ExitPrompt::buttonAt(Vec2 p) const {
    if (yesButtonRect().containsPoint(p)) return Button::Yes;
    if (noButtonRect().containsPoint(p)) return Button::No;
    return Button::None;
}

void ExitPrompt::listen() {
    auto& events = Director::getInstance()->getEventDispatcher();

    m_touches = eng::EventListenerTouchOneByOne::create();
    m_touches->setSwallowTouches(true);
    // Every touch is ours while shown: the screen below must not react.
    m_touches->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        m_pressed = buttonAt(t->getLocation());
        return true;
    };
    m_touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        const Button pressed = m_pressed;
        m_pressed = Button::None;
        if (pressed == Button::None || buttonAt(t->getLocation()) != pressed) return;
        if (pressed == Button::Yes)
            answerYes();
        else
            answerNo();
    };
    m_touches->onTouchCancelled = [this](eng::Touch*, eng::Event*) { m_pressed = Button::None; };
    events.addEventListenerWithFixedPriority(m_touches.get(), kListenerPriority);

    m_keys = eng::EventListenerKeyboard::create();
    m_keys->onKeyPressed = [](eng::KeyCode, eng::Event* e) { e->stopPropagation(); };
    m_keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* e) {
        e->stopPropagation();
        switch (key) {
        case eng::KeyCode::KEY_Y:
        case eng::KeyCode::KEY_ENTER: answerYes(); break;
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
