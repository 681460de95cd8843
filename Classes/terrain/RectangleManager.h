#pragma once
// Owns the platforms of the level and, in the endless mode, every level's platform
// records so a level can be appended again as the next stage at an x offset.
//
// Streaming, every frame, by the runner's x (grid units): a platform whose upper right
// corner is 100 · mXOffsetFactor or more behind him is destroyed; one whose upper left
// corner is more than 500 · mXOffsetFactor ahead is hidden (tiles invisible, body off);
// the others are shown. A platform that far ahead is left asleep (StreamingSet) until the
// runner comes within reach, so a frame looks only at the platforms near him.
//
// Chaining a stage (StageChain): setStageWidth(offset) copies the saved records of the
// level being chained (LevelContext::getInfiniteLevel) into the pending list; each update
// then creates every pending record whose saved x (p1.x, before the offset) is at most
// 490 · mXOffsetFactor ahead of the runner, shifted right by the offset.
//
// Ownership: the list holds the only reference to each Rectangle. Updates and removals
// run between world steps.
//
// Units: grid units. Callers depend on the names as spelled here (SavetoActualArray,
// CreateifThemeisJungle, HideRectangles, RemoveAllRectangularObjects).
#include <vector>

#include "terrain/Rectangle.h"
#include "terrain/StageChain.h"
#include "terrain/StreamingSet.h"
#include "terrain/StrRectangle.h"
#include "base/Ref.h"
#include "base/Types.h"

class LevelContext;

class RectangleManager : public eng::Ref {
public:
    explicit RectangleManager(LevelContext* layer) : m_gameLayer(layer) {}
    static eng::RefPtr<RectangleManager> create(LevelContext* layer) { return eng::makeRef<RectangleManager>(layer); }

    // start: lower left, start1: upper left, end: lower right, end1: upper right. The
    // flag is not used.
    void createRectangleBody(eng::Point start, eng::Point start1, eng::Point end, eng::Point end1, bool unused);
    void SavetoActualArray(int level, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4);
    void setStageWidth(float offset);
    void CreateifThemeisJungle();
    // dt is not used.
    void updateRectangleManager(float dt);
    // Hides every platform (the pause screen).
    void HideRectangles();
    // Empties the platforms (destroying each) and the pending records; saved records stay.
    void RemoveAllRectangularObjects();

    const std::vector<eng::RefPtr<Rectangle>>& getRectangles() const { return m_platforms; }
    const std::vector<StrRectangle>& getSavedRecords() const { return m_saved; }
    const std::vector<StrRectangle>& getPendingRecords() const { return m_chain.pending(); }
    // The live platforms as records, in creation order: corners as the platform has them,
    // level the chained stage's (0 for a platform read from the level file).
    std::vector<StrRectangle> getPlacedRecords() const;
    float getStageOffset() const { return m_chain.offset(); }
    bool isChainingOn() const { return m_chain.started(); }
    int getStageLevel() const { return m_chain.level(); }

private:
    LevelContext* m_gameLayer = nullptr; // not owned
    std::vector<eng::RefPtr<Rectangle>> m_platforms; // creation order
    std::vector<StrRectangle> m_saved;
    StageChain<StrRectangle> m_chain{[](const StrRectangle& r) { return r.p1.x; }};
    StreamingSet<Rectangle> m_nearby; // the platforms, by what a frame must look at
};
