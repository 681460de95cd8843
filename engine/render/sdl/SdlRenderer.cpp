#include "render/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/Texture.h"
#include "base/Log.h"

namespace eng {

namespace {

// Text textures not drawn for this many frames are dropped (a score label that changes
// every frame would otherwise pile up one texture per value).
constexpr long kTextKeepFrames = 120;

// A triangle whose uvs need more repeat cells than this is drawn clamped instead
// (a runaway rectangle must not stall the frame).
constexpr long kMaxRepeatCells = 65536;

// Tolerance on uvs before a triangle counts as leaving 0..1 (float noise at the edges).
constexpr float kUvEpsilon = 1e-4f;

struct ClipVertex {
    float x, y, u, v, r, g, b, a;
};

ClipVertex lerp(const ClipVertex& p, const ClipVertex& q, float t) {
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(p.x, q.x), mix(p.y, q.y), mix(p.u, q.u), mix(p.v, q.v),
            mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}

// A convex polygon small enough to live on the stack: a triangle clipped by the four
// sides of a cell has at most 7 corners.
struct Polygon {
    std::array<ClipVertex, 12> v;
    int n = 0;
    void push(const ClipVertex& p) {
        if (n < int(v.size())) v[size_t(n++)] = p;
    }
};

// Keeps the part of `in` where the uv coordinate `axis` (0 = u, 1 = v) is >= bound
// (keepAbove) or <= bound.
Polygon clipAgainst(const Polygon& in, int axis, float bound, bool keepAbove) {
    Polygon out;
    auto coord = [axis](const ClipVertex& p) { return axis == 0 ? p.u : p.v; };
    auto inside = [&](const ClipVertex& p) { return keepAbove ? coord(p) >= bound : coord(p) <= bound; };
    for (int i = 0; i < in.n; ++i) {
        const ClipVertex& cur = in.v[size_t(i)];
        const ClipVertex& prev = in.v[size_t((i + in.n - 1) % in.n)];
        const bool curIn = inside(cur), prevIn = inside(prev);
        if (curIn != prevIn) {
            const float t = (bound - coord(prev)) / (coord(cur) - coord(prev));
            out.push(lerp(prev, cur, t));
        }
        if (curIn) out.push(cur);
    }
    return out;
}

uint8_t toByte(float c) { return uint8_t(std::clamp(std::lround(c), 0L, 255L)); }

// The bounding box of a polygon's positions (design points).
Rect boundsOf(const Polygon& p) {
    float minX = p.v[0].x, maxX = minX, minY = p.v[0].y, maxY = minY;
    for (int k = 1; k < p.n; ++k) {
        minX = std::min(minX, p.v[size_t(k)].x);
        maxX = std::max(maxX, p.v[size_t(k)].x);
        minY = std::min(minY, p.v[size_t(k)].y);
        maxY = std::max(maxY, p.v[size_t(k)].y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

SDL_BlendMode sdlBlend(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

} // namespace

// One decoded image. Owned by the Textures that show it (through backendData) and
// remembered weakly by the renderer, so every Texture of one file shares it.
struct SdlRenderer::ImageEntry {
    std::weak_ptr<int> owner;
    SDL_Texture* texture = nullptr; // owned; destroyed only while `owner` lives

    ImageEntry() = default;
    ImageEntry(const ImageEntry&) = delete;
    ImageEntry& operator=(const ImageEntry&) = delete;
    ~ImageEntry() {
        // Once the renderer has gone SDL has already freed the texture with it.
        if (texture && !owner.expired()) SDL_DestroyTexture(texture);
    }
};

SdlRenderer::SdlRenderer(sdl::RendererPtr renderer) : m_sdl(std::move(renderer)), m_alive(std::make_shared<int>(0)) {
    m_software = driverName() == "software";
}

SdlRenderer::~SdlRenderer() {
    // Image entries that outlive us must not touch SDL any more.
    m_alive.reset();
    m_texts.clear();
    m_fonts.clear();
    if (m_ttfReady) TTF_Quit();
    m_scratchTarget.reset();
    m_frame.reset();
}

bool SdlRenderer::setFrameSize(int width, int height, std::string* error) {
    if (m_frame && width == m_frameW && height == m_frameH) return true;
    sdl::TexturePtr frame(
        SDL_CreateTexture(m_sdl.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!frame) {
        if (error) *error = std::string("cannot create the frame target: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureBlendMode(frame.get(), SDL_BLENDMODE_NONE);
    m_frame = std::move(frame);
    m_frameW = width;
    m_frameH = height;
    m_hasFrame = false;
    return true;
}

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_sdl.get(), &info) != 0 || !info.name) return "unknown";
    return info.name;
}

SDL_FPoint SdlRenderer::toPixels(Vec2 p) const {
    return SDL_FPoint{p.x * float(m_frameW) / m_design.width,
                      (m_design.height - p.y) * float(m_frameH) / m_design.height};
}

// ---------------------------------------------------------------- frame

void SdlRenderer::beginFrame() {
    flushGeometry();
    SDL_SetRenderTarget(m_sdl.get(), m_frame.get());
    m_clips.clear();
    m_clipViews.clear();
    applyClip();
    SDL_SetRenderDrawBlendMode(m_sdl.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_sdl.get(), 0, 0, 0, 255);
    SDL_RenderClear(m_sdl.get());
}

void SdlRenderer::copyToWindow() {
    SDL_SetRenderTarget(m_sdl.get(), nullptr);
    SDL_RenderSetClipRect(m_sdl.get(), nullptr);
    SDL_SetRenderDrawBlendMode(m_sdl.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_sdl.get(), 0, 0, 0, 255);
    SDL_RenderClear(m_sdl.get()); // the bars
    SDL_RenderCopy(m_sdl.get(), m_frame.get(), nullptr, m_hasPresentArea ? &m_presentArea : nullptr);
}

void SdlRenderer::endFrame(bool window) {
    flushGeometry();
    if (window) {
        copyToWindow();
        SDL_RenderPresent(m_sdl.get());
    } else {
        SDL_RenderFlush(m_sdl.get());
    }
    m_hasFrame = true;
    ++m_frameCount;
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (it->second.lastUsedFrame < m_frameCount - kTextKeepFrames)
            it = m_texts.erase(it);
        else
            ++it;
    }
}

bool SdlRenderer::windowPixelSize(int& width, int& height) const {
    SDL_Texture* target = SDL_GetRenderTarget(m_sdl.get());
    if (target) SDL_SetRenderTarget(m_sdl.get(), nullptr); // with a target SDL answers its size
    const bool ok = SDL_GetRendererOutputSize(m_sdl.get(), &width, &height) == 0;
    if (target) SDL_SetRenderTarget(m_sdl.get(), target);
    return ok && width > 0 && height > 0;
}

bool SdlRenderer::readWindow(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
    flushGeometry();
    if (!m_frame || !m_hasFrame) {
        if (error) *error = "no frame has been drawn yet";
        return false;
    }
    copyToWindow(); // what the last present showed, drawn again before reading
    // With no target set this is the window's size (with one, the target's).
    if (SDL_GetRendererOutputSize(m_sdl.get(), &width, &height) != 0 || width <= 0 || height <= 0) {
        if (error) *error = std::string("no window to read: ") + SDL_GetError();
        SDL_SetRenderTarget(m_sdl.get(), m_frame.get());
        return false;
    }
    return readPixels(nullptr, width, height, rgba, "the window", error);
}

bool SdlRenderer::readPixels(SDL_Texture* source, int width, int height, std::vector<uint8_t>& rgba, const char* what,
                             std::string* error) {
    SDL_SetRenderTarget(m_sdl.get(), source);
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    const int rc = SDL_RenderReadPixels(m_sdl.get(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
    SDL_SetRenderTarget(m_sdl.get(), m_frame.get());
    if (rc != 0) {
        if (error) *error = std::string("cannot read ") + what + " back: " + SDL_GetError();
        return false;
    }
    // Targets may keep alpha below 255 where blending wrote it; a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

void SdlRenderer::finish() {
    flushGeometry();
    // Reading a pixel back makes the driver finish the queued drawing.
    SDL_SetRenderTarget(m_sdl.get(), m_frame.get());
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(m_sdl.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

void SdlRenderer::warmUp() {
    if (!m_frame) return;
    sdl::TexturePtr tex(SDL_CreateTexture(m_sdl.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 2));
    if (!tex) return;
    const uint32_t pixels[4] = {0xffffffffu, 0x80ffffffu, 0x80ffffffu, 0xffffffffu};
    SDL_UpdateTexture(tex.get(), nullptr, pixels, 2 * 4);
    SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
    beginFrame();
    const SDL_Color tint{200, 180, 160, 128};
    const SDL_Vertex quad[6] = {{{0, 2}, tint, {0, 1}}, {{2, 2}, tint, {1, 1}}, {{0, 0}, tint, {0, 0}},
                                {{0, 0}, tint, {0, 0}}, {{2, 2}, tint, {1, 1}}, {{2, 0}, tint, {1, 0}}};
    for (BlendMode blend : {BlendMode::Normal, BlendMode::Additive}) {
        SDL_SetTextureBlendMode(tex.get(), sdlBlend(blend));
        SDL_RenderGeometry(m_sdl.get(), tex.get(), quad, 6, nullptr, 0);
        SDL_SetRenderDrawBlendMode(m_sdl.get(), sdlBlend(blend));
        SDL_RenderGeometry(m_sdl.get(), nullptr, quad, 6, nullptr, 0);
    }
    finish();
    beginFrame();
    finish();
    // Back as it was made: drawing to the window until a frame begins.
    SDL_SetRenderTarget(m_sdl.get(), nullptr);
}

bool SdlRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
    flushGeometry();
    if (!m_frame || !m_hasFrame) {
        if (error) *error = "no frame has been drawn yet";
        return false;
    }
    width = int(m_design.width);
    height = int(m_design.height);
    SDL_Texture* source = m_frame.get();
    sdl::TexturePtr resampled;
    if (m_frameW != width || m_frameH != height) {
        // A window of another size: bring the frame to the design size so screenshots
        // compare across window sizes and with off-screen runs.
        resampled.reset(
            SDL_CreateTexture(m_sdl.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
        if (!resampled) {
            if (error) *error = std::string("cannot create a screenshot target: ") + SDL_GetError();
            return false;
        }
        SDL_SetTextureScaleMode(m_frame.get(), SDL_ScaleModeLinear);
        SDL_SetRenderTarget(m_sdl.get(), resampled.get());
        SDL_RenderCopy(m_sdl.get(), m_frame.get(), nullptr, nullptr);
        source = resampled.get();
    }
    return readPixels(source, width, height, rgba, "the frame", error);
}

// ---------------------------------------------------------------- images

SDL_Texture* SdlRenderer::textureFor(const Texture& texture) {
    if (auto* e = static_cast<ImageEntry*>(texture.backendData.get()); e && e->owner.lock() == m_alive)
        return e->texture;
    // backendData is the backend's cache slot on the texture; filling it does not change
    // what the texture is, so the const of the draw call does not forbid it.
    auto& slot = const_cast<Texture&>(texture).backendData;
    auto& known = m_images[texture.fullPath()];
    if (auto shared = known.lock()) {
        slot = shared;
        return shared->texture;
    }
    auto entry = std::make_shared<ImageEntry>();
    entry->owner = m_alive;
    sdl::SurfacePtr surface(IMG_Load(texture.fullPath().c_str()));
    if (surface) {
        entry->texture = SDL_CreateTextureFromSurface(m_sdl.get(), surface.get());
        if (entry->texture) {
            SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry->texture, SDL_ScaleModeLinear);
            ++m_stats.texturesDecoded;
        }
    }
    if (!entry->texture && !m_reportedImages[texture.fullPath()]) {
        // Remembered as failed (null texture) so the file is not decoded again every frame.
        m_reportedImages[texture.fullPath()] = true;
        Log::write("image: " + texture.name() + ": cannot be drawn (" + SDL_GetError() + ")");
    }
    known = entry;
    slot = entry;
    return entry->texture;
}

void SdlRenderer::prepareTexture(const Texture& texture) {
    const size_t decoded = m_stats.texturesDecoded;
    SDL_Texture* tex = textureFor(texture);
    if (tex && m_stats.texturesDecoded != decoded) touch(tex);
}

void SdlRenderer::prepareText(const TextRun& run) {
    const size_t rasterised = m_stats.textRasterised;
    TextEntry* text = textFor(run);
    if (text && m_stats.textRasterised != rasterised) touch(text->texture.get());
}

void SdlRenderer::touch(SDL_Texture* texture) {
    if (m_software) return; // nothing is laid out ahead there
    flushGeometry();
    if (!m_scratchTarget)
        m_scratchTarget.reset(
            SDL_CreateTexture(m_sdl.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 2, 2));
    if (!m_scratchTarget) return;
    SDL_Texture* previous = SDL_GetRenderTarget(m_sdl.get());
    SDL_SetRenderTarget(m_sdl.get(), m_scratchTarget.get());
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderCopy(m_sdl.get(), texture, nullptr, &one);
    SDL_SetRenderTarget(m_sdl.get(), previous);
    m_touched = true;
}

void SdlRenderer::finishPreparing() {
    if (!m_touched || !m_scratchTarget) return;
    m_touched = false;
    SDL_Texture* previous = SDL_GetRenderTarget(m_sdl.get());
    SDL_SetRenderTarget(m_sdl.get(), m_scratchTarget.get());
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(m_sdl.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_SetRenderTarget(m_sdl.get(), previous);
}

// ---------------------------------------------------------------- geometry

namespace {

ClipVertex toClip(const Vertex& v) {
    return ClipVertex{v.pos.x, v.pos.y, v.uv.x, v.uv.y,
                      float(v.color.r), float(v.color.g), float(v.color.b), float(v.color.a)};
}

bool sameVertex(const Vertex& a, const Vertex& b) {
    return a.pos == b.pos && a.uv == b.uv && a.color.r == b.color.r && a.color.g == b.color.g &&
           a.color.b == b.color.b && a.color.a == b.color.a;
}

// Six vertices drawn as a quad (bl, br, tl, tl, br, tr) whose corners and uvs make a
// parallelogram: one affine mapping covers it, so it can be cut as one piece.
bool isQuad(const Vertex* v) {
    if (!sameVertex(v[2], v[3]) || !sameVertex(v[1], v[4])) return false;
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f * (1.0f + std::fabs(a) + std::fabs(b)); };
    const Vec2 p = v[1].pos + v[2].pos - v[0].pos, t = v[1].uv + v[2].uv - v[0].uv;
    return near(p.x, v[5].pos.x) && near(p.y, v[5].pos.y) && near(t.x, v[5].uv.x) && near(t.y, v[5].uv.y);
}

// Repeat cells (i, j) covering uvs [i, i+1] x [j, j+1] that some of `count` vertices reach.
struct CellRange {
    long i0, i1, j0, j1;
    bool single() const { return i0 == i1 && j0 == j1; }
    long cells() const { return (i1 - i0 + 1) * (j1 - j0 + 1); }
};
CellRange cellsOf(const Vertex* v, int count) {
    float minU = v[0].uv.x, maxU = minU, minV = v[0].uv.y, maxV = minV;
    for (int k = 1; k < count; ++k) {
        minU = std::min(minU, v[k].uv.x);
        maxU = std::max(maxU, v[k].uv.x);
        minV = std::min(minV, v[k].uv.y);
        maxV = std::max(maxV, v[k].uv.y);
    }
    const long i0 = long(std::floor(minU + kUvEpsilon)), i1 = std::max(i0, long(std::ceil(maxU - kUvEpsilon)) - 1);
    const long j0 = long(std::floor(minV + kUvEpsilon)), j1 = std::max(j0, long(std::ceil(maxV - kUvEpsilon)) - 1);
    return {i0, i1, j0, j1};
}

// Design points to pixels of the frame target, as SdlRenderer::toPixels maps them.
struct PixelMap {
    float frameW, frameH;
    Size design;
    SDL_FPoint operator()(float x, float y) const {
        return SDL_FPoint{x * frameW / design.width, (design.height - y) * frameH / design.height};
    }
};

// One vertex of the next SDL call, its uvs taken back into the copy (du, dv) it lies in.
void emit(std::vector<SDL_Vertex>& out, const PixelMap& px, const ClipVertex& p, float du, float dv) {
    SDL_Vertex v;
    v.position = px(p.x, p.y);
    v.color = SDL_Color{toByte(p.r), toByte(p.g), toByte(p.b), toByte(p.a)};
    v.tex_coord = SDL_FPoint{std::clamp(p.u - du, 0.0f, 1.0f), std::clamp(p.v - dv, 0.0f, 1.0f)};
    out.push_back(v);
}

// The sides of a quad from its lower left corner (design points): its lower edge runs
// along `right`, its left one along `up`.
struct QuadSides {
    Vec2 origin, right, up;
};

// The four corners of a piece cut from a quad, around its edge, given back in the order
// the quad itself is drawn in (bl, br, tl, tl, br, tr): SDL's software renderer copies
// two triangles as a rectangle when they share the diagonal from the top left to the
// bottom right, as the quad's own do.
void emitQuadPiece(std::vector<SDL_Vertex>& out, const PixelMap& px, const Polygon& piece, const QuadSides& sides,
                   float du, float dv) {
    // The lower left corner is the one least far along both sides.
    const float det = sides.right.x * sides.up.y - sides.right.y * sides.up.x;
    int bl = 0;
    float least = 0;
    for (int k = 0; k < 4; ++k) {
        const Vec2 d(piece.v[size_t(k)].x - sides.origin.x, piece.v[size_t(k)].y - sides.origin.y);
        const float along = (d.x * sides.up.y - d.y * sides.up.x) / det + (sides.right.x * d.y - sides.right.y * d.x) / det;
        if (k == 0 || along < least) {
            least = along;
            bl = k;
        }
    }
    // Around the edge from there, as the quad goes: br, tr, tl.
    const int br = (bl + 1) % 4, tr = (bl + 2) % 4, tl = (bl + 3) % 4;
    for (int c : {bl, br, tl, tl, br, tr}) emit(out, px, piece.v[size_t(c)], du, dv);
}

// `whole` (a convex piece, corners around its edge) cut into one piece per copy of the
// texture: SDL clamps uvs to the texture, so a repeated texture is drawn copy by copy. A
// copy wholly off `view` is left out. `sides`, for a piece that is a quad, keeps its
// four-cornered pieces in the quad's own drawing order.
void appendCells(std::vector<SDL_Vertex>& out, const PixelMap& px, const Rect& view, const Polygon& whole,
                 const CellRange& cells, const QuadSides* sides) {
    if (cells.cells() > kMaxRepeatCells) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::write("render: a texture rectangle repeats its texture too often; drawn clamped");
        }
        for (int k = 1; k + 1 < whole.n; ++k)
            for (int c : {0, k, k + 1}) emit(out, px, whole.v[size_t(c)], 0, 0);
        return;
    }
    for (long i = cells.i0; i <= cells.i1; ++i) {
        Polygon column = clipAgainst(clipAgainst(whole, 0, float(i), true), 0, float(i + 1), false);
        if (column.n < 3) continue;
        for (long j = cells.j0; j <= cells.j1; ++j) {
            Polygon cell = clipAgainst(clipAgainst(column, 1, float(j), true), 1, float(j + 1), false);
            if (cell.n < 3 || !view.intersectsRect(boundsOf(cell))) continue;
            if (cell.n == 4 && sides) {
                emitQuadPiece(out, px, cell, *sides, float(i), float(j));
                continue;
            }
            for (int k = 1; k + 1 < cell.n; ++k)
                for (int c : {0, k, k + 1}) emit(out, px, cell.v[size_t(c)], float(i), float(j));
        }
    }
}

} // namespace

void SdlRenderer::appendTriangles(const Vertex* v, size_t count) {
    for (size_t i = 0; i + 2 < count;) {
        if (i + 5 < count && isQuad(v + i)) {
            appendQuad(v + i);
            i += 6;
        } else {
            appendTriangle(v + i);
            i += 3;
        }
    }
}

void SdlRenderer::appendTriangle(const Vertex* v) {
    // All three corners transparent: nothing would change, with either blend.
    if (v[0].color.a == 0 && v[1].color.a == 0 && v[2].color.a == 0) return;
    const PixelMap px{float(m_frameW), float(m_frameH), m_design};
    const CellRange cells = cellsOf(v, 3);
    if (cells.single()) {
        // Inside one copy of the texture (nearly always 0..1): as it is.
        for (int k = 0; k < 3; ++k) emit(m_scratch, px, toClip(v[k]), float(cells.i0), float(cells.j0));
        return;
    }
    Polygon whole;
    for (int k = 0; k < 3; ++k) whole.push(toClip(v[k]));
    appendCells(m_scratch, px, viewRect(), whole, cells, nullptr);
}

void SdlRenderer::appendQuad(const Vertex* v) {
    if (v[0].color.a == 0 && v[1].color.a == 0 && v[2].color.a == 0 && v[5].color.a == 0) return;
    const PixelMap px{float(m_frameW), float(m_frameH), m_design};
    const CellRange cells = cellsOf(v, 6);
    if (cells.single()) {
        for (int k = 0; k < 6; ++k) emit(m_scratch, px, toClip(v[k]), float(cells.i0), float(cells.j0));
        return;
    }
    // Around its edge: bl, br, tr, tl. Cut as one piece, each copy of the texture it holds
    // is one quad again (for an upright one a rectangle, which SDL's software renderer
    // copies instead of filling two triangles).
    Polygon whole;
    for (int k : {0, 1, 5, 2}) whole.push(toClip(v[k]));
    const QuadSides sides{v[0].pos, v[1].pos - v[0].pos, v[2].pos - v[0].pos};
    if (sides.right.x * sides.up.y - sides.right.y * sides.up.x == 0) return; // no area: nothing to draw
    appendCells(m_scratch, px, viewRect(), whole, cells, &sides);
}

// SDL's software renderer takes two consecutive triangles that share an edge and make an
// axis-aligned rectangle as one texture copy, which can flip but not transpose: a sheet
// frame stored turned would come out mirrored. Such triangles (an axis-aligned right
// angle whose uvs run across the screen axes) are split into three around their centre,
// which no rectangle test matches.
static bool copiedWrongAsRectangle(const SDL_Vertex* t) {
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    bool sharesX = false, sharesY = false;
    for (int i = 0; i < 3; ++i) {
        const SDL_FPoint& a = t[i].position;
        const SDL_FPoint& b = t[(i + 1) % 3].position;
        sharesX = sharesX || same(a.x, b.x);
        sharesY = sharesY || same(a.y, b.y);
    }
    if (!sharesX || !sharesY) return false;
    const float e1x = t[1].position.x - t[0].position.x, e1y = t[1].position.y - t[0].position.y;
    const float e2x = t[2].position.x - t[0].position.x, e2y = t[2].position.y - t[0].position.y;
    const float det = e1x * e2y - e1y * e2x;
    if (std::fabs(det) < 1e-6f) return false;
    const float f1u = t[1].tex_coord.x - t[0].tex_coord.x, f1v = t[1].tex_coord.y - t[0].tex_coord.y;
    const float f2u = t[2].tex_coord.x - t[0].tex_coord.x, f2v = t[2].tex_coord.y - t[0].tex_coord.y;
    const float duDy = (f2u * e1x - f1u * e2x) / det; // u changing down the screen
    const float dvDx = (f1v * e2y - f2v * e1y) / det; // v changing across it
    return std::fabs(duDy) > 1e-7f || std::fabs(dvDx) > 1e-7f;
}

void SdlRenderer::splitTransposedRectangles() {
    std::vector<SDL_Vertex> out;
    out.reserve(m_scratch.size());
    bool changed = false;
    for (size_t i = 0; i + 2 < m_scratch.size(); i += 3) {
        const SDL_Vertex* t = &m_scratch[i];
        if (!copiedWrongAsRectangle(t)) {
            out.insert(out.end(), t, t + 3);
            continue;
        }
        changed = true;
        SDL_Vertex c;
        c.position = {(t[0].position.x + t[1].position.x + t[2].position.x) / 3,
                      (t[0].position.y + t[1].position.y + t[2].position.y) / 3};
        c.tex_coord = {(t[0].tex_coord.x + t[1].tex_coord.x + t[2].tex_coord.x) / 3,
                       (t[0].tex_coord.y + t[1].tex_coord.y + t[2].tex_coord.y) / 3};
        c.color = {Uint8((t[0].color.r + t[1].color.r + t[2].color.r) / 3),
                   Uint8((t[0].color.g + t[1].color.g + t[2].color.g) / 3),
                   Uint8((t[0].color.b + t[1].color.b + t[2].color.b) / 3),
                   Uint8((t[0].color.a + t[1].color.a + t[2].color.a) / 3)};
        for (int k = 0; k < 3; ++k) {
            out.push_back(c);
            out.push_back(t[k]);
            out.push_back(t[(k + 1) % 3]);
        }
    }
    if (changed) m_scratch.swap(out);
}

void SdlRenderer::batchWith(SDL_Texture* texture, BlendMode blend) {
    if (!m_scratch.empty() && (texture != m_batchTexture || blend != m_batchBlend)) flushGeometry();
    m_batchTexture = texture;
    m_batchBlend = blend;
}

void SdlRenderer::flushGeometry() {
    if (m_scratch.empty()) return;
    SDL_Texture* texture = m_batchTexture;
    if (texture && m_software) splitTransposedRectangles();
    if (texture)
        SDL_SetTextureBlendMode(texture, sdlBlend(m_batchBlend));
    else
        SDL_SetRenderDrawBlendMode(m_sdl.get(), sdlBlend(m_batchBlend)); // untextured geometry uses the draw mode
    SDL_RenderGeometry(m_sdl.get(), texture, m_scratch.data(), int(m_scratch.size()), nullptr, 0);
    ++m_stats.geometryCalls;
    m_stats.triangles += m_scratch.size() / 3;
    m_scratch.clear();
}

void SdlRenderer::drawTriangles(const Texture& texture, const Vertex* vertices, size_t count, BlendMode blend) {
    SDL_Texture* tex = textureFor(texture);
    if (!tex) return;
    batchWith(tex, blend);
    appendTriangles(vertices, count);
}

void SdlRenderer::drawSolidRect(const AffineTransform& toWorld, const Rect& rect, const Color4B& color,
                                BlendMode blend) {
    const Vec2 corners[4] = {toWorld.apply({rect.getMinX(), rect.getMinY()}),
                             toWorld.apply({rect.getMaxX(), rect.getMinY()}),
                             toWorld.apply({rect.getMinX(), rect.getMaxY()}),
                             toWorld.apply({rect.getMaxX(), rect.getMaxY()})};
    if (color.a == 0) return; // changes nothing, with either blend
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    batchWith(nullptr, blend);
    for (int i : kOrder) {
        SDL_Vertex v;
        v.position = toPixels(corners[i]);
        v.color = SDL_Color{color.r, color.g, color.b, color.a};
        v.tex_coord = SDL_FPoint{0, 0};
        m_scratch.push_back(v);
    }
}

Rect SdlRenderer::viewRect() const {
    return m_clipViews.empty() ? Rect(0, 0, m_design.width, m_design.height) : m_clipViews.back();
}

void SdlRenderer::pushClip(const Rect& rect) {
    flushGeometry(); // what came before is drawn under the clip it was drawn with
    const SDL_FPoint topLeft = toPixels(Vec2(rect.origin.x, rect.getMaxY()));
    const SDL_FPoint bottomRight = toPixels(Vec2(rect.getMaxX(), rect.origin.y));
    const int x0 = int(std::floor(topLeft.x)), y0 = int(std::floor(topLeft.y));
    SDL_Rect px{x0, y0, std::max(0, int(std::ceil(bottomRight.x)) - x0), std::max(0, int(std::ceil(bottomRight.y)) - y0)};
    if (!m_clips.empty()) {
        SDL_Rect inside{};
        if (!SDL_IntersectRect(&m_clips.back(), &px, &inside)) inside = SDL_Rect{0, 0, 0, 0};
        px = inside;
    }
    m_clips.push_back(px);
    Rect view = rect;
    if (!m_clipViews.empty()) {
        const Rect& outer = m_clipViews.back();
        const float x0 = std::max(view.getMinX(), outer.getMinX()), x1 = std::min(view.getMaxX(), outer.getMaxX());
        const float y0 = std::max(view.getMinY(), outer.getMinY()), y1 = std::min(view.getMaxY(), outer.getMaxY());
        view = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    m_clipViews.push_back(view);
    applyClip();
}

void SdlRenderer::popClip() {
    flushGeometry();
    if (!m_clips.empty()) m_clips.pop_back();
    if (!m_clipViews.empty()) m_clipViews.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (m_clips.empty()) {
        SDL_RenderSetClipRect(m_sdl.get(), nullptr);
    } else if (m_clips.back().w == 0 || m_clips.back().h == 0) {
        // SDL reads an empty rectangle as no clip at all: keep one pixel off the frame.
        const SDL_Rect none{-2, -2, 1, 1};
        SDL_RenderSetClipRect(m_sdl.get(), &none);
    } else {
        SDL_RenderSetClipRect(m_sdl.get(), &m_clips.back());
    }
}

void SdlRenderer::drawLine(Vec2 a, Vec2 b, const Color4B& color) {
    flushGeometry(); // lines go over what was drawn before them
    const SDL_FPoint pa = toPixels(a), pb = toPixels(b);
    SDL_SetRenderDrawBlendMode(m_sdl.get(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_sdl.get(), color.r, color.g, color.b, color.a);
    SDL_RenderDrawLineF(m_sdl.get(), pa.x, pa.y, pb.x, pb.y);
}

// ---------------------------------------------------------------- text

TTF_Font* SdlRenderer::fontFor(const std::string& path, int size) {
    auto key = std::make_pair(path, size);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second.get();
    if (!m_ttfTried) {
        m_ttfTried = true;
        m_ttfReady = TTF_Init() == 0;
        if (!m_ttfReady) Log::write(std::string("text: TTF_Init failed: ") + TTF_GetError());
    }
    if (!m_ttfReady) {
        m_fonts[key] = nullptr;
        return nullptr;
    }
    sdl::FontPtr font(path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size));
    if (!font) Log::write("text: font " + (path.empty() ? std::string("(none)") : path) + ": cannot be opened");
    return (m_fonts[key] = std::move(font)).get();
}

SdlRenderer::TextEntry* SdlRenderer::textFor(const TextRun& run) {
    const int size = std::max(1, int(std::lround(run.fontSize)));
    std::string key = run.fontPath;
    key += '\n';
    key += std::to_string(size);
    key += '\n';
    key += run.text;
    if (auto it = m_texts.find(key); it != m_texts.end()) {
        it->second.lastUsedFrame = m_frameCount;
        return it->second.texture ? &it->second : nullptr;
    }
    TextEntry& entry = m_texts[key];
    entry.lastUsedFrame = m_frameCount;
    TTF_Font* font = fontFor(run.fontPath, size);
    if (!font) return nullptr;
    // Rendered white and tinted through the vertex colours, so a colour or opacity change
    // does not rasterise again.
    const SDL_Color white{255, 255, 255, 255};
    bool wrap = run.text.find('\n') != std::string::npos;
    int wrapWidth = 0; // 0: break at newlines only
    if (run.size.width > 0) {
        int w = 0, h = 0;
        // A box with room for more than one line wraps text wider than itself.
        if (!wrap && TTF_SizeUTF8(font, run.text.c_str(), &w, &h) == 0 && float(w) > run.size.width + 1 &&
            run.size.height >= 1.5f * float(TTF_FontLineSkip(font)))
            wrap = true;
        if (wrap) wrapWidth = int(run.size.width);
    }
    sdl::SurfacePtr surface;
    if (wrap) {
        TTF_SetFontWrappedAlign(font, run.hAlign < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                      : run.hAlign > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                                       : TTF_WRAPPED_ALIGN_CENTER);
        surface.reset(TTF_RenderUTF8_Blended_Wrapped(font, run.text.c_str(), white, Uint32(wrapWidth)));
    } else {
        surface.reset(TTF_RenderUTF8_Blended(font, run.text.c_str(), white));
    }
    if (surface) entry.texture.reset(SDL_CreateTextureFromSurface(m_sdl.get(), surface.get()));
    if (!entry.texture) {
        Log::write("text: \"" + run.text + "\" cannot be rendered (" + TTF_GetError() + ")");
        return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
    entry.width = surface->w;
    entry.height = surface->h;
    ++m_stats.textRasterised;
    return &entry;
}

void SdlRenderer::drawText(const AffineTransform& toWorld, const TextRun& run, const Color4B& color) {
    if (run.text.empty()) return;
    TextEntry* text = textFor(run);
    if (!text) return;
    const float w = float(text->width), h = float(text->height);
    // Laid into the label's box: aligned horizontally as asked, top-aligned.
    const float x0 = run.hAlign < 0 ? 0.0f : run.hAlign > 0 ? run.size.width - w : (run.size.width - w) * 0.5f;
    const float y1 = run.size.height > 0 ? run.size.height : h;
    const float y0 = y1 - h;
    const Vec2 corners[4] = {toWorld.apply({x0, y0}), toWorld.apply({x0 + w, y0}), toWorld.apply({x0, y1}),
                             toWorld.apply({x0 + w, y1})};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    batchWith(text->texture.get(), BlendMode::Normal);
    for (int i : kOrder) {
        SDL_Vertex v;
        v.position = toPixels(corners[i]);
        v.color = SDL_Color{color.r, color.g, color.b, color.a};
        v.tex_coord = SDL_FPoint{uvs[i].x, uvs[i].y};
        m_scratch.push_back(v);
    }
}

} // namespace eng
