#pragma once
// What the running scene reports in a harness snapshot's "game" section.
#include <nlohmann/json.hpp>

namespace eng { class Scene; }

// Fills `out` for the game's own scenes; false when the scene has nothing to report.
bool describeGameState(eng::Scene* scene, nlohmann::json& out);

// Fills `out` with one entry per body of a game scene's world; false for other scenes.
// Each entry: "tag" (the body's class name, null for none), "type" (static | dynamic |
// kinematic), "x", "y" (grid units), "angle" (radians, counter-clockwise, as Box2D),
// "enabled", "awake", "sensor" (every fixture is one), "vx", "vy" (metres per second, as
// the runner's) and "fixtures": [{"shape": circle | polygon | edge | chain, "sensor",
// "size": [w, h] of the shape's extent in the body's frame, grid units}].
bool describeBodies(eng::Scene* scene, nlohmann::json& out);
