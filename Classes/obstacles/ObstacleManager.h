#pragma once
// Owns the obstacles and pickups of the level and, in the endless mode, every level's
// obstacle records so a level can be appended again as the next stage at an x offset.
//
// Every frame, after the runner's update (with no runner body it does nothing):
//   1. a pending chained stage first creates the records the runner is approaching;
//   2. for each obstacle in creation order: the magnet pulls stars; rollers (within 500
//      ahead), birds (400) and the hanging hinge and blade (500) are driven; a crate
//      hangs still until the runner is within 300 and falls from then on; an obstacle
//      that asked to be removed, or is 100 or more behind the runner, is destroyed;
//      the others are hidden beyond 500 · mXOffsetFactor ahead and shown nearer (which
//      gives them their body on the first showing); in the city the end flag stops the
//      camera once the runner is within 200, in the jungle end flags go within 500.
//   An obstacle that has never had a body and lies beyond the farthest of these reaches
//   is left asleep (StreamingSet) until the runner comes within reach: every rule would
//   only hide it again, so a frame looks only at the obstacles near him.
//
// Chaining a stage (StageChain): setStageWidth(offset) appends the saved records of the level being
// chained to the pending list (again for a level chained before; records still pending
// are created with the newest offset). While a stage is pending, each update first
// creates every pending record whose stored x — without the offset — is at most 490
// ahead of the runner, shifted by the offset.
//
// Ownership: the array holds the only reference to each obstacle; removing one from it
// destroys it (body and sprite). That happens only in the update, in RemoveAllObstcales
// and in the destructor — never during the world step.
//
// Units: grid units. Callers depend on the names as spelled here (RemoveAllObstcales,
// CreateifJungleTheme, SaveObstacleArray, HideObstacles).
#include <limits>
#include <vector>

#include "obstacles/Obstacle.h"
#include "obstacles/StrObstacle.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "terrain/StageChain.h"
#include "terrain/StreamingSet.h"

class LevelContext;

class ObstacleManager : public eng::Ref {
public:
    explicit ObstacleManager(LevelContext* layer) : m_gameLayer(layer) {}
    static eng::RefPtr<ObstacleManager> create(LevelContext* layer) { return eng::makeRef<ObstacleManager>(layer); }
    ~ObstacleManager() override;

    // a: the obstacle's position; c: the far end of the moving blade's path (type 31).
    // The flag is not used. An obstacle read from the level file belongs to the stage the
    // game layer is on (offset 0).
    void createObstacleWithType(eng::Point a, eng::Point c, int type, bool unused);
    void SaveObstacleArray(int level, eng::Point a, eng::Point c, int type);
    void setStageWidth(float offset);
    void CreateifJungleTheme();
    void updateObstacleManager(float dt);
    // Hides every obstacle (the pause screen); the next update shows the near ones again.
    void HideObstacles();
    // Empties the obstacles and the pending records. The saved records stay, as the
    // platform and rope managers keep theirs: they are read once per game scene, before
    // its first level load, and a restart must not strip the later stages of obstacles.
    void RemoveAllObstcales();

    const std::vector<eng::RefPtr<Obstacle>>& getObstacleArray() const { return m_obstacles; }
    const std::vector<StrObstacle>& getSavedRecords() const { return m_saved; }
    const std::vector<StrObstacle>& getPendingRecords() const { return m_chain.pending(); }
    // The live obstacles as records, in creation order; a chained one carries its stage's
    // level, one read from the level file the level of the game layer's stage (0 in the city).
    std::vector<StrObstacle> getPlacedRecords() const;
    float getStageOffset() const { return m_chain.offset(); }
    // Set by setStageWidth, never cleared.
    bool isStagePending() const { return m_chain.started(); }

private:
    // Creates the obstacle and gives it its stage.
    void place(eng::Point a, eng::Point c, int type, int stageLevel, float stageOffset);

    LevelContext* m_gameLayer = nullptr; // not owned
    std::vector<eng::RefPtr<Obstacle>> m_obstacles; // creation order; the only owner
    std::vector<StrObstacle> m_saved;
    // The stored x is compared without the offset, so most records of a new stage are
    // created in the first update after it was chained.
    StageChain<StrObstacle> m_chain{[](const StrObstacle& r) { return r.position.x; }};
    StreamingSet<Obstacle> m_nearby; // the obstacles, by what a frame must look at
};
