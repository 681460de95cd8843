#pragma once
// What nodes draw through. The SDL backend draws on screen or off-screen; the null
// renderer only counts. Positions handed to a renderer are on the 1024 x 768 design
// surface (origin bottom-left, y up); the backend maps them to its window.
#include <cstddef>
#include <memory>
#include <string>

#include "base/Types.h"

namespace eng {

class Texture;

struct Vertex {
    Vec2 pos;  // design points
    Vec2 uv;   // texture coordinates: 0..1 across the texture, (0,0) its top-left; beyond 1 repeats
    Color4B color;
};

// One label's text as the backend must rasterise it.
struct TextRun {
    std::string fontPath; // full path of the font file
    float fontSize = 12;  // points
    std::string text;     // UTF-8
    Size size;            // the label's content size (the text is laid into it)
    int hAlign = 0;       // -1 left, 0 centre, 1 right
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Textured triangles (count a multiple of 3).
    virtual void drawTriangles(const Texture& texture, const Vertex* vertices, size_t count, BlendMode blend) = 0;
    // A solid rectangle given in local coordinates, mapped by toWorld.
    virtual void drawSolidRect(const AffineTransform& toWorld, const Rect& rect, const Color4B& color,
                               BlendMode blend) = 0;
    // Text laid into run.size (local coordinates from (0,0)), mapped by toWorld.
    virtual void drawText(const AffineTransform& toWorld, const TextRun& run, const Color4B& color) = 0;
    // A line on the design surface (debug overlay).
    virtual void drawLine(Vec2 a, Vec2 b, const Color4B& color) { (void)a; (void)b; (void)color; }
    // Until the matching popClip, draws only inside `rect` (design surface) and inside
    // every clip pushed before it.
    virtual void pushClip(const Rect& rect) { (void)rect; }
    virtual void popClip() {}

    // The part of the design surface a draw can still change (the frame, inside the clip):
    // nodes leave out what lies wholly outside it. A renderer with no frame sees every
    // draw: its view is everything.
    virtual Rect viewRect() const { return Rect(-kEverywhere, -kEverywhere, 2 * kEverywhere, 2 * kEverywhere); }
    bool isOutsideView(const Rect& bounds) const { return !viewRect().intersectsRect(bounds); }
    static constexpr float kEverywhere = 1e30f;
    // Gets ready, ahead of the first draw, what drawing `texture` or `run` needs (decoding
    // and uploading an image, rasterising a text), so that the first frame showing it costs
    // what the later ones do. Nothing to do for a renderer that keeps nothing.
    virtual void prepareTexture(const Texture& texture) { (void)texture; }
    virtual void prepareText(const TextRun& run) { (void)run; }
    // After a run of prepare calls: waits until the driver has done what they started.
    virtual void finishPreparing() {}

    // Helper: a textured quad from its four corners (bl, br, tl, tr) and their uvs.
    void drawQuad(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4B& color,
                  BlendMode blend);
};

// Draws nothing; counts what it was asked to draw (tests, headless runs without pictures).
class NullRenderer : public Renderer {
public:
    void drawTriangles(const Texture&, const Vertex*, size_t count, BlendMode) override {
        ++geometryCalls;
        triangles += count / 3;
    }
    void drawSolidRect(const AffineTransform&, const Rect&, const Color4B&, BlendMode) override { ++rects; }
    void drawText(const AffineTransform&, const TextRun&, const Color4B&) override { ++texts; }
    size_t geometryCalls = 0, triangles = 0, rects = 0, texts = 0;
};

} // namespace eng
