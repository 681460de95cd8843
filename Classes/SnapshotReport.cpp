#include "SnapshotReport.h"

#include "scene/Layer.h"

bool describeGameState(eng::Scene* scene, nlohmann::json& out) {
    (void)scene;
    (void)out;
    // No scene reports game state until the game scene exists.
    return false;
}
