#pragma once
// Sprites: an image file, a named sheet frame, or a texture plus a rectangle. The
// content size is the frame's untrimmed size in points; the anchor defaults to the middle.
// A texture rectangle larger than the texture repeats the texture.
#include <string>

#include "assets/Texture.h"
#include "scene/Node.h"

namespace eng {

class Sprite : public Node {
public:
    // Each returns null (after one log line) when the image or frame does not exist.
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    static RefPtr<Sprite> createWithTexture(Texture* texture, const Rect& rect);
    // An empty sprite (no texture; draws nothing until given a frame).
    static RefPtr<Sprite> create();

    Sprite();

    void setTexture(Texture* texture);
    Texture* getTexture() const { return m_texture.get(); }
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // Shows the whole of the image file `file` (texture, rectangle, size and name). False,
    // with the picture unchanged, when the image cannot be loaded (the cache logs it).
    bool setImageFile(const std::string& file);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // The file or sheet frame name shown.
    const std::string& imageName() const { return m_imageName; }

    void setFlippedX(bool f) { m_flipX = f; }
    void setFlippedY(bool f) { m_flipY = f; }
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }
    void setBlendMode(BlendMode m) { m_blend = m; }
    BlendMode getBlendMode() const { return m_blend; }

    // The quad's four corners in local coordinates (bl, br, tl, tr) and their uvs.
    void quad(Vec2 corners[4], Vec2 uvs[4]) const;
    // The bounding box of the quad in the parent's coordinates, remembered while the
    // sprite's geometry stays the same (a batch asks it of every tile every frame).
    const Rect& quadBoundsInParent() const;
    Sprite* asSprite() override { return this; }

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
    void prepareForDrawing(Renderer& renderer) override;
    const char* kindName() const override { return "Sprite"; }
    std::string describeImage() const override { return m_imageName; }

protected:
    RefPtr<Texture> m_texture;
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_frameOffset;
    std::string m_imageName;
    bool m_flipX = false, m_flipY = false;
    BlendMode m_blend = BlendMode::Normal;
    mutable Rect m_parentBounds;            // see quadBoundsInParent
    mutable uint32_t m_parentBoundsVersion = 0; // the geometry version they are for
};

// A node whose sprite children share its texture and are drawn in one geometry call.
//
// A batch may hold thousands of sprites (the tiles of a whole level's ground) of which a
// frame shows a handful: it keeps its children ordered by where they lie and looks only
// at those the view can show, so its frame costs what is on screen, not what it holds.
// The order is made again when a child is added, removed or changes where it lies (the
// children say so through Node::childChanged).
class SpriteBatchNode : public Node {
public:
    static RefPtr<SpriteBatchNode> create(const std::string& file, int capacity = 29);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture* texture, int capacity = 29);
    SpriteBatchNode() = default;
    Texture* getTexture() const { return m_texture.get(); }
    // Draws every visible sprite child in one drawTriangles call, leaving out those the
    // renderer says lie outside the view (children's own children are drawn normally after).
    void drawBatch(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity);
    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override {
        drawBatch(renderer, toWorld, opacity);
    }
    // Only the children with children of their own: drawBatch draws the sprites.
    void childrenToVisit(std::vector<RefPtr<Node>>& out) override;
    void prepareForDrawing(Renderer& renderer) override;
    const char* kindName() const override { return "SpriteBatchNode"; }

    RefPtr<Texture> m_texture;

protected:
    void childChanged() override { m_indexed = false; }

private:
    // Where each sprite child lies (its quad's bounds, batch coordinates), by left edge.
    struct Placed {
        Rect box;
        Sprite* sprite; // a child: the index is rebuilt before it could be stale
    };
    void rebuildIndex();
    // The visible sprites whose bounds meet `area`, in draw order.
    void spritesIn(const Rect& area, std::vector<Sprite*>& out);

    std::vector<Placed> m_byLeft;
    std::vector<Node*> m_withChildren; // children that have children of their own
    float m_widest = 0;
    bool m_indexed = false;
};

} // namespace eng
