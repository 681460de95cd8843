#pragma once
// Owns the ropes of the level and, in the endless mode, every level's rope records so a
// level can be appended again as the next stage at an x offset.
//
// Chaining a stage: SetStageWidth(offset) copies the saved records of the level being
// chained into the pending list; each update creates every pending record whose saved
// start x (before the offset) is at most 490 ahead of the runner, shifted by the offset.
//
// Ropes themselves (pillars, anchors, the jointed chain) are built by the Rope class,
// which is not written yet. Until then the manager keeps each placement as a record and
// drops it once the runner is 1000 · xOff past its end pillar, as it will drop the rope.
//
// Units: grid units. Callers depend on the names as spelled here (CreateRopePillar,
// SaveAllRopes, SetStageWidth, CreateIfJungleTheme, RemoveAllRopePillars).
#include <vector>

#include "StrRope.h"
#include "base/Ref.h"
#include "base/Types.h"

class GameLayer;

class RopeManager : public eng::Ref {
public:
    explicit RopeManager(GameLayer* layer) : m_gameLayer(layer) {}
    static eng::RefPtr<RopeManager> create(GameLayer* layer) { return eng::makeRef<RopeManager>(layer); }

    // The flag is not used.
    void CreateRopePillar(eng::Point start, eng::Point end, bool unused);
    void SaveAllRopes(eng::Point start, eng::Point end, int level);
    void SetStageWidth(float offset);
    void CreateIfJungleTheme();
    void updateRopeManager(float dt);
    // Empties the pending records and the ropes; saved records stay.
    void RemoveAllRopePillars();

    const std::vector<StrRope>& getSavedRecords() const { return m_saved; }
    const std::vector<StrRope>& getPendingRecords() const { return m_pending; }
    // Placements in creation order; a chained one carries its stage's level, one read
    // from the level file 0.
    const std::vector<StrRope>& getPlacedRecords() const { return m_placed; }
    float getStageOffset() const { return m_stageOffset; }
    bool isChainingOn() const { return m_chainingOn; }

private:
    GameLayer* m_gameLayer = nullptr; // not owned
    std::vector<StrRope> m_placed;    // stands in for the rope list (see above)
    std::vector<StrRope> m_saved;
    std::vector<StrRope> m_pending;
    bool m_chainingOn = false;
    float m_stageOffset = 0.0f;
    int m_stageLevel = 0;
};
