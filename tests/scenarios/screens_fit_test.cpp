// The game's screens as a player sees them: run through the launcher to each popup, the
// drawn part of each image (its pixels that are not transparent, placed where the
// snapshot says the image is) and each label's box must not run into the parts beside
// them, and nothing the player presses is off the screen.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "Launcher.h"
#include "TempDir.h"

namespace {

using nlohmann::json;

struct Box {
    float x0, y0, x1, y1; // design points
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

// The part of an image file that is drawn: its pixels with alpha above `minAlpha`, as
// fractions of its size (with a high `minAlpha`, its opaque part: the symbols on a
// translucent plate).
Box drawnPart(const std::string& image, int minAlpha = 16) {
    static std::map<std::pair<std::string, int>, Box> cache;
    if (auto it = cache.find({image, minAlpha}); it != cache.end()) return it->second;
    SDL_Surface* raw = IMG_Load((std::string(MIRELOCK_SOURCE_DIR) + "/Resources/" + image).c_str());
    EXPECT_TRUE(raw) << image << ": " << IMG_GetError();
    if (!raw) return {0, 0, 1, 1};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int minX = s->w, minY = s->h, maxX = -1, maxY = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] > minAlpha) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // Rows count from the top in the file; design points from the bottom.
    const Box part{float(minX) / s->w, 1 - float(maxY + 1) / s->h, float(maxX + 1) / s->w, 1 - float(minY) / s->h};
    SDL_FreeSurface(s);
    return cache[{image, minAlpha}] = part;
}

// Where a snapshot node draws: its image's drawn part, or a label's whole box.
Box drawnBox(const json& n, int minAlpha = 16) {
    const float x = n["x"], y = n["y"], w = n["w"], h = n["h"];
    Box part{0, 0, 1, 1};
    if (n["image"].is_string()) part = drawnPart(n["image"], minAlpha);
    const float left = x - w / 2, bottom = y - h / 2;
    return {left + part.x0 * w, bottom + part.y0 * h, left + part.x1 * w, bottom + part.y1 * h};
}

// The shown sprite of `image` (or label of `text`) in a snapshot.
std::optional<Box> find(const json& snap, const std::string& image, const std::string& text = "", int minAlpha = 16) {
    for (const auto& n : snap["nodes"]) {
        if (n["visible"] != true) continue;
        const bool match = text.empty() ? n["kind"] == "Sprite" && n["image"] == image
                                        : n["kind"] == "Label" && n["text"] == text && n["path"].get<std::string>().find(image) != std::string::npos;
        if (match) return drawnBox(n, minAlpha);
    }
    return std::nullopt;
}

json lastSnapshot(const test::TempDir& dir, desktop::Options o, const std::string& script) {
    o.headless = true;
    o.seed = 11;
    o.dataDir = dir.file("data");
    o.inputFile = dir.write("in.txt", script);
    o.dumpFile = dir.file("out.json");
    EXPECT_EQ(desktop::runGame(o), 0);
    std::ifstream in(dir.file("out.json"));
    return json::parse(in);
}

constexpr const char* kPause = "120 down 1 64 624\n121 up 1 64 624\n"; // the HUD's pause button

struct Apart {
    const char* a;
    const char* aText; // "" for an image
    const char* b;
    const char* bText;
};

void expectApart(const json& snap, const std::vector<Apart>& pairs) {
    for (const Apart& p : pairs) {
        const auto a = find(snap, p.a, p.aText), b = find(snap, p.b, p.bText);
        const std::string what = std::string(p.a) + " " + p.aText + " / " + p.b + " " + p.bText;
        ASSERT_TRUE(a && b) << what << ": not both shown";
        EXPECT_FALSE(a->overlaps(*b)) << what << ": " << *a << " and " << *b;
    }
}

TEST(ScreensFit, ThePauseScreensPartsStandApartAndClearOfTheHud) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 170;
    o.level = 1;
    const json snap = lastSnapshot(dir, o, kPause);
    ASSERT_EQ(snap["game"]["paused"], true);
    expectApart(snap, {
                          {"topframe.png", "", "newStar_Lifelevel.png", ""}, // the HUD's lives and stars stay up
                          {"paused_tips.png", "", "levelselect_normal.png", ""},
                          {"paused_tips.png", "", "replay_normal.png", ""},
                          {"paused_tips.png", "", "play_normal.png", ""},
                          {"add_normal.png", "", "MenuItemLabel/Label", "3"}, // the autorun count
                          {"star.png", "", "MenuItemImage/Label", "100"},   // the price
                      });
}

// The autorun's message stands over the popups (it is drawn above them): paused in the
// middle of an autorun, it runs over neither the panel nor its frame bars.
TEST(ScreensFit, TheAutorunMessageStaysClearOfThePauseScreensFrame) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 240;
    o.level = 1;
    const json snap = lastSnapshot(dir, o, "90 key down A\n91 key up A\n200 key down P\n201 key up P\n");
    ASSERT_EQ(snap["game"]["paused"], true);
    const char* message = "He Will Run Himself";
    expectApart(snap, {
                          {"MenuItemLabel/Label", message, "layout1.png", ""},
                          {"MenuItemLabel/Label", message, "bottomframe.png", ""},
                          {"MenuItemLabel/Label", message, "topframe.png", ""},
                          {"messagePlate.png", "", "bottomframe.png", ""},
                          {"messagePlate.png", "", "layout1.png", ""},
                      });
    // Its plate holds the words.
    const auto plate = find(snap, "messagePlate.png"), words = find(snap, "MenuItemLabel/Label", message);
    ASSERT_TRUE(plate && words);
    EXPECT_TRUE(words->x0 >= plate->x0 && words->x1 <= plate->x1 && words->y0 >= plate->y0 && words->y1 <= plate->y1)
        << *words << " on " << *plate;
}

// The bottom bar of the level-failed popups lies under their lowest buttons.
TEST(ScreensFit, TheFailedPopupsButtonsStandClearOfTheBottomBar) {
    for (bool jungle : {false, true}) {
        SCOPED_TRACE(jungle ? "jungle" : "city");
        test::TempDir dir;
        desktop::Options o;
        o.frames = 800; // with no jumps he trips at the first hazard, past the instructions (7.5 s)
        if (jungle)
            o.jungle = true;
        else
            o.level = 1;
        const json snap = lastSnapshot(dir, o, "");
        ASSERT_EQ(snap["game"]["levelFailed"], true);
        expectApart(snap, {
                              {"bottomframe.png", "", "1home_normal.png", ""},
                              {"bottomframe.png", "", "1buy_normal.png", ""},
                              {"bottomframe.png", "", jungle ? "147_Fromstart_normal.1.png" : "replay_normal.png", ""},
                          });
    }
}

TEST(ScreensFit, TheJungleFailedPopupShowsTheBestScoreClearOfItsButtons) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 400;
    o.jungle = true; // with no jumps he trips at the first gap
    const json snap = lastSnapshot(dir, o, "");
    ASSERT_EQ(snap["game"]["paused"], true);
    // The best score's label comes before the score's in the popup's menu (both may read "0").
    const std::string best = std::to_string(int(snap["settings"].value("HighScore", 0.0f)));
    expectApart(snap, {
                          {"MenuItemLabel/Label", best.c_str(), "1home_normal.png", ""},
                          {"MenuItemLabel/Label", best.c_str(), "1buy_normal.png", ""},
                      });
}

TEST(ScreensFit, TheHudsLevelNumberStandsClearOfItsCaptionForEveryLevel) {
    for (int level : {1, 9, 10, 18, 24}) {
        SCOPED_TRACE("level " + std::to_string(level));
        test::TempDir dir;
        desktop::Options o;
        o.frames = 30;
        o.level = level;
        const json snap = lastSnapshot(dir, o, "");
        const std::string number = std::to_string(level);
        expectApart(snap, {{"MenuItemLabel/Label", "Level:", "MenuItemLabel/Label", number.c_str()},
                           {"MenuItemLabel/Label", number.c_str(), "newStar_Lifelevel.png", ""},
                           {"levelPlate.png", "", "1pause_normal1.png", ""}});
        // Caption and number stand on the dark plate that keeps them readable.
        const auto plate = find(snap, "levelPlate.png");
        ASSERT_TRUE(plate);
        for (const char* text : {"Level:", number.c_str()}) {
            const auto box = find(snap, "MenuItemLabel/Label", text);
            ASSERT_TRUE(box) << text;
            EXPECT_TRUE(box->x0 >= plate->x0 && box->x1 <= plate->x1 && box->y0 >= plate->y0 && box->y1 <= plate->y1)
                << text << " " << *box << " on the plate " << *plate;
        }
    }
}

// The jungle's score digits come from a strip of 22-point cells: each glyph, rim and all,
// stays inside its own cell, so no edge of a neighbour shows beside a digit.
TEST(ScreensFit, TheScoreDigitsCellsHoldOnlyTheirOwnGlyph) {
    SDL_Surface* raw = IMG_Load(MIRELOCK_SOURCE_DIR "/Resources/num_strip_ml.png");
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(s);
    constexpr int kCell = 22; // as the HUD's character map reads it
    EXPECT_EQ(s->w % kCell, 0);
    auto alpha = [s](int x, int y) { return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
    for (int cell = 0; cell < s->w / kCell; ++cell) {
        int inside = 0;
        for (int y = 0; y < s->h; ++y) {
            for (int x : {cell * kCell, cell * kCell + kCell - 1})
                EXPECT_LE(alpha(x, y), 16) << "cell " << cell << " drawn at its edge, x " << x << ", y " << y;
            for (int x = cell * kCell; x < (cell + 1) * kCell; ++x) inside += alpha(x, y) > 128;
        }
        EXPECT_GT(inside, 20) << "cell " << cell << " holds a glyph";
        if (HasFailure()) break;
    }
    SDL_FreeSurface(s);
}

TEST(ScreensFit, TheHudsCountsStayOnTheScreenHoweverLarge) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 30;
    o.level = 1;
    o.settings = {{"isFirstLaunch", "true"}, {"Star", "1234567"}, {"NewStarCount", "1234567"}, {"Life", "98765"}};
    const json snap = lastSnapshot(dir, o, "");
    for (const char* count : {"1234567", "98765"}) {
        const auto box = find(snap, "Label", count);
        ASSERT_TRUE(box) << count << " not shown";
        EXPECT_LE(box->x1, 1024.0f) << count << " runs off the screen: " << *box;
        // The icon's plate runs on under the counts; its heart and star are opaque.
        const auto symbols = find(snap, "newStar_Lifelevel.png", "", 250);
        const auto plate = find(snap, "newStar_Lifelevel.png");
        ASSERT_TRUE(symbols && plate);
        EXPECT_FALSE(box->overlaps(*symbols)) << count << " runs into the heart or the star";
        EXPECT_LE(box->x1, plate->x1 + 1) << count << " runs past the plate under it";
    }
}

TEST(ScreensFit, TheLivesPromptsWordsAndPictureSitSideBySide) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 1180;
    o.level = 1;
    o.settings = {{"Life", "-1"}}; // the level's heart makes it 0 before the fall
    // The walk-through level as level 1: the gap, the block, the roll, the rope; then the
    // spikes end the attempt and the failed popup's continue asks for a life.
    o.resources = {MIRELOCK_TEST_DIR "/scenarios/levels"};
    const json snap = lastSnapshot(dir, o,
                                   "247 down 1 200 200\n248 up 1 200 200\n305 down 1 200 200\n306 up 1 200 200\n"
                                   "423 down 2 800 200\n530 up 2 800 200\n582 down 1 200 200\n583 up 1 200 200\n"
                                   "1150 down 1 580 422\n1151 up 1 580 422\n");
    ASSERT_EQ(snap["settings"]["Life"], 0);
    expectApart(snap, {{"Content.png", "", "Lives.png", ""}});
    const auto words = find(snap, "Content.png"), hearts = find(snap, "Lives.png");
    ASSERT_TRUE(words && hearts);
    // "Oops!" above, "You need more" below it: the hearts follow the second line.
    const float heartsMiddle = (hearts->y0 + hearts->y1) / 2, wordsMiddle = (words->y0 + words->y1) / 2;
    EXPECT_LT(words->x1, hearts->x0) << "the hearts follow the words";
    EXPECT_GT(heartsMiddle, words->y0);
    EXPECT_LT(heartsMiddle, wordsMiddle) << "level with the lower line, not with \"Oops!\"";
    // The prompt stands over the failed popup: its frame holds its own words and hides the
    // whole of the popup's heading behind it, none of which peeks out above.
    const auto frame = find(snap, "PurchaseBg.png"), heading = find(snap, "levelfailed.png");
    ASSERT_TRUE(frame && heading);
    for (const auto& [what, part] : {std::pair{"its words", *words}, std::pair{"the failed heading", *heading}})
        EXPECT_TRUE(part.x0 >= frame->x0 && part.x1 <= frame->x1 && part.y0 >= frame->y0 && part.y1 <= frame->y1)
            << what << " " << part << " inside the frame " << *frame;
}

} // namespace
