#pragma once
// The window as the player left it, remembered between runs: its size and place out of
// full screen and whether it was full screen (LauncherSettings.h has the keys). What the
// command line asks for (--window, --fullscreen) wins over what is remembered.
#include "platform/Platform.h"
#include "storage/SettingsStore.h"

namespace desktop {

// Puts the remembered window into `config`: the size unless `sizeGiven`, full screen
// unless `fullscreenGiven`, the place always. Values out of reason (a damaged store)
// are left out with one log line.
void recallWindow(const eng::SettingsStore& store, eng::PlatformConfig& config, bool sizeGiven, bool fullscreenGiven);

// Writes the window's geometry (only the values that changed).
void rememberWindow(eng::SettingsStore& store, const eng::WindowGeometry& window);

} // namespace desktop
