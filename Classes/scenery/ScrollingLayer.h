#pragma once
// One plane of the parallax scenery: a row of equally sized tiles laid edge to edge that
// scrolls sideways at a fraction of the runner's movement and wraps, so two tiles make an
// endless band.
//
// Scrolling is a view offset on the layer itself (its "camera"): the tiles stay where they
// are and the layer's content is drawn shifted left by the camera x. A tile moves only
// when it wraps from one end of the row to the other.
//
// Units: design points of the layer's own (unscaled) space. Callers depend on the
// method names as spelled here (getScrollSpeed next to setScrollingSpeed, setPrevPos for
// the camera position).
//
// Ownership: the layer holds each tile twice — as a child and in the left-to-right tile
// vector; both are strong references.
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

class ScrollingLayer : public eng::Layer {
public:
    static eng::RefPtr<ScrollingLayer> create();
    ScrollingLayer();
    // Removes every tile from the layer.
    ~ScrollingLayer() override;

    // Appends one tile made from the image file `fileName`; `stretch` scales it by 1.6
    // horizontally (the level-selection layout). The first tile fixes the tile size; a
    // tile of another size is still added after one log line. A missing image adds nothing.
    void addSprite(const char* fileName, bool stretch);

    // Left edge of the first tile (x) and height of the tile centres (y). Set before
    // adding tiles.
    void setStartPos(eng::Point p) { m_startPos = p; }
    eng::Point getStartPos() const { return m_startPos; }

    // Fraction of the movement handed to UpdateCamera that the view follows.
    void setScrollingSpeed(float speed) { m_scrollSpeed = speed; }
    float getScrollSpeed() const { return m_scrollSpeed; }

    // The accumulated camera position; only x reaches the view. Setting it does not move
    // the view until the next UpdateCamera or ResetPositions.
    void setPrevPos(eng::Point p) { m_cameraPos = p; }
    eng::Point getPrevPos() const { return m_cameraPos; }

    // A copy of the tiles in their current left-to-right order.
    std::vector<eng::RefPtr<eng::Sprite>> getSpriteVector() const { return m_images; }

    // Scrolls the view by speed × delta. At most one tile wraps in each direction per
    // call, so one call must move the view by less than a tile width. Needs two tiles
    // or more to wrap; with fewer it only moves the view.
    void UpdateCamera(eng::Point delta);
    // View offset back to 0 and the tiles, in their current order, edge to edge from the
    // start position again.
    void ResetPositions();

    eng::Size getTileSize() const { return m_tileSize; }

    const char* kindName() const override { return "ScrollingLayer"; }

private:
    // The "camera": eye (x, 0, 1) looking at (x, 0, 0) is a horizontal shift by −x.
    void applyCamera(float x) { setViewOffset(eng::Vec2(x, 0)); }
    eng::Point tileCentre(size_t index) const;

    std::vector<eng::RefPtr<eng::Sprite>> m_images;
    eng::Point m_startPos;
    eng::Point m_cameraPos;
    float m_scrollSpeed = 0;
    eng::Size m_tileSize;
};
