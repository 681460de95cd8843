#pragma once
// The harness snapshot: frame, running scene, settings, audio and platform requests (with
// their loop flag), log lines, every node in draw order (box, visibility, opacity, z,
// scale, rotation in degrees clockwise, anchor, flips, colour), the running scene's game
// state and, for a game scene, its physics bodies.
#include <nlohmann/json.hpp>

namespace eng { class SettingsStore; }

namespace desktop {

nlohmann::json makeSnapshot(long frame, const eng::SettingsStore* store);

} // namespace desktop
