#pragma once
// What the launcher tells the engine about the product it runs. The engine knows no
// product: the window title, the data folder and the resource folder come from here.
namespace desktop {

inline constexpr const char* kWindowTitle = "Mirelock3";
// The settings store's folder inside the user's data directory (see defaultDataDir).
inline constexpr const char* kDataFolderName = "mirelock3";
// The source tree's resource folder: the default of a program that runs from the build
// tree (kBuildTree), the game and the tests alike. Never the default of an installed one.
inline constexpr const char* kResourceDir = MIRELOCK_RESOURCE_DIR;
inline constexpr const char* kBuildTree = MIRELOCK_BUILD_TREE;
// Where an installed game's resources are: relative to the installation prefix (the
// folder above the binary's), or an absolute path.
inline constexpr const char* kInstalledResources = MIRELOCK_INSTALLED_RESOURCES;

} // namespace desktop
