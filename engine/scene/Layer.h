#pragma once
// Layers and scenes: content size is the design size, anchor the middle, and the
// bottom-left corner sits at `position`, so scaling or turning happens about the centre.
#include "scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    Layer();
    const char* kindName() const override { return "Layer"; }
};

// A layer filled with one colour (e.g. a dimming overlay).
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    explicit LayerColor(const Color4B& color);
    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
    const char* kindName() const override { return "LayerColor"; }
};

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    Scene();
    const char* kindName() const override { return "Scene"; }
    // Called by the director once the scene is running and any transition has ended.
    virtual void onEnterTransitionDidFinish() {}
};

} // namespace eng
