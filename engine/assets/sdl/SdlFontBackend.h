#pragma once
// Text metrics from SDL_ttf: the font files and sizes the SDL renderer rasterises, so a
// label's content size is the size of the text it draws. Needs no window and no video
// subsystem, so headless runs measure exactly as windowed ones.
//
// Ownership: the fonts it opens stay open until the backend goes (a handful of name and
// size pairs per run). It holds one SDL_ttf initialisation of its own (SDL_ttf counts
// them) and gives it back after closing its fonts.
#include <map>
#include <string>
#include <utility>

#include "assets/Font.h"
#include "render/sdl/SdlHandles.h"

namespace eng {

class SdlFontBackend : public FontBackend {
public:
    SdlFontBackend();
    ~SdlFontBackend() override;
    SdlFontBackend(const SdlFontBackend&) = delete;
    SdlFontBackend& operator=(const SdlFontBackend&) = delete;

    // Falls back to NullFontBackend's estimate (one log line per font and size) when
    // SDL_ttf cannot start or the font cannot be opened.
    Size measure(const std::string& path, int pointSize, const std::string& text) override;

private:
    TTF_Font* font(const std::string& path, int pointSize);

    bool m_ready = false; // SDL_ttf initialised by us
    // Null entries remember fonts that could not be opened.
    std::map<std::pair<std::string, int>, sdl::FontPtr> m_fonts;
};

} // namespace eng
