/*
 * Builds one platform as two things that share its corners: a row of planned ground tiles for the
 * picture and a static body with three edges for the runner to meet. The constructor does all the
 * building; after that, hiding and showing only switch the body and the tiles on or off. The
 * destructor takes both away again. A platform without a world still plans its tiles, and one
 * without a ground texture still gets its edges.
 */
#include "terrain/Rectangle.h"

#include "app/AppGlobals.h"
#include "levels/LevelContext.h"
#include "terrain/GroundEdge.h"
#include "levels/GroundTiles.h"
#include "terrain/Physics.h"

namespace {
constexpr float kTileWidth = kGroundTileWidth;
constexpr float kTileOverlap = 5.0f; // points: neighbouring tiles overlap, no seams
constexpr int kTileZ = 3;
} // namespace

Rectangle::Rectangle(LevelContext* layer, eng::Point start, eng::Point start1, eng::Point end, eng::Point end1,
                     RectangleManager*)
    : m_gameLayer(layer), m_world(layer ? layer->getWorld() : nullptr),
      m_groundBatch(layer ? layer->getSpriteBatchNode() : nullptr), m_start(start), m_end(end), m_start1(start1),
      m_end1(end1) {
    createRectangleBody();
}

void Rectangle::createRectangleBody() {
    // Height and width come from start, start1 and end alone. end1 shapes only the top edge, so
    // the drawn tiles stay level whatever its y is.
    const float h = m_start1.y - m_start.y;
    const float w = m_end.x - m_start.x;
    const float c = m_start.y + h / 2.0f; // centre height

    if (m_world) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(0.0f, 0.0f);
        def.allowSleep = false;
        def.userData = m_bodyTag.bodyUserData();
        m_body = physics::createBody(*m_world, def);
    }

    const GroundTiles tiles = groundTilesFor(w);
    m_fullTiles = tiles.full;
    const float rest = tiles.rest;
    m_tiles.attach(m_groundBatch.get(), kTileZ);
    const bool texture = m_groundBatch && m_groundBatch->getTexture();
    // Planned now, made a sprite only while near the view (TileRow).
    auto addTile = [&](float width, float x) { m_tiles.plan(eng::Point(x, c * yOff), eng::Size(width, h * yOff)); };
    if (texture) {
        // Full tiles are laid rightwards from start1.x, and the closing tile is placed from
        // start.x, so the row joins up only while the two share an x. With w = 300 and two full
        // tiles, the closing one is centred at 150 + 2 * 64 = 278, midway between 256 and 300.
        for (int i = 1; i <= m_fullTiles; ++i)
            addTile(kTileWidth * xOff + kTileOverlap,
                    m_start1.x * xOff + (kTileWidth * static_cast<float>(i) - 64.0f) * xOff);
        // One more tile always, centred on what the full tiles leave uncovered.
        addTile(rest * kTileWidth * xOff + kTileOverlap,
                (m_start.x + w / 2.0f + static_cast<float>(m_fullTiles) * 64.0f) * xOff);
    }

    // Checked only after the tiles are planned, so a refused body costs the platform its
    // collisions but not its picture.
    if (!m_body) return;
    addGroundEdge(*m_body, m_bodyTag, m_start1, m_end1, 1.0f); // top: the runner lands and runs here
    addGroundEdge(*m_body, m_bodyTag, m_start1, m_start, 0.0f); // left side: stops him, without sticking
    addGroundEdge(*m_body, m_bodyTag, m_start, m_end, 0.0f);    // bottom: the ceiling a roll passes under
    setClassName(m_body, bodytag::kRectangle);
}

Rectangle::~Rectangle() {
    m_tiles.clear();
    if (m_body && m_world) physics::destroyBody(*m_world, m_body);
    m_body = nullptr;
}

void Rectangle::HideRectangle() {
    setTilesVisible(false);
    if (m_body) m_body->SetEnabled(false);
}

void Rectangle::UnHideRectangle(eng::Point) {
    if (m_body) m_body->SetEnabled(true);
    setTilesVisible(true);
}

// Hiding covers every tile made so far, while showing depends on the current view and so does
// nothing without a game layer.
void Rectangle::setTilesVisible(bool visible) {
    if (!visible)
        m_tiles.setAllVisible(false);
    else if (m_gameLayer)
        m_tiles.setVisibleIn(m_gameLayer->getGroundView(), true);
}

void Rectangle::realizeAllTiles() {
    m_tiles.setAllVisible(true);
    m_tiles.realizeAll();
}
