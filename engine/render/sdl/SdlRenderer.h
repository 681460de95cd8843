#pragma once
// The SDL2 renderer: draws the node tree with SDL_RenderGeometry into a frame target
// texture, which the platform then copies to the window (or keeps, off-screen).
//
// Coordinates: the 1024 x 768 design surface (origin bottom-left, y up) fills the frame
// target: x_px = x·W/1024, y_px = (768 − y)·H/768. The platform sizes the target to the
// design's shape and says where in the window it goes (the rest is black bars).
//
// Ownership: the renderer owns the SDL_Renderer, the frame target, its text textures and
// the fonts it opened. Image textures hang on eng::Texture::backendData (one entry per
// file, shared by every Texture of that path) and may outlive this renderer: an entry
// only destroys its SDL texture while the renderer that made it is alive (SDL frees the
// rest with the renderer).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/Renderer.h"
#include "render/sdl/SdlHandles.h"

namespace eng {

class SdlRenderer : public Renderer {
public:
    // Counters for tests and benchmarks; reset by resetStats().
    struct Stats {
        size_t geometryCalls = 0;   // SDL_RenderGeometry calls
        size_t triangles = 0;       // triangles handed to SDL (after repeat splitting)
        size_t texturesDecoded = 0; // images decoded and uploaded
        size_t textRasterised = 0;  // text runs rendered with SDL_ttf
    };

    // Takes ownership of `renderer`. Call setFrameSize before drawing.
    explicit SdlRenderer(sdl::RendererPtr renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // (Re)creates the frame target at `width` x `height` pixels. False with the reason
    // in `error` when SDL cannot make it.
    bool setFrameSize(int width, int height, std::string* error);
    int frameWidth() const { return m_frameW; }
    int frameHeight() const { return m_frameH; }

    // Starts a frame: draws into the frame target, cleared to black.
    void beginFrame();
    // Where endFrame puts the frame in the window (pixels, top-left origin); the whole
    // window until set.
    void setPresentArea(const SDL_Rect& area) { m_presentArea = area; m_hasPresentArea = true; }
    // Ends a frame: drops text textures not drawn for a while. When `window` is true the
    // frame is copied into the present area of a black window and presented.
    void endFrame(bool window);
    // Waits until everything drawn so far has reached the frame target (benchmarks).
    void finish();
    // Draws once, into the frame target, every kind of draw a frame uses (textured with
    // each blend, untextured, text), then clears it: drivers build their drawing programs
    // on first use (Mesa's software GL takes milliseconds for each), which would otherwise
    // fall into the first frame of the game.
    void warmUp();
    // Whether a frame has been drawn since the frame target was made.
    bool hasFrame() const { return m_hasFrame; }

    // The last drawn frame resampled to the design size (1024 x 768 unless changed),
    // RGBA bytes, row 0 at the top, alpha forced to 255. False with the reason in `error`.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error);
    // The window as the last frame shows in it, bars included: RGBA bytes at the window's
    // pixel size, row 0 at the top, alpha 255.
    bool readWindow(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error);

    // The window's size in pixels (the renderer's output without a target), or false.
    bool windowPixelSize(int& width, int& height) const;

    // The SDL render driver in use ("opengl", "software", ...).
    std::string driverName() const;
    SDL_Renderer* sdlRenderer() const { return m_sdl.get(); }

    // Design surface size (1024 x 768 for this game).
    void setDesignSize(Size s) { m_design = s; }
    Size designSize() const { return m_design; }

    const Stats& stats() const { return m_stats; }
    void resetStats() { m_stats = {}; }

    // --- Renderer ---
    void drawTriangles(const Texture& texture, const Vertex* vertices, size_t count, BlendMode blend) override;
    void drawSolidRect(const AffineTransform& toWorld, const Rect& rect, const Color4B& color,
                       BlendMode blend) override;
    void drawText(const AffineTransform& toWorld, const TextRun& run, const Color4B& color) override;
    void drawLine(Vec2 a, Vec2 b, const Color4B& color) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;
    // The design surface, inside the clip.
    Rect viewRect() const override;
    void prepareTexture(const Texture& texture) override;
    void prepareText(const TextRun& run) override;
    void finishPreparing() override;

private:
    struct ImageEntry;
    struct TextEntry {
        sdl::TexturePtr texture;
        int width = 0, height = 0; // pixels = points
        long lastUsedFrame = 0;
    };

    SDL_Texture* textureFor(const Texture& texture);
    // Draws `texture` once into a scratch target: a GL driver lays a texture out for
    // drawing on its first use, which would otherwise fall into a frame.
    void touch(SDL_Texture* texture);
    TTF_Font* fontFor(const std::string& path, int size);
    TextEntry* textFor(const TextRun& run);
    SDL_FPoint toPixels(Vec2 p) const;
    // Append triangles (and quads, recognised as drawQuad and batches give them) to the
    // geometry of the next SDL call, cut along texture repeats where the uvs leave 0..1.
    void appendTriangles(const Vertex* vertices, size_t count);
    void appendTriangle(const Vertex* three);
    void appendQuad(const Vertex* six);

    // Consecutive draws with one texture and blend go to SDL as one call: a draw with
    // another first sends what is waiting, as do everything that must come after it
    // (lines, clips) and the end of the frame.
    void batchWith(SDL_Texture* texture, BlendMode blend);
    void flushGeometry();
    void splitTransposedRectangles();

    sdl::RendererPtr m_sdl;
    sdl::TexturePtr m_frame;
    int m_frameW = 0, m_frameH = 0;
    bool m_hasFrame = false;
    bool m_software = false; // SDL's software renderer (needs splitTransposedRectangles)
    Size m_design{1024, 768};
    long m_frameCount = 0;
    Stats m_stats;

    // Identifies this renderer to the image entries it made; expires with it.
    std::shared_ptr<int> m_alive;
    std::unordered_map<std::string, std::weak_ptr<ImageEntry>> m_images; // by full path
    std::map<std::string, bool> m_reportedImages;
    // SDL_ttf counts its initialisations: the renderer holds one of its own from its first
    // font until its fonts are closed, so a font backend going first leaves them usable.
    bool m_ttfTried = false, m_ttfReady = false;
    std::map<std::pair<std::string, int>, sdl::FontPtr> m_fonts;
    std::unordered_map<std::string, TextEntry> m_texts; // by font, size and text
    std::vector<SDL_Vertex> m_scratch; // the waiting geometry, all of m_batchTexture and m_batchBlend
    SDL_Texture* m_batchTexture = nullptr;
    BlendMode m_batchBlend = BlendMode::Normal;
    sdl::TexturePtr m_scratchTarget; // what touch() draws into
    bool m_touched = false;           // touch() has drawn since the last finishPreparing()
    std::vector<SDL_Rect> m_clips; // pixels of the frame target, each inside the one before
    std::vector<Rect> m_clipViews; // the same clips on the design surface
    SDL_Rect m_presentArea{};
    bool m_hasPresentArea = false;
    void copyToWindow();
    // Reads `source` (null: the window), width x height, as opaque RGBA; the frame target
    // is the target again afterwards.
    bool readPixels(SDL_Texture* source, int width, int height, std::vector<uint8_t>& rgba, const char* what,
                    std::string* error);
    void applyClip();
};

} // namespace eng
