#pragma once
// Command-line options of the mirelock3 launcher.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

struct Options {
    bool headless = false;
    long frames = -1; // quit after this many frames; -1 = run until closed
    std::string dataDir; // "" = $XDG_DATA_HOME/mirelock3 or ~/.local/share/mirelock3
    std::vector<std::string> resources; // searched before the default folder, first wins
    std::optional<unsigned> seed;
    std::string inputFile, recordFile, dumpFile;
    long dumpEvery = 0;
    std::string screenshotFile;
    std::string windowScreenshotFile;
    long screenshotEvery = 0;
    std::string screenshotDir;
    std::vector<std::pair<std::string, std::string>> settings; // --set KEY=VALUE
    int level = 0; // --level N, 1 to 24
    std::optional<int> clockStart; // --clock HH:MM:SS, seconds since midnight
    bool jungle = false;
    int windowWidth = 1024, windowHeight = 768;
    bool fullscreen = false, mute = false, software = false, debugDraw = false;
    bool windowGiven = false, fullscreenGiven = false; // --window / --fullscreen given: not the remembered ones
    bool vsync = true;    // --no-vsync turns it off
    bool verbose = false; // --verbose: the log to stderr, no log file
    int previewLevel = 0;    // --preview N FILE: draw city level N into FILE instead of playing
    std::string previewFile;
    // --level-file FILE.xml (or --preview FILE.xml OUT.png): the level file at this path
    // is played (or drawn) in city level 1's slot, on a store of its own in memory, so
    // the player's progress is neither read nor touched.
    std::string levelFile;
};

// Where the headless time of day starts without --clock: 12:00:00.
inline constexpr int kVirtualClockStart = 12 * 3600;

enum class ParseResult { Run, Help, Version, Error };

// Parses argv into `out`; on Error `error` says what was wrong.
ParseResult parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string usageText();

} // namespace desktop
