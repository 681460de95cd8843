// GameLayer: the physics debug overlay. While a game layer is in the running scene it
// registers a drawer with the director; the launcher switches drawing on (F3,
// --debug-draw). Shapes are drawn as outlines on the design surface: metres × 32 give
// grid units, which the layer's own transform (scale and camera) maps to points.
#include <cmath>

#include "game/GameLayer.h"
#include "director/Director.h"
#include "render/Renderer.h"
#include "base/FloatMath.h"

namespace {

// Outlines the physics world through a short-lived b2Draw adapter: on each call the registered
// lambda builds one, lends it to the world for a single DebugDraw pass and takes it back. The
// shape callbacks all end in line(), which converts metres to points and float colours to bytes.
// The lambda holds a bare pointer to the layer, so it must be unregistered before the layer dies.
constexpr int kCircleSegments = 16;

class PhysicsDebugDraw : public b2Draw {
public:
    PhysicsDebugDraw(eng::Renderer& renderer, const eng::AffineTransform& gridToWorld)
        : m_renderer(renderer), m_toWorld(gridToWorld) {
        SetFlags(e_shapeBit | e_jointBit);
    }

    void DrawPolygon(const b2Vec2* v, int32 n, const b2Color& c) override {
        // The modulo closes the outline: with n = 4 the last edge runs from vertex 3 back to
        // vertex 0.
        for (int32 i = 0; i < n; ++i) line(v[i], v[(i + 1) % n], c);
    }
    void DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& c) override { DrawPolygon(v, n, c); }
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& c) override {
        for (int i = 0; i < kCircleSegments; ++i) {
            const float a0 = 2.0f * b2_pi * static_cast<float>(i) / kCircleSegments;
            const float a1 = 2.0f * b2_pi * static_cast<float>(i + 1) / kCircleSegments;
            line(centre + radius * b2Vec2(eng::fmath::cos(a0), eng::fmath::sin(a0)),
                 centre + radius * b2Vec2(eng::fmath::cos(a1), eng::fmath::sin(a1)), c);
        }
    }
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& c) override {
        DrawCircle(centre, radius, c);
        // The spoke along the body's axis makes rotation visible, which the outline alone cannot
        // show.
        line(centre, centre + radius * axis, c);
    }
    void DrawSegment(const b2Vec2& a, const b2Vec2& b, const b2Color& c) override { line(a, b, c); }
    void DrawTransform(const b2Transform&) override {}
    void DrawPoint(const b2Vec2& p, float, const b2Color& c) override {
        line(p - b2Vec2(0.05f, 0.0f), p + b2Vec2(0.05f, 0.0f), c);
    }

private:
    void line(const b2Vec2& a, const b2Vec2& b, const b2Color& c) {
        auto toPoint = [&](const b2Vec2& m) { return m_toWorld.apply(eng::Vec2(m.x * kPtm, m.y * kPtm)); };
        // Clamping comes before the conversion, as a value outside 0 to 255 would not fit the
        // byte; 0.5 gives 127.5, rounded to 128.
        auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
        m_renderer.drawLine(toPoint(a), toPoint(b), eng::Color4B(channel(c.r), channel(c.g), channel(c.b), 255));
    }

    eng::Renderer& m_renderer;
    eng::AffineTransform m_toWorld;
};

} // namespace

void GameLayer::registerDebugDrawer() {
    eng::Director::getInstance()->setDebugDrawer([this](eng::Renderer& renderer) {
        if (!m_world) return;
        PhysicsDebugDraw draw(renderer, contentToWorldTransform());
        m_world->SetDebugDraw(&draw);
        m_world->DebugDraw();
        // The adapter lives on this stack frame, so the world must not keep its address after the
        // call.
        m_world->SetDebugDraw(nullptr);
    });
    m_debugDrawerRegistered = true;
}

void GameLayer::unregisterDebugDrawer() {
    // A layer that registered nothing must not clear a drawer set by another.
    if (!m_debugDrawerRegistered) return;
    if (eng::Director::hasInstance()) eng::Director::getInstance()->setDebugDrawer(nullptr);
    m_debugDrawerRegistered = false;
}
