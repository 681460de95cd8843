#include "scenery/ScrollingLayer.h"

#include <algorithm>

#include "base/Log.h"

namespace {
constexpr float kStretchX = 1.6f;
}

eng::RefPtr<ScrollingLayer> ScrollingLayer::create() { return eng::makeRef<ScrollingLayer>(); }

ScrollingLayer::ScrollingLayer() { applyCamera(0); }

ScrollingLayer::~ScrollingLayer() {
    for (auto& tile : m_images) removeChild(tile.get(), true);
    m_images.clear();
}

eng::Point ScrollingLayer::tileCentre(size_t index) const {
    return m_startPos + eng::Vec2(m_tileSize.width / 2 + m_tileSize.width * float(index), 0);
}

void ScrollingLayer::addSprite(const char* fileName, bool stretch) {
    auto tile = eng::Sprite::create(fileName ? fileName : "");
    if (!tile) return; // the sprite already logged the missing image
    if (stretch) tile->setScaleX(kStretchX);
    const eng::Size size(tile->getScaleX() * tile->getContentSize().width, tile->getContentSize().height);
    if (m_tileSize == eng::Size::ZERO) m_tileSize = size;
    if (size != m_tileSize) eng::Log::write("Sprite content size do not Match with rest");
    tile->setPosition(tileCentre(m_images.size()));
    m_images.push_back(tile);
    addChild(tile.get());
}

void ScrollingLayer::UpdateCamera(eng::Point delta) {
    const eng::Point next = m_cameraPos + delta * m_scrollSpeed;
    const float width = m_tileSize.width;
    const float rowWidth = width * float(m_images.size());
    if (m_images.size() >= 2) {
        // The view's left edge has just crossed the second tile's left edge moving right:
        // the first tile goes to the far right end.
        const float e1 = m_images[1]->getPositionX() - width / 2;
        if (next.x >= e1 && m_cameraPos.x < e1) {
            auto first = m_images.front();
            first->setPositionX(first->getPositionX() + rowWidth);
            m_images.erase(m_images.begin());
            m_images.push_back(first);
        }
        // The view's left edge has just crossed the first tile's left edge moving left:
        // the last tile comes round to the front.
        const float e0 = m_images[0]->getPositionX() - width / 2;
        if (next.x < e0 && m_cameraPos.x >= e0) {
            auto last = m_images.back();
            last->setPositionX(last->getPositionX() - rowWidth);
            m_images.pop_back();
            m_images.insert(m_images.begin(), last);
        }
    }
    applyCamera(next.x);
    m_cameraPos = next;
}

void ScrollingLayer::ResetPositions() {
    m_cameraPos = eng::Point(0, 0);
    applyCamera(0);
    for (size_t i = 0; i < m_images.size(); ++i) m_images[i]->setPosition(tileCentre(i));
}
