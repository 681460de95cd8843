#pragma once
// One ground segment: a static body whose top edge is the running surface and whose two
// ends drop as walls, drawn as a row of tiles of the ground texture from the segment's
// height down to the same distance below 0, so the ground looks solid below the screen.
//
// Units: start and end in grid units; the body in metres (grid / 32); tiles in design
// points (grid × xOff / yOff) inside the ground batch of the unscaled layer.
//
// Ownership: the LineManager's list holds the only reference. The line owns its body and
// its tiles; its destructor removes the tiles from the batch and destroys the body, so it
// must go while the world exists and never during the world step.
//
// Callers depend on the method names as spelled here (HideLine/ShowLine, getLineBody).
#include <box2d/box2d.h>

#include <vector>

#include "terrain/BodyTags.h"
#include "terrain/TileRow.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

class LevelContext;

class Line : public eng::Layer {
public:
    Line(LevelContext* layer, eng::Point start, eng::Point end);
    ~Line() override;

    eng::Point getStartPos() const { return m_start; }
    eng::Point getEndPos() const { return m_end; }
    void setStartPos(eng::Point p) { m_start = p; }
    void setEndPos(eng::Point p) { m_end = p; }
    b2Body* getLineBody() const { return m_body; }
    // The tiles that are sprites now (near the view); getPlannedTiles() has every one.
    const std::vector<eng::RefPtr<eng::Sprite>>& getLineSprArray() const { return m_tiles.tiles(); }
    const std::vector<TileRow::Planned>& getPlannedTiles() const { return m_tiles.planned(); }
    int getFullTiles() const { return m_fullTiles; }
    LevelContext* getGameLayer() const { return m_gameLayer; }

    // Tiles stay drawn either way; hiding only takes the body out of the simulation. Both
    // make sprites of the tiles near what a frame can show (LevelContext::getGroundView) and
    // remove those far from it (TileRow).
    void HideLine(eng::Point unused);
    void ShowLine();
    // Every planned tile a sprite (a picture of the whole level).
    void realizeAllTiles();

    const char* kindName() const override { return "Line"; }

private:
    void CreateLineBody();

    LevelContext* m_gameLayer = nullptr; // not owned
    b2World* m_world = nullptr;       // the game layer's
    b2Body* m_body = nullptr;         // owned
    eng::RefPtr<eng::SpriteBatchNode> m_groundBatch;
    eng::Point m_start, m_end;
    TileRow m_tiles; // after m_groundBatch: removes its sprites from the batch first
    int m_fullTiles = 0;
    BodyTag m_bodyTag{this};
};
