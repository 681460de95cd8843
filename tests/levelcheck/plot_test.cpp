// levelcheck's difficulty curve: a picture with a bar per checked level, as tall as its
// slack, the tight ones in red, and nothing drawn for a missing level.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "LevelCheck.h"
#include "TempDir.h"
#include "assets/FileUtils.h"

namespace {

using namespace levelcheck;

CheckResult finishedWithSlack(int level, long earlier, long later, int hazards) {
    CheckResult r;
    r.level = level;
    r.lint.found = true;
    r.lint.facts.hazards = hazards;
    r.search.finished = true;
    r.search.route = {tapAt(100)};
    Margin m;
    m.earlier = earlier;
    m.later = later;
    r.margins = {m};
    return r;
}

// Pixels of exactly this colour.
long count(SDL_Surface* s, uint8_t r, uint8_t g, uint8_t b) {
    long n = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) n += row[x * 4] == r && row[x * 4 + 1] == g && row[x * 4 + 2] == b;
    }
    return n;
}

TEST(Plot, DrawsABarPerLevelAsTallAsItsSlack) {
    eng::FileUtils::getInstance().setSearchRoots({MIRELOCK_SOURCE_DIR "/Resources"});
    std::vector<CheckResult> results{finishedWithSlack(1, 10, 9, 3), finishedWithSlack(2, 2, 2, 6)};
    results.emplace_back();
    results.back().level = 3; // missing
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(drawPlot(results, dir.file("curve.png"), error)) << error;

    SDL_Surface* raw = IMG_Load(dir.file("curve.png").c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(s->w, 1024);
    EXPECT_EQ(s->h, 768);
    const long wide = count(s, 40, 120, 200);  // a window of 20 frames
    const long tight = count(s, 220, 70, 50); // a window of 5: red
    EXPECT_GT(wide, 0);
    EXPECT_GT(tight, 0);
    EXPECT_NEAR(double(wide) / double(tight), 20.0 / 5.0, 0.5) << "bars of the same width, heights as the slack";
    SDL_FreeSurface(s);
    SDL_FreeSurface(raw);
}

} // namespace
