#pragma once
// Fonts by name. A label asks for a font file by the name the game uses ("arial.ttf");
// the name is looked up as a resource, then in "fonts/aliases.txt" (requested name → the
// stand-in shipped with the game), and otherwise falls back to the bundled
// "fonts/DejaVuSans.ttf" with one log line naming the missing font.
// Metrics come from the font file itself (no window needed).
#include <map>
#include <string>

#include "base/Types.h"

namespace eng {

class FontCache {
public:
    static FontCache& getInstance();
    // Closes every font it opened (they live until the process ends).
    ~FontCache();

    // Full path of the font to use for `name`; "" only when even the fallback is missing.
    std::string resolve(const std::string& name);
    // Size of one line of `text` in `path` at `pointSize`, in points.
    Size measure(const std::string& path, float pointSize, const std::string& text);
    // Line height of the font at `pointSize`.
    float lineHeight(const std::string& path, float pointSize);
    // Forget resolved names (search roots changed).
    void clear();

    static constexpr const char* kFallbackFont = "fonts/DejaVuSans.ttf";
    static constexpr const char* kAliasFile = "fonts/aliases.txt";

private:
    void loadAliases();
    void* openFont(const std::string& path, int size);

    std::map<std::string, std::string> m_resolved;
    std::map<std::string, std::string> m_aliases;
    bool m_aliasesLoaded = false;
    std::map<std::pair<std::string, int>, void*> m_open;
};

} // namespace eng
