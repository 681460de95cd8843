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
    long screenshotEvery = 0;
    std::string screenshotDir;
    std::vector<std::pair<std::string, std::string>> settings; // --set KEY=VALUE
    int level = 0; // --level N
    bool jungle = false;
    int windowWidth = 1024, windowHeight = 768;
    bool fullscreen = false, mute = false, software = false, debugDraw = false;
};

enum class ParseResult { Run, Help, Version, Error };

// Parses argv into `out`; on Error `error` says what was wrong.
ParseResult parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string usageText();

} // namespace desktop
