#pragma once
// Owns the platforms of the level and, in the endless mode, every level's platform
// records so a level can be appended again as the next stage at an x offset.
//
// Chaining a stage: setStageWidth(offset) copies the saved records of the level being
// chained (GameLayer::getInfiniteLevel) into the pending list; each update then creates
// every pending record whose saved x (before the offset) is at most 490 · mXOffsetFactor
// ahead of the runner, shifted right by the offset.
//
// Platforms themselves (bodies and tiles) are built by the Rectangle class, which is not
// written yet. Until then the manager keeps each placement as a record — what level
// assembly and chaining asked for, with the points as the platform would get them — and
// drops it once the runner is 100 · mXOffsetFactor past its upper right corner, as it
// will drop the platform.
//
// Units: grid units. Callers depend on the names as spelled here (SavetoActualArray,
// CreateifThemeisJungle, RemoveAllRectangularObjects).
#include <vector>

#include "StrRectangle.h"
#include "base/Ref.h"
#include "base/Types.h"

class GameLayer;

class RectangleManager : public eng::Ref {
public:
    explicit RectangleManager(GameLayer* layer) : m_gameLayer(layer) {}
    static eng::RefPtr<RectangleManager> create(GameLayer* layer) { return eng::makeRef<RectangleManager>(layer); }

    // start: lower left, start1: upper left, end: lower right, end1: upper right. The
    // flag is not used.
    void createRectangleBody(eng::Point start, eng::Point start1, eng::Point end, eng::Point end1, bool unused);
    void SavetoActualArray(int level, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4);
    void setStageWidth(float offset);
    void CreateifThemeisJungle();
    void updateRectangleManager(float dt);
    // Empties the platforms and the pending records; saved records stay.
    void RemoveAllRectangularObjects();

    const std::vector<StrRectangle>& getSavedRecords() const { return m_saved; }
    const std::vector<StrRectangle>& getPendingRecords() const { return m_pending; }
    // Placements in creation order; a chained one carries its stage's level, one read
    // from the level file 0.
    const std::vector<StrRectangle>& getPlacedRecords() const { return m_placed; }
    float getStageOffset() const { return m_stageOffset; }
    bool isChainingOn() const { return m_chainingOn; }
    int getStageLevel() const { return m_stageLevel; }

private:
    GameLayer* m_gameLayer = nullptr; // not owned
    std::vector<StrRectangle> m_placed; // stands in for the platform list (see above)
    float m_stageOffset = 0.0f;
    bool m_chainingOn = false;
    int m_stageLevel = 0;
    std::vector<StrRectangle> m_saved;
    std::vector<StrRectangle> m_pending;
};
