#include "assets/Font.h"

#include <SDL_ttf.h>

#include <cmath>
#include <sstream>

#include "assets/FileUtils.h"
#include "base/Log.h"

namespace eng {

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::~FontCache() {
    // Runs at process exit. Nothing in the engine calls TTF_Quit, so FreeType is still
    // there to close the fonts with.
    if (!TTF_WasInit()) return;
    for (auto& [key, font] : m_open)
        if (font) TTF_CloseFont(static_cast<TTF_Font*>(font));
    m_open.clear();
}

void FontCache::clear() {
    m_resolved.clear();
    m_aliases.clear();
    m_aliasesLoaded = false;
}

void FontCache::loadAliases() {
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
    if (auto a = m_aliases.find(name); a != m_aliases.end()) path = files.fullPathForFilename(a->second);
    if (path.empty()) path = files.fullPathForFilename(name);
    if (path.empty()) path = files.fullPathForFilename("fonts/" + name);
    if (path.empty()) {
        path = files.fullPathForFilename(kFallbackFont);
        Log::write("font: " + name + ": not found; using " + kFallbackFont);
    }
    m_resolved[name] = path;
    return path;
}

void* FontCache::openFont(const std::string& path, int size) {
    auto key = std::make_pair(path, size);
    if (auto it = m_open.find(key); it != m_open.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::write(std::string("font: TTF_Init failed: ") + TTF_GetError());
        m_open[key] = nullptr;
        return nullptr;
    }
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    if (!f && !path.empty()) Log::write("font: " + path + ": " + TTF_GetError());
    // Fonts stay open until the cache goes at exit (a handful of name/size pairs).
    m_open[key] = f;
    return f;
}

Size FontCache::measure(const std::string& path, float pointSize, const std::string& text) {
    const int size = std::max(1, int(std::lround(pointSize)));
    auto* f = static_cast<TTF_Font*>(openFont(path, size));
    if (!f) return Size(pointSize * 0.6f * float(text.size()), pointSize * 1.2f);
    int w = 0, h = 0;
    if (text.empty()) return Size(0, float(TTF_FontHeight(f)));
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return Size(0, float(TTF_FontHeight(f)));
    return Size(float(w), float(h));
}

float FontCache::lineHeight(const std::string& path, float pointSize) {
    const int size = std::max(1, int(std::lround(pointSize)));
    auto* f = static_cast<TTF_Font*>(openFont(path, size));
    return f ? float(TTF_FontLineSkip(f)) : pointSize * 1.2f;
}

} // namespace eng
