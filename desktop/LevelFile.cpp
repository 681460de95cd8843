/*
 * Gives a level file of any path a temporary folder of its own, in which a link named
 * LevelData1.xml points at it, and deletes that folder with the object that make hands out.
 */
#include "LevelFile.h"

#include <atomic>
#include <filesystem>

#include <unistd.h>

namespace desktop {

namespace fs = std::filesystem;

std::unique_ptr<LevelFileRoot> LevelFileRoot::make(const std::string& file, std::string& error) {
    std::error_code ec;
    // Made absolute because a relative link target would be looked up from the new folder, not
    // from the working directory.
    const fs::path target = fs::absolute(file, ec);
    if (ec || !fs::is_regular_file(target, ec)) {
        error = file + ": no such level file";
        return nullptr;
    }
    static std::atomic<int> made{0};
    const fs::path folder = fs::temp_directory_path(ec) /
                            ("mirelock3-level-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    // A leftover folder of this name must go first: create_directories returns false for one that
    // already exists.
    fs::remove_all(folder, ec);
    if (!fs::create_directories(folder, ec)) {
        error = folder.string() + ": cannot be made (" + ec.message() + ")";
        return nullptr;
    }
    fs::create_symlink(target, folder / "LevelData1.xml", ec);
    if (ec) {
        error = (folder / "LevelData1.xml").string() + ": cannot be made (" + ec.message() + ")";
        fs::remove_all(folder, ec);
        return nullptr;
    }
    std::unique_ptr<LevelFileRoot> root(new LevelFileRoot);
    root->m_folder = folder.string();
    root->m_owner = long(getpid());
    return root;
}

LevelFileRoot::~LevelFileRoot() {
    if (long(getpid()) != m_owner) return;
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

} // namespace desktop
