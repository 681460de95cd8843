#pragma once
// The tiles of one ground piece or platform. A tile is planned when its piece is built
// (where it lies and how large it is) and becomes a sprite of the ground batch only while
// it lies near the view: a level's far ground costs no scene nodes, however long, and a
// piece kept on screen every frame touches only the tiles near what a frame can show.
//
// Tiles never move. "Near" is the view widened by one view's width on either side; a
// tile is made when it comes that near and removed once it lies twice that far, so a
// view moving to and fro does not make and remove the same tile every frame.
//
// Ownership: the row holds the only reference to each sprite it made and removes them
// from the batch when it is cleared or destroyed. The batch is not owned and must
// outlive the row (the level's ground batch outlives every piece).
#include <cstddef>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Sprite.h"

class TileRow {
public:
    TileRow() = default;
    ~TileRow() { clear(); }
    TileRow(const TileRow&) = delete;
    TileRow& operator=(const TileRow&) = delete;

    // Where the row's sprites go: the batch (not owned) whose texture they show, at `z`.
    void attach(eng::SpriteBatchNode* batch, int z);
    // Plans one tile: a `size` piece of the batch's texture (repeated when larger) centred
    // on `centre`, batch coordinates (points). Nothing is made yet.
    void plan(eng::Point centre, eng::Size size);

    struct Planned {
        eng::Point centre;
        eng::Size size;
        // Bounds in batch coordinates (a reversed piece's last tile has a negative width).
        eng::Rect box() const {
            const float w = size.width < 0 ? -size.width : size.width;
            const float h = size.height < 0 ? -size.height : size.height;
            return eng::Rect(centre.x - w / 2, centre.y - h / 2, w, h);
        }
    };
    // Every planned tile, in the order planned.
    const std::vector<Planned>& planned() const { return m_planned; }
    // The tiles that are sprites now (near the view), in the order planned.
    const std::vector<eng::RefPtr<eng::Sprite>>& tiles() const;
    bool empty() const { return m_planned.empty(); }
    // Removes every sprite and forgets the plan.
    void clear();

    // Shows or hides the whole row; the sprites that exist take the state at once, those
    // made later are made in it.
    void setAllVisible(bool visible);
    // Makes the tiles near `view` (ground batch coordinates) sprites and removes those far
    // from it; the row is shown or hidden as `visible` says.
    void setVisibleIn(const eng::Rect& view, bool visible);
    // Makes every planned tile a sprite (a picture of the whole level).
    void realizeAll();

private:
    struct Span {
        float left; // box's left edge
        size_t index; // into m_planned
    };
    void make(size_t index);
    void drop(size_t index);

    eng::SpriteBatchNode* m_batch = nullptr; // not owned
    int m_z = 0;
    std::vector<Planned> m_planned;
    std::vector<eng::RefPtr<eng::Sprite>> m_sprites; // per planned tile; null while far
    std::vector<size_t> m_made;                      // indices with a sprite
    std::vector<Span> m_byLeft;                      // sorted by left edge
    float m_widest = 0;
    bool m_visible = true;
    mutable std::vector<eng::RefPtr<eng::Sprite>> m_madeInOrder; // tiles(), rebuilt when stale
    mutable bool m_madeInOrderStale = false;
};
