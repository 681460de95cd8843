#include "terrain/Line.h"

#include "app/AppGlobals.h"
#include "levels/LevelContext.h"
#include "terrain/GroundEdge.h"
#include "levels/GroundTiles.h"
#include "terrain/Physics.h"

namespace {
constexpr float kTileWidth = kGroundTileWidth;
constexpr int kTileZ = 3;
} // namespace

Line::Line(LevelContext* layer, eng::Point start, eng::Point end)
    : m_gameLayer(layer), m_world(layer ? layer->getWorld() : nullptr),
      m_groundBatch(layer ? layer->getSpriteBatchNode() : nullptr), m_start(start), m_end(end) {
    CreateLineBody();
}

void Line::CreateLineBody() {
    const eng::Point s = m_start, e = m_end;
    const float w = e.x - s.x;
    const float h = 2.0f * s.y; // tiles reach from s.y down to -s.y
    const GroundTiles tiles = groundTilesFor(w);
    m_fullTiles = tiles.full;
    const float rest = tiles.rest;

    m_tiles.attach(m_groundBatch.get(), kTileZ);
    const bool texture = m_groundBatch && m_groundBatch->getTexture();
    // Planned now, made a sprite only while near the view (TileRow).
    auto addTile = [&](float width, float x) { m_tiles.plan(eng::Point(x, 0.0f), eng::Size(width, h * yOff)); };
    if (texture) {
        for (int i = 1; i <= m_fullTiles; ++i)
            addTile(kTileWidth * xOff, (s.x + kTileWidth * static_cast<float>(i) - 64.0f) * xOff);
        // One more tile always, centred on what the full tiles leave uncovered (it is 0
        // wide when the segment is a whole number of tiles).
        addTile(rest * kTileWidth * xOff, (s.x + w / 2.0f) * xOff + static_cast<float>(m_fullTiles) * 64.0f * xOff);
    }

    if (!m_world) return;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0.0f, 0.0f);
    def.userData = m_bodyTag.bodyUserData();
    m_body = physics::createBody(*m_world, def);
    if (!m_body) return;

    addGroundEdge(*m_body, m_bodyTag, s, e, 1.0f);                     // running surface
    addGroundEdge(*m_body, m_bodyTag, s, eng::Point(s.x, -s.y), 0.0f); // left wall: the runner slides along it
    addGroundEdge(*m_body, m_bodyTag, eng::Point(e.x, -e.y), e, 0.0f); // right wall
    setClassName(m_body, bodytag::kLine);
}

Line::~Line() {
    m_tiles.clear();
    if (m_body && m_world) physics::destroyBody(*m_world, m_body);
    m_body = nullptr;
}

void Line::HideLine(eng::Point) {
    if (m_gameLayer) m_tiles.setVisibleIn(m_gameLayer->getGroundView(), true);
    if (m_body) m_body->SetEnabled(false);
}

void Line::ShowLine() {
    if (m_gameLayer) m_tiles.setVisibleIn(m_gameLayer->getGroundView(), true);
    if (m_body) m_body->SetEnabled(true);
}

void Line::realizeAllTiles() { m_tiles.realizeAll(); }
