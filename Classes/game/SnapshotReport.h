#pragma once
// What the running scene reports in a harness snapshot's "game" section.
#include <nlohmann/json.hpp>

namespace eng { class Scene; }

// Fills `out` for the game's own scenes; false when the scene has nothing to report.
bool describeGameState(eng::Scene* scene, nlohmann::json& out);
