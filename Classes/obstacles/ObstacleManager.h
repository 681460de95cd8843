#pragma once
// Owns the obstacles and pickups of the level and, in the endless mode, every level's
// obstacle records so a level can be appended again as the next stage at an x offset.
//
// Chaining a stage: setStageWidth(offset) appends the saved records of the level being
// chained to the pending list (again for a level chained before; records still pending
// are created with the newest offset). While a stage is pending, each update first
// creates every pending record whose stored x — without the offset — is at most 490
// ahead of the runner, shifted by the offset.
//
// Obstacles themselves (bodies, sprites, behaviour) are built by the Obstacle class,
// which is not written yet. Until then the manager keeps each placement as a record and
// drops it once it is 100 or more behind the runner, as it will drop the obstacle. With
// no runner body (between attempts) the update does nothing.
//
// Units: grid units. Callers depend on the names as spelled here (RemoveAllObstcales,
// CreateifJungleTheme, SaveObstacleArray).
#include <vector>

#include "obstacles/StrObstacle.h"
#include "base/Ref.h"
#include "base/Types.h"

class GameLayer;

class ObstacleManager : public eng::Ref {
public:
    explicit ObstacleManager(GameLayer* layer) : m_gameLayer(layer) {}
    static eng::RefPtr<ObstacleManager> create(GameLayer* layer) { return eng::makeRef<ObstacleManager>(layer); }
    ~ObstacleManager() override = default;

    // a: the obstacle's position; c: the far end of the moving blade's path (type 31).
    // The flag is not used.
    void createObstacleWithType(eng::Point a, eng::Point c, int type, bool unused);
    void SaveObstacleArray(int level, eng::Point a, eng::Point c, int type);
    void setStageWidth(float offset);
    void CreateifJungleTheme();
    void updateObstacleManager(float dt);
    // Empties the obstacles and the pending records. The saved records stay, as the
    // platform and rope managers keep theirs: they are read once per game scene, before
    // its first level load, and a restart must not strip the later stages of obstacles.
    void RemoveAllObstcales();

    const std::vector<StrObstacle>& getSavedRecords() const { return m_saved; }
    const std::vector<StrObstacle>& getPendingRecords() const { return m_pending; }
    // Placements in creation order; a chained one carries its stage's level, one read
    // from the level file 0.
    const std::vector<StrObstacle>& getPlacedRecords() const { return m_placed; }
    float getStageOffset() const { return m_stageOffset; }
    bool isStagePending() const { return m_stagePending; }

private:
    GameLayer* m_gameLayer = nullptr; // not owned
    std::vector<StrObstacle> m_placed; // stands in for the obstacle array (see above)
    int m_endlessLevel = 0;
    float m_stageOffset = 0.0f;
    bool m_stagePending = false; // set by setStageWidth, never cleared
    std::vector<StrObstacle> m_saved;
    std::vector<StrObstacle> m_pending;
};
