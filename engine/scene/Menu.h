#pragma once
// Menus and their items. A menu takes a touch that begins on an enabled, visible item
// (hit test in the item's own coordinates), shows that item pressed while the finger stays
// on it, and activates it when the finger is lifted on it. A disabled or hidden menu
// takes nothing. A menu's and an item's opacity and colour apply to their images.
#include <functional>
#include <string>
#include <vector>

#include "scene/Label.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

namespace eng {

class EventListenerTouchOneByOne;
class Touch;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;
    MenuItem();
    virtual void activate();
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    virtual void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    void setCallback(Callback cb) { m_callback = std::move(cb); }
    bool hasCallback() const { return bool(m_callback); }
    // The item the keyboard focus goes to first on its screen (FocusNavigator).
    void setFocusPreferred(bool preferred) { m_focusPreferred = preferred; }
    bool isFocusPreferred() const { return m_focusPreferred; }
    // Whether a point on the design surface falls on the item.
    bool hitTest(const Vec2& worldPoint) const;
    bool cascadesOpacity() const override { return true; }
    const char* kindName() const override { return "MenuItem"; }

protected:
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_focusPreferred = false;
};

// An item showing a normal, a pressed and optionally a disabled image node.
class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled, Callback cb);
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Callback cb) {
        return create(normal, selected, nullptr, std::move(cb));
    }
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal.get(); }
    Node* getSelectedImage() const { return m_selectedImage.get(); }
    Node* getDisabledImage() const { return m_disabled.get(); }
    void setColor(const Color3B& c) override;
    const char* kindName() const override { return "MenuItemSprite"; }
    std::string describeImage() const override;

protected:
    void updateImagesVisibility();
    void replaceImage(RefPtr<Node>& slot, Node* image);
    RefPtr<Node> m_normal, m_selectedImage, m_disabled;
};

class MenuItemImage : public MenuItemSprite {
public:
    // Null when the normal image cannot be loaded (after a log line).
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        Callback cb = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, Callback cb);
    const char* kindName() const override { return "MenuItemImage"; }
};

class MenuItemLabel : public MenuItem {
public:
    static RefPtr<MenuItemLabel> create(Node* label, Callback cb = nullptr);
    Node* getLabel() const { return m_label.get(); }
    void setString(const std::string& text);
    void setEnabled(bool e) override;
    const char* kindName() const override { return "MenuItemLabel"; }
    bool describeText(std::string& out) const override;

private:
    RefPtr<Node> m_label;
    Color3B m_colorBackup;
};

class Menu : public Layer {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);
    static RefPtr<Menu> createWithItem(MenuItem* item);
    Menu();
    ~Menu() override;

    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    void onEnter() override;
    void onExit() override;
    bool cascadesOpacity() const override { return true; }
    const char* kindName() const override { return "Menu"; }

    // Touch handling (public for subclasses and tests).
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    MenuItem* selectedItem() const { return m_selectedItem; }

protected:
    MenuItem* itemForTouch(const Vec2& worldPoint) const;
    bool m_enabled = true;
    MenuItem* m_selectedItem = nullptr; // a child of ours while a touch is on it
    bool m_tracking = false;
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

} // namespace eng
