/*
 * Measures text with SDL_ttf, opening a font for each path and size on first use and keeping it in
 * m_fonts. When font() yields null, measure() returns the null backend's estimate. m_ready decides
 * both whether fonts are opened and whether the destructor shuts SDL_ttf down.
 */
#include "assets/sdl/SdlFontBackend.h"

#include "base/Log.h"
#include "platform/sdl/SdlBackends.h"

namespace eng {

std::unique_ptr<FontBackend> createSdlFontBackend() { return std::make_unique<SdlFontBackend>(); }

SdlFontBackend::SdlFontBackend() {
    m_ready = TTF_Init() == 0;
    if (!m_ready) Log::write(std::string("font: SDL_ttf cannot start (") + TTF_GetError() + "); text sizes are estimated");
}

SdlFontBackend::~SdlFontBackend() {
    m_fonts.clear(); // before SDL_ttf may shut FreeType down
    if (m_ready) TTF_Quit();
}

TTF_Font* SdlFontBackend::font(const std::string& path, int pointSize) {
    auto key = std::make_pair(path, pointSize);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second.get();
    sdl::FontPtr f(m_ready && !path.empty() ? TTF_OpenFont(path.c_str(), pointSize) : nullptr);
    // Without SDL_ttf the constructor has already logged the reason, so no line per font is added.
    if (!f && m_ready)
        Log::write("font: " + (path.empty() ? std::string("(none)") : path) + " at " + std::to_string(pointSize) +
                   ": cannot be opened (" + TTF_GetError() + "); text sizes are estimated");
    return (m_fonts[key] = std::move(f)).get();
}

Size SdlFontBackend::measure(const std::string& path, int pointSize, const std::string& text) {
    TTF_Font* f = font(path, pointSize);
    if (!f) return NullFontBackend::estimate(pointSize, text);
    int w = 0, h = 0;
    // Empty or unmeasurable text still gets the line height, with width 0.
    if (text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return Size(0, float(TTF_FontHeight(f)));
    return Size(float(w), float(h));
}

} // namespace eng
