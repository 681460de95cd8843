#pragma once
// Resource lookup. Names are relative ("run_10-ipad.png", "2run/2run18.png") and are
// searched in the resource roots in order (first hit wins). A name that is absolute or
// contains a ".." component is refused: it resolves to nothing.
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    void setSearchRoots(std::vector<std::string> roots);
    void addSearchRoot(const std::string& root, bool front = false);
    const std::vector<std::string>& searchRoots() const { return m_roots; }

    // Full path of an existing resource, or "" when not found or refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::optional<std::string> getStringFromFile(const std::string& name) const;
    static bool isSafeRelativeName(const std::string& name);

    // The user's data directory (the settings store lives here): whatever the launcher
    // chose, "" until it has.
    void setWritablePath(const std::string& dir) { m_writablePath = dir; }
    const std::string& getWritablePath() const { return m_writablePath; }

private:
    std::vector<std::string> m_roots;
    std::string m_writablePath;
};

} // namespace eng
