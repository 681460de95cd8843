#pragma once
// The harness snapshot: frame, running scene, settings, audio and platform requests, log
// lines, every node in draw order and the running scene's game state.
#include <nlohmann/json.hpp>

namespace eng { class SettingsStore; }

namespace desktop {

nlohmann::json makeSnapshot(long frame, const eng::SettingsStore* store);

} // namespace desktop
