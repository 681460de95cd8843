#pragma once
// Owns the ropes of the level and, in the endless mode, every level's rope records so a
// level can be appended again as the next stage at an x offset.
//
// Streaming, every frame, by the runner's x (grid units): a rope whose end pillar is
// 1000 · xOff or more behind him is destroyed; one whose start pillar is 650 or more ahead
// is hidden, the others are shown (the first showing starts its chain); every rope kept
// then grows its chain by one segment and moves its slices onto the segments. A rope
// never shown yet that far ahead is left asleep (StreamingSet): until the runner comes
// within reach there is nothing to grow or move.
//
// Chaining a stage (StageChain): SetStageWidth(offset) copies the saved records of the level being
// chained into the pending list; each update creates every pending record whose saved
// start x (before the offset) is at most 490 ahead of the runner, shifted by the offset.
//
// Ownership: the list holds the only reference to each Rope. Updates and removals run
// between world steps.
//
// Units: grid units. Callers depend on the names as spelled here (CreateRopePillar,
// SaveAllRopes, SetStageWidth, CreateIfJungleTheme, RemoveAllRopePillars).
#include <vector>

#include "terrain/Rope.h"
#include "terrain/StageChain.h"
#include "terrain/StreamingSet.h"
#include "terrain/StrRope.h"
#include "base/Ref.h"
#include "base/Types.h"

class LevelContext;

class RopeManager : public eng::Ref {
public:
    explicit RopeManager(LevelContext* layer) : m_gameLayer(layer) {}
    static eng::RefPtr<RopeManager> create(LevelContext* layer) { return eng::makeRef<RopeManager>(layer); }

    // The flag is not used.
    void CreateRopePillar(eng::Point start, eng::Point end, bool unused);
    void SaveAllRopes(eng::Point start, eng::Point end, int level);
    void SetStageWidth(float offset);
    void CreateIfJungleTheme();
    // dt is not used.
    void updateRopeManager(float dt);
    // Empties the pending records and the ropes (destroying each); saved records stay.
    void RemoveAllRopePillars();

    const std::vector<eng::RefPtr<Rope>>& getRopes() const { return m_ropes; }
    const std::vector<StrRope>& getSavedRecords() const { return m_saved; }
    const std::vector<StrRope>& getPendingRecords() const { return m_chain.pending(); }
    // The live ropes as records, in creation order: pillar points as the rope has them,
    // level the chained stage's (0 for a rope read from the level file).
    std::vector<StrRope> getPlacedRecords() const;
    float getStageOffset() const { return m_chain.offset(); }
    bool isChainingOn() const { return m_chain.started(); }

private:
    LevelContext* m_gameLayer = nullptr; // not owned
    std::vector<eng::RefPtr<Rope>> m_ropes; // creation order
    std::vector<StrRope> m_saved;
    StageChain<StrRope> m_chain{[](const StrRope& r) { return r.start.x; }};
    StreamingSet<Rope> m_nearby; // the ropes, by what a frame must look at
};
