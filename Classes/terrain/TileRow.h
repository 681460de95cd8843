#pragma once
// The tiles of one ground piece or platform, found by where they lie, so that a piece
// kept on screen every frame touches only the tiles a frame can show instead of all of
// them (a long piece has many).
//
// Tiles are placed once, when their piece is built, and never move: each tile's bounding
// box in the ground batch is read when it is added.
//
// Ownership: the row holds a reference to each tile, in the order added; the piece that
// owns the row removes the tiles from the batch.
#include <cstddef>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Sprite.h"

class TileRow {
public:
    void add(eng::RefPtr<eng::Sprite> tile);
    // Every tile, in the order added.
    const std::vector<eng::RefPtr<eng::Sprite>>& tiles() const { return m_tiles; }
    bool empty() const { return m_tiles.empty(); }
    void clear();

    void setAllVisible(bool visible);
    // Only the tiles whose bounding boxes meet `view` (ground batch coordinates).
    void setVisibleIn(const eng::Rect& view, bool visible);

private:
    struct Span {
        eng::Rect box;
        size_t index; // into m_tiles
    };
    std::vector<eng::RefPtr<eng::Sprite>> m_tiles; // the order added
    std::vector<Span> m_byLeft;                    // sorted by the left edge
    float m_widest = 0;
};
