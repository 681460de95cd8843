#pragma once
#include "scene/Layer.h"

namespace eng {

// A scene that fades the running scene to black in the first half of `duration` and
// the new scene out of black in the second half. No input reaches either meanwhile.
class TransitionFade : public Scene {
public:
    static RefPtr<TransitionFade> create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    TransitionFade(float duration, Scene* scene, const Color3B& color);

    // Called by the director.
    void begin(Scene* outgoing);
    // Advances the fade; returns true when it has finished.
    bool advance(float dt);
    Scene* inScene() const { return m_in.get(); }
    Scene* outScene() const { return m_out.get(); }
    float duration() const { return m_duration; }
    float elapsed() const { return m_elapsed; }

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
    const char* kindName() const override { return "TransitionFade"; }

private:
    RefPtr<Scene> m_in, m_out;
    float m_duration;
    float m_elapsed = 0;
    bool m_swapped = false;
    Color3B m_fadeColor;
};

} // namespace eng
