/*
 * Clickable items and the menu that turns touches into item activations. The menu registers a
 * touch listener while it is in a running scene; a touch that begins on an item starts tracking,
 * moves shift the pressed state from item to item, and the lift activates the item under it. Items
 * keep only flags and a callback, and the image variant shows one of its child nodes according to
 * those flags. The pressed item and the tracking flag are shared by all the touch handlers and are
 * reset together on exit or cancel.
 */
#include "scene/Menu.h"

#include "base/Log.h"
#include "director/Director.h"
#include "input/EventDispatcher.h"

namespace eng {

// ---------------------------------------------------------------- items

MenuItem::MenuItem() { m_anchor = Vec2(0.5f, 0.5f); }

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    RefPtr<MenuItem> keep(this); // the callback may remove us
    m_callback(this);
}

// The point is taken back into the item's own space, so the plain rectangle test also holds for
// scaled or turned items. Visibility and the enabled flag are left to the caller.
bool MenuItem::hitTest(const Vec2& worldPoint) const {
    const Vec2 local = nodeToWorldTransform().inverse().apply(worldPoint);
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(local);
}

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
    auto item = makeRef<MenuItemSprite>();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->m_callback = std::move(cb);
    return item;
}

// Swaps the child held in a slot; null just empties it. The early return matters: adding the same
// node again would trip addChild's check for an existing parent.
void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image) {
    if (slot.get() == image) return;
    if (slot) removeChild(slot.get(), true);
    slot = image;
    if (image) {
        // With the corner as anchor, the image covers the item's rectangle exactly from (0, 0).
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image);
    // Only the normal image sets the touch area; the other images may differ in size without
    // changing it. A null image leaves the old size.
    if (image) setContentSize(image->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(m_selectedImage, image); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(m_disabled, image); }

// The base call sets the flag that the visibility update reads, so it comes first here and in the
// two methods below.
void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}
void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImagesVisibility();
}

// Falls back to the normal image when the wanted one is absent: a disabled item without a disabled
// image shows the normal one, and so does a pressed item without a selected image. Disabled wins
// over pressed.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = m_normal.get();
    if (!m_enabled && m_disabled)
        shown = m_disabled.get();
    else if (m_enabled && m_selected && m_selectedImage)
        shown = m_selectedImage.get();
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (n) n->setColor(c);
}

std::string MenuItemSprite::describeImage() const {
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (n && n->isVisible()) return n->describeImage();
    // Reached when no image is visible, for example after one was hidden from outside.
    return m_normal ? m_normal->describeImage() : std::string();
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                            Callback cb) {
    return create(normalImage, selectedImage, std::string(), std::move(cb));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                            const std::string& disabledImage, Callback cb) {
    auto normal = Sprite::create(normalImage);
    // Only the normal image is required. If another one fails to load, its slot stays empty and
    // the normal image is shown in that state.
    if (!normal) return nullptr;
    auto item = makeRef<MenuItemImage>();
    item->setNormalImage(normal.get());
    if (!selectedImage.empty()) {
        if (auto s = Sprite::create(selectedImage)) item->setSelectedImage(s.get());
    }
    if (!disabledImage.empty()) {
        if (auto d = Sprite::create(disabledImage)) item->setDisabledImage(d.get());
    }
    item->m_callback = std::move(cb);
    return item;
}

RefPtr<MenuItemLabel> MenuItemLabel::create(Node* label, Callback cb) {
    auto item = makeRef<MenuItemLabel>();
    item->m_label = label;
    item->m_callback = std::move(cb);
    if (label) {
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(0, 0));
        item->addChild(label);
        item->setContentSize(label->getContentSize());
    }
    return item;
}

// The two label classes share no setString in their base, hence the casts; other node types are
// left unchanged. Copying the size back keeps the touch area equal to the new text.
void MenuItemLabel::setString(const std::string& text) {
    if (auto* l = dynamic_cast<Label*>(m_label.get())) {
        l->setString(text);
        setContentSize(l->getContentSize());
    } else if (auto* a = dynamic_cast<LabelAtlas*>(m_label.get())) {
        a->setString(text);
        setContentSize(a->getContentSize());
    }
}

void MenuItemLabel::setEnabled(bool e) { MenuItem::setEnabled(e); }

bool MenuItemLabel::describeText(std::string& out) const { return m_label && m_label->describeText(out); }

// ---------------------------------------------------------------- menu

RefPtr<Menu> Menu::create() { return makeRef<Menu>(); }

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    auto m = makeRef<Menu>();
    // Rising z makes array order the draw order, so later items lie on top and are hit first.
    int z = 0;
    for (const auto& item : items)
        if (item) m->addChild(item.get(), z++);
    return m;
}

RefPtr<Menu> Menu::createWithItem(MenuItem* item) {
    auto m = makeRef<Menu>();
    if (item) m->addChild(item);
    return m;
}

// The base constructor puts the bottom-left corner at the position, so moving it to the screen
// centre makes an item at (0, 0) appear in the middle of the screen.
Menu::Menu() {
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width / 2, win.height / 2));
}

// Defined here because the header only forward-declares the listener type that the RefPtr member
// has to release.
Menu::~Menu() = default;

void Menu::onEnter() {
    Layer::onEnter();
    // One listener per stay in the scene. Its lambdas hold a bare pointer to this menu, so onExit
    // has to remove it again.
    if (!m_listener) {
        m_listener = EventListenerTouchOneByOne::create();
        m_listener->setSwallowTouches(true);
        m_listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
        m_listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        m_listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        m_listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
        Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    }
}

void Menu::onExit() {
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    // With tracking off, a late move or end of the interrupted touch does nothing.
    m_tracking = false;
    if (m_listener) {
        Director::getInstance()->getEventDispatcher().removeEventListener(m_listener.get());
        m_listener.reset();
    }
    Layer::onExit();
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint) const {
    // Top-most item first.
    auto kids = childrenInDrawOrder();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items are passed over, so they do not block an item beneath them.
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(worldPoint)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // One touch at a time: a second finger is refused until the first is lifted or cancelled.
    if (m_tracking || !m_enabled || !isEffectivelyVisible()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    m_selectedItem = item;
    m_selectedItem->selected();
    m_tracking = true;
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!m_tracking) return;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (item == m_selectedItem) return;
    if (m_selectedItem) m_selectedItem->unselected();
    // May become null when the finger slides off; tracking goes on, so sliding back presses an
    // item again.
    m_selectedItem = item;
    if (m_selectedItem) m_selectedItem->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!m_tracking) return;
    // State is cleared and the item held before the callback runs, since the callback may remove
    // the item or this whole menu.
    m_tracking = false;
    RefPtr<MenuItem> item(m_selectedItem);
    m_selectedItem = nullptr;
    if (!item) return;
    item->unselected();
    // The lift may come without a move before it: only a lift on the item activates it.
    if (itemForTouch(touch->getLocation()) == item.get()) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    (void)touch;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_tracking = false;
}

void Menu::alignItemsVertically(float padding) {
    // Starting at minus one padding leaves a gap only between items. Heights 20 and 30 with
    // padding 5 give 55, so y starts at 27.5 and the centres land at 17.5 and -12.5.
    float height = -padding;
    for (auto& c : m_children) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2.0f;
    for (auto& c : m_children) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Same scheme from left to right: widths 40 and 60 with padding 10 give 110, so x starts at
    // -55 and the centres land at -35 and 25.
    float width = -padding;
    for (auto& c : m_children) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2.0f;
    for (auto& c : m_children) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2.0f, 0));
        x += w + padding;
    }
}

} // namespace eng
