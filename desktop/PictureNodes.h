#pragma once
// Nodes for pictures the tools draw with the engine (the level preview, levelcheck's
// difficulty curve): boxes, strokes and text, in the design points of the node they go into.
#include <cmath>
#include <string>

#include "scene/Label.h"
#include "scene/Layer.h"
#include "base/FloatMath.h"

namespace desktop {

// A filled box with its lower left corner at (x, y); it turns about its middle. The node
// belongs to `into`.
inline eng::LayerColor* addBox(eng::Node& into, float x, float y, float w, float h, const eng::Color4B& colour) {
    auto box = eng::LayerColor::create(colour, w, h);
    box->setPosition(eng::Vec2(x, y));
    into.addChild(box.get());
    return box.get();
}

// A straight stroke from a to b, `width` thick.
inline void addStroke(eng::Node& into, eng::Point a, eng::Point b, float width, const eng::Color4B& colour) {
    const eng::Point d = b - a;
    const float length = d.length();
    if (length < 0.5f) return;
    // A layer turns about its middle, which sits half way along the stroke.
    const eng::Point mid = (a + b) * 0.5f;
    addBox(into, mid.x - length / 2.0f, mid.y - width / 2.0f, length, width, colour)
        ->setRotation(-eng::fmath::atan2(d.y, d.x) * 57.29578f);
}

// Text whose point `anchor` (fractions of its size) sits at `at`.
inline void addText(eng::Node& into, const std::string& text, const std::string& font, float size, eng::Point at,
                    eng::Vec2 anchor, const eng::Color4B& colour) {
    if (auto label = eng::Label::createWithTTF(text, font, size)) {
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        label->setColor(eng::Color3B{colour.r, colour.g, colour.b});
        into.addChild(label.get());
    }
}

} // namespace desktop
