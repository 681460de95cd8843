#pragma once
// A level file from any path, played or drawn in city level 1's slot: a folder of its own
// holding "LevelData1.xml" (a link to the file), searched before every resource folder,
// for as long as the object lives. The game finds the file by the name it always uses,
// so it plays exactly as level 1 would with this file in place.
#include <memory>
#include <string>

namespace desktop {

class LevelFileRoot {
public:
    // The folder, or null with `error` saying why (the file missing or not a file, no
    // temporary folder).
    static std::unique_ptr<LevelFileRoot> make(const std::string& file, std::string& error);
    ~LevelFileRoot();
    LevelFileRoot(const LevelFileRoot&) = delete;
    LevelFileRoot& operator=(const LevelFileRoot&) = delete;

    const std::string& folder() const { return m_folder; }

private:
    LevelFileRoot() = default;
    std::string m_folder;
    long m_owner = 0; // the process that made it removes it (copies of the process do not)
};

} // namespace desktop
