/*
 * Turns a texture, a rectangle in it and a frame offset into a textured quad, and draws that quad
 * alone or merged with its siblings into one triangle list. The texture, rectangle and frame
 * setters store state and call geometryChanged; quad() derives corners and uvs from that state on
 * demand, and both drawing paths and the remembered parent bounds start from it. A batch sorts its
 * sprites by the left edge of those bounds, picks the ones the view can show, puts them back in
 * draw order and submits their vertices together.
 */
#include "scene/Sprite.h"

#include <algorithm>
#include <vector>

#include "base/Log.h"
#include "director/Director.h"
#include "render/Renderer.h"

namespace eng {

static TextureCache& textures() { return Director::getInstance()->getTextureCache(); }

// The bounding box of a quad's four corners.
static Rect boundsOf(const Vec2 (&corners)[4]) { return boundingBox(corners, 4); }

RefPtr<Sprite> Sprite::create() { return makeRef<Sprite>(); }

RefPtr<Sprite> Sprite::create(const std::string& file) {
    auto tex = textures().addImage(file);
    if (!tex) return nullptr;
    auto s = createWithTexture(tex.get());
    // Must follow createWithTexture, which has just set the name to the texture's own.
    s->m_imageName = file;
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    auto tex = textures().addImage(file);
    if (!tex) return nullptr;
    auto s = createWithTexture(tex.get(), rect);
    s->m_imageName = file;
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto frame = Director::getInstance()->getSpriteFrameCache().getSpriteFrameByName(frameName);
    if (!frame) {
        Log::write("image: sheet frame " + frameName + ": not loaded");
        return nullptr;
    }
    return createWithSpriteFrame(frame.get());
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto s = makeRef<Sprite>();
    s->setSpriteFrame(frame);
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(0, 0, float(texture->pixelsWide()), float(texture->pixelsHigh())));
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto s = makeRef<Sprite>();
    s->setTexture(texture);
    s->m_imageName = texture->name();
    s->setTextureRect(rect);
    return s;
}

Sprite::Sprite() { m_anchor = Vec2(0.5f, 0.5f); }

// Leaves the rectangle and content size alone, so a caller showing a different image sets the
// rectangle afterwards, as setImageFile does. A null texture keeps the old image name.
void Sprite::setTexture(Texture* texture) {
    m_texture = texture;
    geometryChanged(); // the frame offset goes
    // What the sprite shows is now that texture's image (dumps and tests read the name).
    if (texture) m_imageName = texture->name();
    m_frameOffset = Vec2::ZERO;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// `rect.size` is the upright size even when `rotated` is set; quad() swaps the sides when it reads
// the texture. The frame offset is kept as it was.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    geometryChanged();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Assigned directly: setTexture would zero the frame offset and put the texture's name in
    // place of the frame's.
    m_texture = frame->texture;
    m_frameOffset = frame->offset;
    geometryChanged();
    m_imageName = frame->name;
    setTextureRect(frame->rect, frame->rotated, frame->originalSize);
}

// An unknown name leaves the current picture in place.
void Sprite::setSpriteFrame(const std::string& frameName) {
    auto frame = Director::getInstance()->getSpriteFrameCache().getSpriteFrameByName(frameName);
    if (frame)
        setSpriteFrame(frame.get());
    else
        Log::write("image: sheet frame " + frameName + ": not loaded");
}

bool Sprite::setImageFile(const std::string& file) {
    auto texture = textures().addImage(file);
    if (!texture) return false;
    setTexture(texture.get());
    m_imageName = file;
    setTextureRect(Rect(0, 0, float(texture->pixelsWide()), float(texture->pixelsHigh())));
    return true;
}

void Sprite::quad(Vec2 corners[4], Vec2 uvs[4]) const {
    const float w = m_rect.size.width, h = m_rect.size.height;
    // Trimmed rect centred in the untrimmed size, moved by the frame offset.
    const float x0 = m_frameOffset.x + (m_contentSize.width - w) * 0.5f;
    // For example, a 20 × 10 rect in a 32 × 16 untrimmed size with offset (2, -1) starts at x = 2
    // + 6 = 8, y = -1 + 3 = 2.
    const float y0 = m_frameOffset.y + (m_contentSize.height - h) * 0.5f;
    corners[0] = Vec2(x0, y0);
    corners[1] = Vec2(x0 + w, y0);
    corners[2] = Vec2(x0, y0 + h);
    corners[3] = Vec2(x0 + w, y0 + h);
    // The corners are complete by now, so bounds work without a texture; the uvs are left
    // unwritten.
    if (!m_texture) return;
    const float tw = float(m_texture->pixelsWide()), th = float(m_texture->pixelsHigh());
    // uv (0,0) is the texture's top-left.
    const float l = m_rect.origin.x / tw, t = m_rect.origin.y / th;
    Vec2 bl, br, tl, tr;
    if (!m_rectRotated) {
        const float r = (m_rect.origin.x + w) / tw, b = (m_rect.origin.y + h) / th;
        bl = Vec2(l, b), br = Vec2(r, b), tl = Vec2(l, t), tr = Vec2(r, t);
    } else {
        // Stored a quarter turn clockwise: the frame's top edge runs down the right side
        // of its h × w block in the texture.
        const float r = (m_rect.origin.x + h) / tw, b = (m_rect.origin.y + w) / th;
        // With w = 20, h = 10 and origin (100, 50) the block covers x 100 to 110 and y 50 to 70;
        // tl to tr runs from (110, 50) to (110, 70).
        bl = Vec2(l, t), br = Vec2(l, b), tl = Vec2(r, t), tr = Vec2(r, b);
    }
    // The uvs are already assigned to upright corners, so the same swaps serve rotated frames. The
    // corners don't move, so flipping leaves the bounds valid.
    if (m_flipX) { std::swap(bl, br); std::swap(tl, tr); }
    if (m_flipY) { std::swap(bl, tl); std::swap(br, tr); }
    uvs[0] = bl; uvs[1] = br; uvs[2] = tl; uvs[3] = tr;
}

const Rect& Sprite::quadBoundsInParent() const {
    // Anything that moves the quad within the parent has to change m_geometryVersion, or the old
    // box is returned.
    if (m_parentBoundsVersion != m_geometryVersion) {
        Vec2 corners[4], uvs[4];
        quad(corners, uvs);
        const AffineTransform t = contentToParentTransform();
        for (auto& c : corners) c = t.apply(c);
        m_parentBounds = boundsOf(corners);
        m_parentBoundsVersion = m_geometryVersion;
    }
    return m_parentBounds;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    // Only a direct parent counts: a sprite below a batch's child is not in the batch's index and
    // draws itself.
    if (!m_texture) return;
    // Inside a batch the batch draws us.
    if (dynamic_cast<SpriteBatchNode*>(m_parent)) return;
    Vec2 corners[4], uvs[4];
    quad(corners, uvs);
    for (auto& c : corners) c = toWorld.apply(c);
    if (renderer.isOutsideView(boundsOf(corners))) return;
    renderer.drawQuad(*m_texture, corners, uvs, Color4B(m_color, opacity), m_blend);
}

void Sprite::prepareForDrawing(Renderer& renderer) {
    if (m_texture) renderer.prepareTexture(*m_texture);
}

// ---------------------------------------------------------------- batch

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file, int capacity) {
    auto tex = textures().addImage(file);
    if (!tex) return nullptr;
    return createWithTexture(tex.get(), capacity);
}

// The capacity is ignored; drawBatch sizes its vertex list from the number of children.
RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture* texture, int) {
    if (!texture) return nullptr;
    auto b = makeRef<SpriteBatchNode>();
    b->m_texture = texture;
    return b;
}

void SpriteBatchNode::drawBatch(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    (void)opacity;
    if (!m_texture || !isVisible()) return;
    std::vector<Vertex> verts;
    verts.reserve(m_children.size() * 6);
    // Two triangles, bl-br-tl and tl-br-tr, wound the same way round.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    // What the view shows, seen from here: a child wholly outside it is left out before
    // anything of it is computed.
    const Rect view = renderer.viewRect();
    // A transform with zero determinant, such as a scale of 0 on one axis, has no inverse to bring
    // the view back through, so the index is bypassed and each visible sprite is tested on its own
    // below.
    const bool cull = view.size.width < Renderer::kEverywhere && toWorld.a * toWorld.d - toWorld.b * toWorld.c != 0;
    Rect viewHere;
    if (cull) {
        const AffineTransform back = toWorld.inverse();
        const Vec2 corners[4] = {back.apply(Vec2(view.getMinX(), view.getMinY())),
                                 back.apply(Vec2(view.getMaxX(), view.getMinY())),
                                 back.apply(Vec2(view.getMinX(), view.getMaxY())),
                                 back.apply(Vec2(view.getMaxX(), view.getMaxY()))};
        // Under a rotated batch this box is larger than the view: a 100 × 100 view turned by 45
        // degrees gives about 141 × 141. Sprites in the surplus are dropped by the isOutsideView
        // test later.
        viewHere = boundsOf(corners);
    }
    std::vector<Sprite*> shown;
    if (cull) {
        spritesIn(viewHere, shown);
    } else {
        for (const auto& c : m_children)
            if (Sprite* s = c->asSprite(); s && s->isVisible()) shown.push_back(s);
    }
    for (Sprite* s : shown) {
        Vec2 corners[4], uvs[4];
        s->quad(corners, uvs);
        const AffineTransform t = toWorld * s->contentToParentTransform();
        for (auto& corner : corners) corner = t.apply(corner);
        if (renderer.isOutsideView(boundsOf(corners))) continue;
        // Colour and opacity come from the sprite itself and travel with each vertex, which lets
        // differently tinted sprites share one call.
        const Color4B col(s->getColor(), s->getOpacity());
        for (int i = 0; i < 6; ++i) verts.push_back(Vertex{corners[kOrder[i]], uvs[kOrder[i]], col});
    }
    if (!verts.empty()) renderer.drawTriangles(*m_texture, verts.data(), verts.size(), BlendMode::Normal);
}

// Hidden sprites are indexed too, since visibility is read at query time. Placed holds raw
// pointers, so the lists may be used only while m_indexed is true.
void SpriteBatchNode::rebuildIndex() {
    m_byLeft.clear();
    m_withChildren.clear();
    m_widest = 0;
    for (const auto& c : m_children) {
        if (c->getChildrenCount() > 0) m_withChildren.push_back(c.get());
        if (Sprite* s = c->asSprite()) {
            const Rect& box = s->quadBoundsInParent();
            m_byLeft.push_back(Placed{box, s});
            m_widest = std::max(m_widest, box.size.width);
        }
    }
    std::stable_sort(m_byLeft.begin(), m_byLeft.end(),
                     [](const Placed& a, const Placed& b) { return a.box.getMinX() < b.box.getMinX(); });
    m_indexed = true;
}

void SpriteBatchNode::spritesIn(const Rect& area, std::vector<Sprite*>& out) {
    if (!m_indexed) rebuildIndex();
    // No sprite starting left of this can reach the area.
    const float from = area.getMinX() - m_widest;
    auto it = std::lower_bound(m_byLeft.begin(), m_byLeft.end(), from,
                               [](const Placed& p, float x) { return p.box.getMinX() < x; });
    for (; it != m_byLeft.end() && it->box.getMinX() <= area.getMaxX(); ++it)
        if (it->sprite->isVisible() && it->box.intersectsRect(area)) out.push_back(it->sprite);
    // The scan yields left-to-right order, while overlapping sprites must be painted in draw
    // order.
    std::sort(out.begin(), out.end(), [](const Sprite* a, const Sprite* b) { return drawsBefore(a, b); });
}

// A sprite listed here is not drawn twice: its own draw() returns early because its parent is a
// batch.
void SpriteBatchNode::childrenToVisit(std::vector<RefPtr<Node>>& out) {
    if (!m_indexed) rebuildIndex();
    out.assign(m_withChildren.begin(), m_withChildren.end());
}

void SpriteBatchNode::prepareForDrawing(Renderer& renderer) {
    if (m_texture) renderer.prepareTexture(*m_texture);
}

} // namespace eng
