#pragma once
// Resource lookup. Names are relative ("run_10-ipad.png", "2run/2run18.png") and are
// searched in the resource roots in order (first hit wins). A name that is absolute or
// contains a ".." component is refused: it resolves to nothing.
//
// A name once found is remembered with its full path for as long as the roots stay the
// same, so asking again (an image shown every few frames, a sound played per pickup)
// touches no file system. Resources are not expected to vanish while the game runs;
// purgeCachedEntries() forgets what was found. A name not found is looked for again
// every time. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    void setSearchRoots(std::vector<std::string> roots);
    void addSearchRoot(const std::string& root, bool front = false);
    const std::vector<std::string>& searchRoots() const { return m_roots; }
    // Changes whenever the roots do: what a name resolved to under an earlier value may no
    // longer hold (caches keyed by name compare it).
    uint64_t searchRootsGeneration() const { return m_generation; }
    void purgeCachedEntries();

    // Full path of an existing resource, or "" when not found or refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::optional<std::string> getStringFromFile(const std::string& name) const;
    static bool isSafeRelativeName(const std::string& name);

    // Names already reported as missing to the player (the launcher's start-up check):
    // the engine's own later line about one of them goes to the debug log only, so a
    // missing file is named once.
    void noteReportedMissing(const std::string& name) { m_reportedMissing.push_back(name); }
    bool wasReportedMissing(const std::string& name) const;

    // The user's data directory (the settings store lives here): whatever the launcher
    // chose, "" until it has.
    void setWritablePath(const std::string& dir) { m_writablePath = dir; }
    const std::string& getWritablePath() const { return m_writablePath; }

private:
    std::vector<std::string> m_roots;
    uint64_t m_generation = 0;
    mutable std::unordered_map<std::string, std::string> m_found; // name → full path, these roots
    std::string m_writablePath;
    std::vector<std::string> m_reportedMissing;
};

} // namespace eng
