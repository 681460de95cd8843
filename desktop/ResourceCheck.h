#pragma once
// The install check at start: the resource folders against "manifest.txt", the list of
// every file the game names (written by tools/gen_manifest.py, shipped in the resource
// folder), so that an incomplete install is found before the first screen and not in
// the middle of a level.
//
// Each manifest line is "<kind>\t<name>\t<need>": kind font, frame, image, level, sheet
// or sound; need "required" for a file without which a level cannot be played as
// designed (a level file, the sheet and its texture, an image or frame that carries a
// body or places one), "optional" otherwise. Names are looked up as the game looks them
// up (the search roots in order; fonts through "fonts/aliases.txt"; frames inside the
// sheets the manifest lists), and each found file must open and give its first byte.
#include <string>
#include <vector>

namespace desktop {

struct ResourceProblem {
    std::string name;  // as the manifest names it ("LevelData3.xml", "Hurdle.plist")
    std::string what;  // "missing", "unreadable: Is a directory", "not in Hurdle.plist", ...
    bool required = false;
};

struct ResourceCheck {
    bool manifestFound = false;
    std::vector<ResourceProblem> problems; // in manifest order
    bool refuse() const;                   // no manifest, or a required file has a problem
};

// Checks the engine's current search roots (FileUtils) against the first manifest.txt
// found in them.
ResourceCheck checkResources();

// Checks, reports and decides for the launcher: each problem one line (a required file
// on stderr as the reason the game does not start, an optional one in the log, and the
// game goes on without it); no manifest in any of `roots` is one line naming them.
// 0 to start, else the exit status (1).
int checkInstall(const std::vector<std::string>& roots);

} // namespace desktop
