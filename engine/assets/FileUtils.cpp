#include "assets/FileUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <filesystem>
#include <utility>

#include "base/Log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string joinRoot(const std::string& root, const std::string& name) {
    if (root.empty()) return name;
    if (root.back() == '/') return root + name;
    return root + "/" + name;
}

// Names reach us from content (level files, sheets), so a refused one is logged with
// its bytes made visible rather than silently dropped.
std::string printable(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

namespace {
// Roots are kept absolute so every full path handed out is absolute too (a relative
// "--resources" folder would otherwise give paths that look like resource names).
std::string absoluteRoot(const std::string& root) {
    if (root.empty() || root[0] == '/') return root;
    std::error_code ec;
    auto abs = std::filesystem::absolute(root, ec);
    return ec ? root : abs.lexically_normal().string();
}
} // namespace

void FileUtils::setSearchRoots(std::vector<std::string> roots) {
    for (auto& r : roots) r = absoluteRoot(r);
    m_roots = std::move(roots);
    purgeCachedEntries();
}

void FileUtils::addSearchRoot(const std::string& root, bool front) {
    if (front) {
        m_roots.insert(m_roots.begin(), absoluteRoot(root));
    } else {
        m_roots.push_back(absoluteRoot(root));
    }
    purgeCachedEntries();
}

void FileUtils::purgeCachedEntries() {
    m_found.clear();
    ++m_generation;
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos) return false;
    // Lexical rule only: no component may be "..". Symlinks inside a root are the
    // content author's business.
    std::string_view rest(name);
    while (true) {
        size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        if (component == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (auto known = m_found.find(name); known != m_found.end()) return known->second;
    if (!isSafeRelativeName(name)) {
        Log::writef("files: refused resource name \"%s\" (must be relative and stay inside the resource roots)",
                    printable(name).c_str());
        return {};
    }
    for (const auto& root : m_roots) {
        std::string candidate = joinRoot(root, name);
        if (isRegularFile(candidate)) return m_found.emplace(name, std::move(candidate)).first->second;
    }
    return {};
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    std::string path;
    // Callers often resolve first and then read; accept a path that is already inside
    // one of the roots (by the same lexical rule) as well as a plain resource name.
    for (const auto& root : m_roots) {
        std::string prefix = joinRoot(root, "");
        if (!root.empty() && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            isSafeRelativeName(name.substr(prefix.size())) && isRegularFile(name)) {
            path = name;
            break;
        }
    }
    if (path.empty()) path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::writef("files: %s could not be opened", path.c_str());
        return std::nullopt;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::writef("files: %s could not be read", path.c_str());
        return std::nullopt;
    }
    return content;
}

bool FileUtils::wasReportedMissing(const std::string& name) const {
    return std::find(m_reportedMissing.begin(), m_reportedMissing.end(), name) != m_reportedMissing.end();
}

} // namespace eng
