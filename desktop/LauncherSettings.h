#pragma once
// The launcher's own settings, kept in the game's settings store under keys that start
// with "launcher.": the game's code never reads them, and dumps list them apart from the
// game's settings. Integers all.
namespace desktop {

inline constexpr const char* kLauncherKeyPrefix = "launcher.";

// The window out of full screen, in screen points, and whether it was full screen.
inline constexpr const char* kWindowWidthKey = "launcher.window.width";
inline constexpr const char* kWindowHeightKey = "launcher.window.height";
inline constexpr const char* kWindowXKey = "launcher.window.x";
inline constexpr const char* kWindowYKey = "launcher.window.y";
inline constexpr const char* kFullscreenKey = "launcher.window.fullscreen"; // 0 or 1

// The player's volumes in percent, 0 to 100 (absent: 100).
inline constexpr const char* kMusicVolumeKey = "launcher.volume.music";
inline constexpr const char* kEffectsVolumeKey = "launcher.volume.effects";

} // namespace desktop
