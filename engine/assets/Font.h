#pragma once
// Fonts by name, and the metrics of text in them.
//
// A label asks for a font file by the name the game uses ("arial.ttf"); the name is looked
// up as a resource, then in "fonts/aliases.txt" (requested name → the stand-in shipped
// with the game), and otherwise falls back to the bundled "fonts/DejaVuSans.ttf" with one
// log line naming the missing font.
//
// Text is measured by a FontBackend. The launcher installs the font rasteriser's own
// metrics (assets/sdl/) for windowed and headless runs alike, so layout and hit tests do
// not depend on whether a window is open. Until it does, and in a build without a
// rasteriser, the null backend estimates sizes from the point size alone.
#include <map>
#include <memory>
#include <string>

#include "base/Types.h"

namespace eng {

class FontBackend {
public:
    virtual ~FontBackend() = default;
    // Size in points of one line of UTF-8 `text` set in the font file at `path` (a full
    // path, possibly "" when no font was found) at `pointSize` whole points (>= 1). Empty
    // text has width 0 and the font's height. Never fails: a font that cannot be opened
    // is measured as the null backend would, after one log line.
    virtual Size measure(const std::string& path, int pointSize, const std::string& text) = 0;
};

// Metrics without a rasteriser: every character advances 0.6 of the point size and a line
// is 1.2 of it high, whatever the font. Deterministic and close enough to a plain sans
// for layout to stay on screen, in whole points like a rasteriser's.
class NullFontBackend : public FontBackend {
public:
    Size measure(const std::string&, int pointSize, const std::string& text) override {
        return estimate(pointSize, text);
    }
    // The estimate itself, for backends that fall back to it.
    static Size estimate(int pointSize, const std::string& text);
};

class FontCache {
public:
    static FontCache& getInstance();

    // Takes the backend that measures from now on and hands back the one it replaces;
    // null puts a fresh NullFontBackend in.
    std::unique_ptr<FontBackend> setBackend(std::unique_ptr<FontBackend> backend);
    FontBackend& backend() const { return *m_backend; }

    // Full path of the font to use for `name`; "" only when even the fallback is missing.
    std::string resolve(const std::string& name);
    // Size of one line of `text` in `path` at `pointSize` (rounded to whole points), in points.
    Size measure(const std::string& path, float pointSize, const std::string& text);
    // Forget resolved names (search roots changed).
    void clear();

    static constexpr const char* kFallbackFont = "fonts/DejaVuSans.ttf";
    static constexpr const char* kAliasFile = "fonts/aliases.txt";

private:
    FontCache();
    void loadAliases();

    std::unique_ptr<FontBackend> m_backend;
    std::map<std::string, std::string> m_resolved;
    std::map<std::string, std::string> m_aliases;
    bool m_aliasesLoaded = false;
};

} // namespace eng
