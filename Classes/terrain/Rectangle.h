#pragma once
// One platform: a static body with a top, a left and a bottom edge — no right side, so
// a body that meets it from inside on the right is not stopped — drawn as a row of tiles
// of the ground texture.
//
// Corners (grid units, as level assembly passes them): start lower left, start1 upper
// left, end lower right, end1 upper right. Height start1.y - start.y, width end.x - start.x.
// The body is in metres (grid / 32); tiles are in design points (grid × xOff / yOff)
// inside the game layer's ground batch.
//
// Ownership: the RectangleManager's list holds the only reference. The platform owns its
// body and its tiles (planned at once, sprites only near the view: TileRow); its
// destructor removes the tiles from the batch and destroys the body, so it must go while the world exists and never during the world step.
//
// Callers depend on the method names as spelled here (HideRectangle, UnHideRectangle,
// getRectangularSprArray, getRectBody).
#include <box2d/box2d.h>

#include <vector>

#include "terrain/BodyTags.h"
#include "terrain/TileRow.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

class LevelContext;
class RectangleManager;

class Rectangle : public eng::Layer {
public:
    Rectangle(LevelContext* layer, eng::Point start, eng::Point start1, eng::Point end, eng::Point end1,
              RectangleManager* manager);
    ~Rectangle() override;

    // Tiles invisible, body switched off.
    void HideRectangle();
    // Body switched on, tiles visible. The point is not used.
    void UnHideRectangle(eng::Point unused);
    // Showing makes sprites of the tiles near what a frame can show
    // (LevelContext::getGroundView) and removes those far from it; hiding hides the ones made.
    // Every planned tile a sprite, shown (a picture of the whole level).
    void realizeAllTiles();

    eng::Point getStartPosition() const { return m_start; }
    eng::Point getStart1Position() const { return m_start1; }
    eng::Point getEndPosition() const { return m_end; }
    eng::Point getEnd1Position() const { return m_end1; }
    b2Body* getRectBody() const { return m_body; }
    // The tiles that are sprites now (near the view); getPlannedTiles() has every one.
    const std::vector<eng::RefPtr<eng::Sprite>>& getRectangularSprArray() const { return m_tiles.tiles(); }
    const std::vector<TileRow::Planned>& getPlannedTiles() const { return m_tiles.planned(); }
    int getFullTiles() const { return m_fullTiles; }

    // The level whose chained stage brought this platform (endless mode); 0 for one read
    // from the level file of the attempt.
    int getStageLevel() const { return m_stageLevel; }
    void setStageLevel(int level) { m_stageLevel = level; }

    const char* kindName() const override { return "Rectangle"; }

private:
    void createRectangleBody();

    void setTilesVisible(bool visible);

    LevelContext* m_gameLayer = nullptr; // not owned
    b2World* m_world = nullptr;       // the game layer's
    b2Body* m_body = nullptr;         // owned
    eng::RefPtr<eng::SpriteBatchNode> m_groundBatch;
    TileRow m_tiles; // after m_groundBatch: removes its sprites from the batch first
    eng::Point m_start, m_end, m_start1, m_end1;
    int m_fullTiles = 0;
    int m_stageLevel = 0;
    BodyTag m_bodyTag{this};
};
