/*
 * Each tile is kept twice, in the order added and as a span sorted by left edge whose index leads
 * back to it, so a view query scans only one stretch of spans.
 */
#include "terrain/TileRow.h"

#include <algorithm>

void TileRow::add(eng::RefPtr<eng::Sprite> tile) {
    if (!tile) return;
    // The size before the push below is the slot this tile will take.
    const Span span{tile->getBoundingBox(), m_tiles.size()};
    m_widest = std::max(m_widest, span.box.size.width);
    auto at = std::upper_bound(m_byLeft.begin(), m_byLeft.end(), span.box.getMinX(),
                               [](float x, const Span& s) { return x < s.box.getMinX(); });
    m_byLeft.insert(at, span);
    m_tiles.push_back(std::move(tile));
}

void TileRow::clear() {
    m_tiles.clear();
    m_byLeft.clear();
    m_widest = 0;
}

void TileRow::setAllVisible(bool visible) {
    for (auto& tile : m_tiles) tile->setVisible(visible);
}

void TileRow::setVisibleIn(const eng::Rect& view, bool visible) {
    // No tile starting left of this can reach the view.
    const float from = view.getMinX() - m_widest;
    auto it = std::lower_bound(m_byLeft.begin(), m_byLeft.end(), from,
                               [](const Span& s, float x) { return s.box.getMinX() < x; });
    // With m_widest 64 and a view from 500 to 900, this visits left edges 436 to 900.
    for (; it != m_byLeft.end() && it->box.getMinX() <= view.getMaxX(); ++it)
        if (it->box.intersectsRect(view)) m_tiles[it->index]->setVisible(visible);
}
