/*
 * Turns planned tiles into batch sprites only while they are near the view. plan() records a tile,
 * setVisibleIn() makes and drops sprites as the view moves, and realizeAll() makes the whole row.
 * One index identifies a tile in m_planned and m_sprites, and m_made and m_byLeft store that
 * index, so tiles are forgotten only all together. attach() has to come first, because make() does
 * nothing without a batch.
 */
#include "terrain/TileRow.h"

#include <algorithm>

void TileRow::attach(eng::SpriteBatchNode* batch, int z) {
    m_batch = batch;
    m_z = z;
}

void TileRow::plan(eng::Point centre, eng::Size size) {
    const Planned tile{centre, size};
    // The index is read before the push below, so it is the new tile's own.
    const Span span{tile.box().getMinX(), m_planned.size()};
    m_widest = std::max(m_widest, size.width);
    auto at = std::upper_bound(m_byLeft.begin(), m_byLeft.end(), span.left,
                               [](float x, const Span& s) { return x < s.left; });
    m_byLeft.insert(at, span);
    m_planned.push_back(tile);
    m_sprites.emplace_back();
}

const std::vector<eng::RefPtr<eng::Sprite>>& TileRow::tiles() const {
    if (m_madeInOrderStale) {
        m_madeInOrder.clear();
        // Walks m_sprites because m_made is in order of making, not of planning.
        for (const auto& s : m_sprites)
            if (s) m_madeInOrder.push_back(s);
        m_madeInOrderStale = false;
    }
    return m_madeInOrder;
}

void TileRow::make(size_t index) {
    if (m_sprites[index] || !m_batch) return;
    const Planned& p = m_planned[index];
    auto tile = eng::Sprite::createWithTexture(m_batch->getTexture(), eng::Rect(0, 0, p.size.width, p.size.height));
    if (!tile) return; // no ground texture: the body still stands
    tile->setPosition(p.centre);
    tile->setVisible(m_visible);
    m_batch->addChild(tile.get(), m_z);
    m_sprites[index] = std::move(tile);
    m_made.push_back(index);
    m_madeInOrderStale = true;
}

// Leaves the index in m_made: both callers are iterating that list and remove the entry
// themselves.
void TileRow::drop(size_t index) {
    if (!m_sprites[index]) return;
    if (m_batch) m_batch->removeChild(m_sprites[index].get(), true);
    m_sprites[index] = nullptr;
    m_madeInOrderStale = true;
}

void TileRow::clear() {
    for (size_t i : m_made) drop(i);
    m_made.clear();
    m_planned.clear();
    m_sprites.clear();
    m_byLeft.clear();
    m_madeInOrder.clear();
    m_madeInOrderStale = false;
    m_widest = 0;
}

void TileRow::setAllVisible(bool visible) {
    m_visible = visible;
    for (size_t i : m_made) m_sprites[i]->setVisible(visible);
}

void TileRow::setVisibleIn(const eng::Rect& view, bool visible) {
    if (visible != m_visible) setAllVisible(visible);
    const float reach = view.size.width;
    const float nearFrom = view.getMinX() - reach, nearTo = view.getMaxX() + reach;
    // For a view from 1000 to 1480, tiles are made within 520 to 1960 and dropped outside 40 to
    // 2440; one ending at 300 stays as it is.
    const float farFrom = view.getMinX() - 2 * reach, farTo = view.getMaxX() + 2 * reach;
    // Far ones go first (the list holds only the few near the view).
    std::erase_if(m_made, [&](size_t i) {
        const eng::Rect box = m_planned[i].box();
        if (box.getMaxX() >= farFrom && box.getMinX() <= farTo) return false;
        drop(i);
        return true;
    });
    // No tile starting left of this can reach the near band.
    auto it = std::lower_bound(m_byLeft.begin(), m_byLeft.end(), nearFrom - m_widest,
                               [](const Span& s, float x) { return s.left < x; });
    // The search start allows for the widest tile, so narrower ones may still end short of the
    // band and need the right edge test.
    for (; it != m_byLeft.end() && it->left <= nearTo; ++it)
        if (m_planned[it->index].box().getMaxX() >= nearFrom) make(it->index);
}

void TileRow::realizeAll() {
    for (size_t i = 0; i < m_planned.size(); ++i) make(i);
}
