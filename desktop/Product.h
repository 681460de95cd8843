#pragma once
// What the launcher tells the engine about the product it runs. The engine knows no
// product: the window title, the data folder and the resource folder come from here.
namespace desktop {

inline constexpr const char* kWindowTitle = "Mirelock3";
// The window's icon, a resource (the desktop's icon theme has the same picture, made by
// tools/gen_icons.py). X11 gives the window the class of the binary's name, "mirelock3",
// which the desktop entry's StartupWMClass names.
inline constexpr const char* kWindowIcon = "mirelock3_icon.png";
// The settings store's folder inside the user's data directory (see defaultDataDir).
inline constexpr const char* kDataFolderName = "mirelock3";
// The log file's name inside the user's state folder (LogFile::defaultDir).
inline constexpr const char* kLogFileName = "mirelock3.log";
// SDL's gamepad mapping database, looked for in the resource and data folders.
inline constexpr const char* kGamepadMappingFile = "gamecontrollerdb.txt";
// The source tree's resource folder: the default of a program that runs from the build
// tree (kBuildTree), the game and the tests alike. Never the default of an installed one.
inline constexpr const char* kResourceDir = MIRELOCK_RESOURCE_DIR;
inline constexpr const char* kBuildTree = MIRELOCK_BUILD_TREE;
// Where an installed game's resources are: relative to the binary's folder (CMake works
// it out from the install settings), or an absolute path.
inline constexpr const char* kInstalledResources = MIRELOCK_INSTALLED_RESOURCES;

} // namespace desktop
