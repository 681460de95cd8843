/*
 * Carries the window's geometry between the settings store and the platform configuration, in both
 * directions. recallWindow checks stored numbers before they reach the configuration, and
 * rememberWindow writes back under the same keys. Size and place are each handled as a pair, while
 * the full-screen flag stands alone.
 */
#include "WindowMemory.h"

#include <string>

#include "LauncherSettings.h"
#include "base/Log.h"

namespace desktop {
namespace {

// The sizes --window accepts, up to what any display has.
constexpr int kMinWidth = 64, kMinHeight = 48, kMaxSide = 16384;
// A place beyond this is no desktop's.
constexpr int kMaxOffset = 65536;

// Both ends are exclusive: 65535 passes, 65536 doesn't. Negative places are valid, as a display
// may lie left of or above the main one.
bool placeInReason(int x, int y) { return x > -kMaxOffset && x < kMaxOffset && y > -kMaxOffset && y < kMaxOffset; }

// The hasKey test matters: without it, a missing key whose default reading equals `value` would
// never be written.
void setIfChanged(eng::SettingsStore& store, const char* key, int32_t value) {
    if (!store.hasKey(key) || store.getIntegerForKey(key) != value) store.setIntegerForKey(key, value);
}

} // namespace

void recallWindow(const eng::SettingsStore& store, eng::PlatformConfig& config, bool sizeGiven, bool fullscreenGiven) {
    if (!sizeGiven && store.hasKey(kWindowWidthKey) && store.hasKey(kWindowHeightKey)) {
        const int w = store.getIntegerForKey(kWindowWidthKey), h = store.getIntegerForKey(kWindowHeightKey);
        // One bad side rejects both: 63x600 leaves the configured width and height as they were.
        if (w >= kMinWidth && h >= kMinHeight && w <= kMaxSide && h <= kMaxSide) {
            config.windowWidth = w;
            config.windowHeight = h;
        } else {
            eng::Log::write("window: the remembered size " + std::to_string(w) + "x" + std::to_string(h) +
                            " is out of reason; using " + std::to_string(config.windowWidth) + "x" +
                            std::to_string(config.windowHeight));
        }
    }
    // Doesn't depend on `sizeGiven`, so a window sized by the command line still opens at its
    // remembered place.
    if (store.hasKey(kWindowXKey) && store.hasKey(kWindowYKey)) {
        const int x = store.getIntegerForKey(kWindowXKey), y = store.getIntegerForKey(kWindowYKey);
        if (placeInReason(x, y)) {
            config.windowPlaced = true;
            config.windowX = x;
            config.windowY = y;
        }
    }
    if (!fullscreenGiven && store.hasKey(kFullscreenKey)) config.fullscreen = store.getIntegerForKey(kFullscreenKey) != 0;
}

void rememberWindow(eng::SettingsStore& store, const eng::WindowGeometry& window) {
    // Without a usable size, the stored size and place are kept and only the full-screen flag
    // below is updated.
    if (window.width > 0 && window.height > 0) {
        setIfChanged(store, kWindowWidthKey, window.width);
        setIfChanged(store, kWindowHeightKey, window.height);
        if (placeInReason(window.x, window.y)) {
            setIfChanged(store, kWindowXKey, window.x);
            setIfChanged(store, kWindowYKey, window.y);
        } else {
            // Never placed (started full screen, centred): centred next time too.
            for (const char* key : {kWindowXKey, kWindowYKey})
                if (store.hasKey(key)) store.deleteKey(key);
        }
    }
    setIfChanged(store, kFullscreenKey, window.fullscreen ? 1 : 0);
}

} // namespace desktop
