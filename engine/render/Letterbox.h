#pragma once
// Where the design surface goes in a window of another shape: the largest rectangle of
// the design's aspect that fits, centred, in whole pixels; the rest are black bars (at
// the sides of a wide window, above and below a tall one). Input is mapped back through
// the same rectangle, so a touch lands where the picture shows it.
#include <algorithm>
#include <cmath>

#include "base/Types.h"

namespace eng {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0; // pixels from the output's top-left corner
    bool operator==(const Viewport&) const = default;
};

inline Viewport letterbox(int outWidth, int outHeight, Size design) {
    if (outWidth <= 0 || outHeight <= 0 || design.width <= 0 || design.height <= 0) return {};
    const double scale = std::min(outWidth / double(design.width), outHeight / double(design.height));
    Viewport v;
    v.w = std::clamp(int(std::lround(design.width * scale)), 1, outWidth);
    v.h = std::clamp(int(std::lround(design.height * scale)), 1, outHeight);
    v.x = (outWidth - v.w) / 2;
    v.y = (outHeight - v.h) / 2;
    return v;
}

// A point of the output (top-left origin, the output's units) on the design surface
// (bottom-left origin); points on the bars map outside it.
inline Vec2 outputToDesign(Vec2 p, const Viewport& v, Size design) {
    if (v.w <= 0 || v.h <= 0) return Vec2(p.x, design.height - p.y);
    return Vec2((p.x - float(v.x)) * design.width / float(v.w),
                design.height - (p.y - float(v.y)) * design.height / float(v.h));
}

} // namespace eng
