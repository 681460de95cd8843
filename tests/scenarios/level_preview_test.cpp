// `mirelock3 --preview N FILE.png` from the command line: one wide picture of the whole
// level, its objects drawn with their images, and the route of the level's stored replay
// drawn over it only when there is one.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Launcher.h"
#include "TempDir.h"

namespace {

// A floor from -100 to 3000 with stars in a row at 600 and the finish at 2800.
const char* kLevel = R"(<?xml version="1.0" encoding="UTF-8"?>
<Level>
  <Asset AssetType="Rectangle" PosX1="-100" PosY1="0" PosX2="3000" PosY2="0" PosX3="3000" PosY3="50" PosX4="-100" PosY4="50"/>
  <Asset AssetType="Obstacle" PosX1="600" PosY1="65" Type="6"/>
  <Asset AssetType="Obstacle" PosX1="640" PosY1="65" Type="6"/>
  <Asset AssetType="Obstacle" PosX1="680" PosY1="65" Type="6"/>
  <Asset AssetType="Obstacle" PosX1="2800" PosY1="67.5" Type="13"/>
</Level>
)";

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Pixels within `tolerance` of the colour in every channel.
    long count(uint8_t r, uint8_t g, uint8_t b, int tolerance) const {
        long n = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            n += std::abs(rgba[i] - r) <= tolerance && std::abs(rgba[i + 1] - g) <= tolerance &&
                 std::abs(rgba[i + 2] - b) <= tolerance;
        return n;
    }
};

Picture preview(const test::TempDir& dir, const std::string& file) {
    const std::string path = dir.file(file);
    const std::vector<std::string> args{"mirelock3", "--preview", "1", path, "--resources", dir.path()};
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    EXPECT_EQ(desktop::runCommandLine(int(argv.size()), argv.data()), 0);
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    EXPECT_TRUE(raw) << IMG_GetError();
    if (!raw) return p;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    p.width = rgba->w;
    p.height = rgba->h;
    for (int y = 0; y < p.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        p.rgba.insert(p.rgba.end(), row, row + p.width * 4);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(raw);
    return p;
}

TEST(LevelPreview, ShowsTheWholeLevelAndTheStoredRouteOverIt) {
    test::TempDir dir;
    dir.write("LevelData1.xml", kLevel);
    const Picture without = preview(dir, "without.png");
    dir.write("replays/level1.txt", "# no presses: he runs to the finish\n");
    const Picture with = preview(dir, "with.png");

    // 3100 grid units of level at 1024/480 points each, half a point a pixel.
    EXPECT_GE(without.width, 3100 * 1024 / 480 / 2);
    EXPECT_GT(without.width, 4 * without.height) << "one wide picture";
    EXPECT_EQ(with.width, without.width);
    EXPECT_EQ(with.height, without.height);

    // The stars' gold, and the route's red only where a route is stored.
    EXPECT_GT(without.count(250, 190, 40, 40), 100);
    const long routeRed = with.count(230, 40, 40, 12);
    EXPECT_GT(routeRed, with.width) << "a line along the level";
    EXPECT_LT(without.count(230, 40, 40, 12), routeRed / 20);
}

} // namespace
