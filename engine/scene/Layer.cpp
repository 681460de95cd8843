/*
 * Nodes that span the whole design surface: plain layers, colour-filled ones and scenes. Their
 * shared set-up reads the window size once, at construction, so a later change of that size does
 * not reach nodes already built.
 */
#include "scene/Layer.h"

#include "director/Director.h"
#include "render/Renderer.h"

namespace eng {

static void makeScreenSized(Node& n) {
    n.ignoreAnchorPointForPosition(true);
    n.setAnchorPoint(Vec2(0.5f, 0.5f));
    n.setContentSize(Director::getInstance()->getWinSize());
}

RefPtr<Layer> Layer::create() { return makeRef<Layer>(); }
Layer::Layer() { makeScreenSized(*this); }

RefPtr<LayerColor> LayerColor::create(const Color4B& color) { return makeRef<LayerColor>(color); }
RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    auto l = makeRef<LayerColor>(color);
    l->setContentSize(Size(width, height));
    return l;
}
// Alpha is stored as the node's opacity, not with the colour, so the visit multiplies it with the
// inherited opacity and hands the product back to draw.
LayerColor::LayerColor(const Color4B& color) {
    m_color = Color3B(color.r, color.g, color.b);
    m_opacity = color.a;
}
void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    renderer.drawSolidRect(toWorld, Rect(0, 0, m_contentSize.width, m_contentSize.height),
                           Color4B(m_color, opacity), BlendMode::Normal);
}

RefPtr<Scene> Scene::create() { return makeRef<Scene>(); }
Scene::Scene() { makeScreenSized(*this); }

} // namespace eng
