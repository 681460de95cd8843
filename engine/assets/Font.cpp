/*
 * Turns requested font names into full paths and measures text in them. resolve() reads the alias
 * table on first need and keeps its answers; the path it returns is what measure() passes to the
 * current backend. Kept answers do not follow a change of search roots, so clear() must be called
 * after one.
 */
#include "assets/Font.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "assets/FileUtils.h"
#include "base/Log.h"

namespace eng {

// ---------------------------------------------------------------- null metrics

Size NullFontBackend::estimate(int pointSize, const std::string& text) {
    // Characters, not bytes: UTF-8 continuation bytes (10xxxxxx) add no width.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; });
    const float size = float(pointSize);
    // At 20 points, "abc" gives 20 * 0.6 * 3 = 36 wide and 20 * 1.2 = 24 high.
    return Size(std::round(size * 0.6f * float(characters)), std::round(size * 1.2f));
}

// ---------------------------------------------------------------- the cache

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::FontCache() : m_backend(std::make_unique<NullFontBackend>()) {}

std::unique_ptr<FontBackend> FontCache::setBackend(std::unique_ptr<FontBackend> backend) {
    std::unique_ptr<FontBackend> previous = std::move(m_backend);
    m_backend = backend ? std::move(backend) : std::make_unique<NullFontBackend>();
    return previous;
}

void FontCache::clear() {
    m_resolved.clear();
    m_aliases.clear();
    m_aliasesLoaded = false;
}

void FontCache::loadAliases() {
    // Set before the read, so a missing alias file is not looked for again until clear().
    m_aliasesLoaded = true;
    auto text = FileUtils::getInstance().getStringFromFile(kAliasFile);
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string target = line.substr(tab + 1);
        while (!target.empty() && (target.back() == '\r' || target.back() == ' ')) target.pop_back();
        m_aliases[line.substr(0, tab)] = target;
    }
}

std::string FontCache::resolve(const std::string& name) {
    if (auto it = m_resolved.find(name); it != m_resolved.end()) return it->second;
    auto& files = FileUtils::getInstance();
    if (!m_aliasesLoaded) loadAliases();
    std::string path;
    // An alias wins over a resource of the same name; if its target is not found, the plain name
    // is still tried.
    if (auto a = m_aliases.find(name); a != m_aliases.end()) path = files.fullPathForFilename(a->second);
    if (path.empty()) path = files.fullPathForFilename(name);
    if (path.empty()) path = files.fullPathForFilename("fonts/" + name);
    if (path.empty()) {
        path = files.fullPathForFilename(kFallbackFont);
        Log::write("font: " + name + ": not found; using " + kFallbackFont);
    }
    // The fallback is kept too, so a missing font is logged once per name until clear().
    m_resolved[name] = path;
    return path;
}

Size FontCache::measure(const std::string& path, float pointSize, const std::string& text) {
    // 11.5 becomes 12; 0.2 rounds to 0 and is raised to 1, the backend's minimum.
    const int size = std::max(1, int(std::lround(pointSize)));
    return m_backend->measure(path, size, text);
}

} // namespace eng
