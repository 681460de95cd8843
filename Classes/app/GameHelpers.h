#pragma once
// Small helpers the game's screens share: typed reads and writes of the settings store
// that tolerate a missing store (a test may run a screen without one), and grid-to-point
// conversion with the process-wide layout factors.
#include <string>

#include "app/AppGlobals.h"
#include "base/Types.h"
#include "storage/SettingsStore.h"

namespace game {

inline eng::SettingsStore* store() { return eng::UserDefault::getInstance(); }
inline int storedInt(const char* key) { return store() ? store()->getIntegerForKey(key) : 0; }
inline void storeInt(const char* key, int value) {
    if (store()) store()->setIntegerForKey(key, value);
}
inline bool storedBool(const char* key) { return store() && store()->getBoolForKey(key); }
inline float storedFloat(const char* key) { return store() ? store()->getFloatForKey(key) : 0.0f; }

// A position authored on the 480 x 320 grid, in design points.
inline eng::Vec2 grid(float x, float y) { return {x * mXOffsetFactor, y * mYOffsetFactor}; }

} // namespace game
