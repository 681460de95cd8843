#pragma once
// Ground lines and platforms are drawn as rows of tiles 128 grid units wide: some full
// tiles, then one more for the rest. The level reader refuses pieces wider than
// kMaxGroundTiles full tiles; a piece made wider by other means gets that many tiles and
// no rest, so no width (however large) asks for more sprites than a level can hold, and
// the count never leaves the int range.
#include <cmath>

inline constexpr float kGroundTileWidth = 128.0f; // grid units
inline constexpr int kMaxGroundTiles = 512;

struct GroundTiles {
    int full = 0;     // full tiles
    float rest = 0.0f; // the last tile's width, in tiles (0 to 1; negative for a reversed piece)
};

inline GroundTiles groundTilesFor(float width) {
    const float n = width / kGroundTileWidth;
    if (!std::isfinite(n)) return {};
    if (n >= float(kMaxGroundTiles)) return {kMaxGroundTiles, 0.0f};
    if (n <= -float(kMaxGroundTiles)) return {0, 0.0f};
    const int full = static_cast<int>(n);
    return {full, n - static_cast<float>(full)};
}
