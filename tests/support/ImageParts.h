#pragma once
// Pixels of the game's images and drawn frames, for tests that look at what a player sees.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace test {

// An image's pixels as RGBA, rows from the top; empty when it cannot be read.
struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

inline Pixels loadPixels(const std::string& path) {
    Pixels p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w, p.h = s->h;
    p.rgba.resize(size_t(p.w) * size_t(p.h) * 4);
    for (int y = 0; y < p.h; ++y)
        std::copy_n(static_cast<const unsigned char*>(s->pixels) + y * s->pitch, size_t(p.w) * 4, &p.rgba[size_t(y) * size_t(p.w) * 4]);
    SDL_FreeSurface(s);
    return p;
}

// The part of an image file of the game's resources that is drawn (alpha above
// `minAlpha`), as fractions of its size: x0, y0, x1, y1 with y from the bottom.
struct Fractions {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};
inline Fractions drawnFractions(const std::string& image, int minAlpha = 16) {
    const Pixels p = loadPixels(std::string(MIRELOCK_SOURCE_DIR) + "/Resources/" + image);
    int minX = p.w, minY = p.h, maxX = -1, maxY = -1;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y)[3] > minAlpha) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return {};
    return {float(minX) / p.w, 1 - float(maxY + 1) / p.h, float(maxX + 1) / p.w, 1 - float(minY) / p.h};
}

// WCAG's relative luminance of an sRGB colour (0 black to 1 white).
inline double relativeLuminance(const unsigned char* rgb) {
    auto lin = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(rgb[0]) + 0.7152 * lin(rgb[1]) + 0.0722 * lin(rgb[2]);
}

// The contrast ratio (1 to 21) between the light and the dark pixels of a drawn frame
// inside a box of design points (x from the left, y from the bottom of a frame the size
// of the design surface): the 95th and the 5th percentile of their luminance, so that a
// text's own pixels and its ground are compared, not a few stray ones.
inline double contrastIn(const Pixels& frame, float x0, float y0, float x1, float y1) {
    std::vector<double> l;
    for (int y = std::max(0, int(frame.h - y1)); y < std::min(frame.h, int(frame.h - y0)); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(frame.w, int(x1)); ++x) l.push_back(relativeLuminance(frame.at(x, y)));
    if (l.empty()) return 0;
    std::sort(l.begin(), l.end());
    const double dark = l[l.size() / 20], light = l[l.size() - 1 - l.size() / 20];
    return (light + 0.05) / (dark + 0.05);
}

// The contrast a light text (white or nearly: luminance 0.85 and up) keeps against the
// ground right beside it, inside a box of design points: for each of its pixels, against
// the darkest of the ground pixels (luminance under 0.6) 5 points away in the four
// directions (one of them lies past the letter's soft edge, while a light patch under the
// letter fills all four); the 5th percentile of those, so that a letter drawn over a light
// patch shows even when the rest of the text is on a dark ground. 1 when the box holds no
// such text or no ground beside it.
inline double lightTextContrast(const Pixels& frame, float x0, float y0, float x1, float y1) {
    constexpr int kAway = 5;
    std::vector<double> ratios;
    const int top = std::max(kAway, int(frame.h - y1)), bottom = std::min(frame.h - kAway, int(frame.h - y0));
    const int left = std::max(kAway, int(x0)), right = std::min(frame.w - kAway, int(x1));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double text = relativeLuminance(frame.at(x, y));
            if (text < 0.85) continue;
            double ground = 2;
            for (auto [dx, dy] : {std::pair{kAway, 0}, std::pair{-kAway, 0}, std::pair{0, kAway}, std::pair{0, -kAway}}) {
                const double g = relativeLuminance(frame.at(x + dx, y + dy));
                if (g < 0.6) ground = std::min(ground, g);
            }
            if (ground <= 1) ratios.push_back((text + 0.05) / (ground + 0.05));
        }
    if (ratios.empty()) return 1;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 20];
}

} // namespace test
