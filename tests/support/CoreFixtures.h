#pragma once
// Shared pieces for the engine-core tests: a fixture with a fresh director, a running
// empty scene and a temporary resource root; a PNG writer for sprite images; and a
// renderer that records what it was asked to draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TempDir.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "director/Director.h"
#include "render/Renderer.h"
#include "scene/Layer.h"

namespace test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Writes a valid width × height RGBA PNG (uncompressed deflate blocks) filled with `rgba`.
void writePng(const std::string& path, int width, int height, uint32_t rgba = 0xffffffffu);

// A fresh director per test: runs an empty scene, makes a temporary folder the only
// resource root, and purges every engine singleton afterwards so tests are independent.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static eng::Director& director() { return *eng::Director::getInstance(); }
    eng::Scene& scene() const { return *m_scene; }

    // Runs n frames of exactly 1/60 s.
    static void frames(int n = 1);
    // Queues one input event (delivered at the start of the next frame).
    static void queueTouch(eng::InputEvent::Type type, int id, eng::Vec2 p);
    static void queueKey(eng::KeyCode key);
    // Queue one touch event and run one frame.
    static void touchDown(int id, eng::Vec2 p) { queueTouch(eng::InputEvent::Type::TouchDown, id, p); frames(); }
    static void touchMove(int id, eng::Vec2 p) { queueTouch(eng::InputEvent::Type::TouchMove, id, p); frames(); }
    static void touchUp(int id, eng::Vec2 p) { queueTouch(eng::InputEvent::Type::TouchUp, id, p); frames(); }

    // Writes "<name>" (a PNG of the given size) into the resource root; returns the name.
    std::string image(const std::string& name, int width, int height) const;

    TempDir m_dir;
    eng::RefPtr<eng::Scene> m_scene;

private:
    std::vector<std::string> m_savedRoots;
};

// Records draw calls: each quad as its four design-surface corners, each solid rect as the
// design-surface images of its corners, in call order.
class RecordingRenderer : public eng::Renderer {
public:
    struct Quad {
        const eng::Texture* texture;
        eng::Vec2 bl, br, tl, tr;
        eng::Color4B color;
    };
    struct SolidRect {
        eng::Vec2 bl, tr;
        eng::Color4B color;
    };
    void drawTriangles(const eng::Texture& texture, const eng::Vertex* v, size_t count, eng::BlendMode) override;
    void drawSolidRect(const eng::AffineTransform& toWorld, const eng::Rect& r, const eng::Color4B& c,
                       eng::BlendMode) override;
    void drawText(const eng::AffineTransform&, const eng::TextRun&, const eng::Color4B&) override {}

    std::vector<Quad> quads;
    std::vector<SolidRect> rects;
};

} // namespace test

// Approximate equality for points, as a gtest predicate.
inline ::testing::AssertionResult Near(const eng::Vec2& a, const eng::Vec2& b, float tol = 1e-3f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y
                                         << ")";
}
