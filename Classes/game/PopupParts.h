#pragma once
// Pieces the level's popups (pause screen, level complete, level failed) are made of.
#include <string>

#include "app/GameHelpers.h"
#include "scene/Menu.h"

namespace game {

// An image used as decoration in a popup menu: both states the same, not tappable.
inline eng::RefPtr<eng::MenuItemImage> decoration(const char* file, eng::Vec2 at) {
    auto item = eng::MenuItemImage::create(file, file);
    if (!item) return nullptr;
    item->setEnabled(false);
    item->setPosition(at);
    return item;
}

// A white text item of a popup menu.
inline eng::RefPtr<eng::MenuItemLabel> whiteLabel(const std::string& text, const char* font, float size) {
    auto label = eng::Label::createWithTTF(text, font, size);
    if (label) label->setColor(eng::Color3B::WHITE);
    auto item = eng::MenuItemLabel::create(label.get());
    item->setColor(eng::Color3B::WHITE);
    return item;
}

inline void setShown(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// The top and bottom frames every popup slides in, added to `hud` at `z`.
inline void addPopupFrames(eng::Node* hud, int z, eng::RefPtr<eng::Node>& top, eng::RefPtr<eng::Node>& bottom) {
    if (auto t = eng::Sprite::create("topframe.png")) {
        t->setPosition(grid(240, 360));
        hud->addChild(t.get(), z);
        top = t;
    }
    if (auto b = eng::Sprite::create("bottomframe.png")) {
        b->setPosition(grid(240, -47));
        hud->addChild(b.get(), z);
        bottom = b;
    }
}

} // namespace game
