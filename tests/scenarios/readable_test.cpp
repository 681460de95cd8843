// What a player must be able to read, measured on the frames the game draws: WCAG's
// contrast ratio between a text's own pixels and the ground round them (4.5:1 is what
// body text needs). The level-1 hint plates as the city and the jungle tint them, the
// HUD's lives and star counts over a sky gone white (the white plane passing behind
// them, at its worst), and the HUD's "Level:" caption over the city's sky as it scrolls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

#include "Cli.h"
#include "ImageParts.h"
#include "Launcher.h"
#include "TempDir.h"

namespace {

using nlohmann::json;

constexpr double kReadable = 4.5;

// A headless run of `frames` frames: its last snapshot and its last frame.
struct Shot {
    json snap;
    test::Pixels frame;
};

Shot runTo(const test::TempDir& dir, desktop::Options o, const std::string& script = "") {
    o.headless = true;
    o.seed = 11;
    o.dataDir = dir.file("data");
    o.dumpFile = dir.file("out.json");
    o.screenshotFile = dir.file("out.png");
    if (!script.empty()) o.inputFile = dir.write("in.txt", script);
    EXPECT_EQ(desktop::runGame(o), 0);
    std::ifstream in(dir.file("out.json"));
    return {json::parse(in), test::loadPixels(dir.file("out.png"))};
}

// The shown node drawing `image` (a sprite) or the label showing `text`.
std::optional<json> shown(const json& snap, const std::string& image, const std::string& text = "") {
    for (const auto& n : snap["nodes"]) {
        if (n["visible"] != true) continue;
        if (text.empty() ? n["kind"] == "Sprite" && n["image"] == image
                         : n["kind"] == "Label" && n["text"] == text && n["path"] == image)
            return n;
    }
    return std::nullopt;
}

struct Box {
    float x0, y0, x1, y1;
};

Box boxOf(const json& n) {
    const float x = n["x"], y = n["y"], w = n["w"], h = n["h"];
    return {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

double contrast(const test::Pixels& frame, const Box& b) { return test::contrastIn(frame, b.x0, b.y0, b.x1, b.y1); }
double lightTextContrast(const test::Pixels& frame, const Box& b) {
    return test::lightTextContrast(frame, b.x0, b.y0, b.x1, b.y1);
}

TEST(Readable, TheHintPlatesWordsInBothThemes) {
    for (bool jungle : {false, true}) {
        SCOPED_TRACE(jungle ? "jungle" : "city");
        test::TempDir dir;
        desktop::Options o;
        o.frames = 30;
        if (jungle)
            o.jungle = true;
        else
            o.level = 1;
        const Shot s = runTo(dir, o);
        ASSERT_FALSE(s.frame.rgba.empty());
        for (const char* image : {"makeshimrunauto.png", jungle ? "max10perSession.png" : "max2perlvl.png"}) {
            const auto node = shown(s.snap, image);
            ASSERT_TRUE(node) << image;
            // The plate inside its rim: its words and the plate round them.
            const Box all = boxOf(*node);
            const test::Fractions part = test::drawnFractions(image);
            const float w = all.x1 - all.x0, h = all.y1 - all.y0;
            const Box plate{all.x0 + w * part.x0, all.y0 + h * part.y0, all.x0 + w * part.x1, all.y0 + h * part.y1};
            const float mx = (plate.x1 - plate.x0) * 0.12f, my = (plate.y1 - plate.y0) * 0.2f;
            const Box words{plate.x0 + mx, plate.y0 + my, plate.x1 - mx, plate.y1 - my};
            EXPECT_GE(contrast(s.frame, words), kReadable) << image;
        }
    }
}

// White band images of the given names in the folder searched first ("sky/").
void whiteImages(const test::TempDir& dir, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 1184, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(s);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        ASSERT_EQ(IMG_SavePNG(s, dir.file(std::string("sky/") + name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
}

// White images in place of the sky bands of both themes.
void whiteSky(const test::TempDir& dir) {
    whiteImages(dir, {"newCity1ax.png", "newCity1bx.png", "forest1ax.png", "forest1bx.png"});
}

TEST(Readable, TheLivesAndStarCountsOverAWhiteSky) {
    test::TempDir dir;
    dir.write("sky/.keep", "");
    whiteSky(dir);
    desktop::Options o;
    o.frames = 60;
    o.level = 1;
    o.resources = {dir.file("sky")};
    o.settings = {{"Life", "7"}, {"NewStarCount", "48"}};
    const Shot s = runTo(dir, o);
    ASSERT_FALSE(s.frame.rgba.empty());
    for (const char* count : {"7", "48"}) {
        const auto label = shown(s.snap, "GameScene/HudLayer/Label", count);
        ASSERT_TRUE(label) << count;
        EXPECT_GE(lightTextContrast(s.frame, boxOf(*label)), kReadable) << count;
    }
}

// The caption row at the top left over a sky gone white: the city's "Level:" and its red
// number (red on the purple sky read at under 2:1), the jungle's "Score:".
TEST(Readable, TheCaptionRowOverAWhiteSkyInBothThemes) {
    for (bool jungle : {false, true}) {
        SCOPED_TRACE(jungle ? "jungle" : "city");
        test::TempDir dir;
        dir.write("sky/.keep", "");
        whiteSky(dir);
        desktop::Options o;
        o.frames = 60;
        if (jungle)
            o.jungle = true;
        else
            o.level = 24; // the widest number
        o.resources = {dir.file("sky")};
        const Shot s = runTo(dir, o);
        ASSERT_FALSE(s.frame.rgba.empty());
        if (jungle) {
            const auto caption = shown(s.snap, "GameScene/HudLayer/Label", "Score:");
            ASSERT_TRUE(caption);
            EXPECT_GE(lightTextContrast(s.frame, boxOf(*caption)), kReadable);
            continue;
        }
        const auto caption = shown(s.snap, "GameScene/HudLayer/Menu/MenuItemLabel/Label", "Level:");
        const auto number = shown(s.snap, "GameScene/HudLayer/Menu/MenuItemLabel/Label", "24");
        ASSERT_TRUE(caption && number);
        EXPECT_GE(lightTextContrast(s.frame, boxOf(*caption)), kReadable);
        // Red is no light text: its own pixels against the ground round them in its box.
        EXPECT_GE(contrast(s.frame, boxOf(*number)), kReadable);
    }
}

// The autorun's message, white, over a town gone white behind it (sky and houses): on
// level 3 it stands over the gap after the first floor, where the houses show.
TEST(Readable, TheAutorunMessageOverAWhiteTown) {
    test::TempDir dir;
    dir.write("sky/.keep", "");
    whiteSky(dir);
    whiteImages(dir, {"2-D.png", "2-E.png"});
    desktop::Options o;
    o.frames = 150;
    o.level = 3;
    o.resources = {dir.file("sky")};
    const Shot s = runTo(dir, o, "100 key down A\n101 key up A\n");
    ASSERT_FALSE(s.frame.rgba.empty());
    const auto message = shown(s.snap, "GameScene/HudLayer/MenuItemLabel/Label", "He Will Run Himself");
    ASSERT_TRUE(message) << "the autorun runs";
    // Six strips across the words, each on its own (a letter over the white houses has no
    // dark ground round it at all): the letters in each against what is behind them.
    const Box box = boxOf(*message);
    const float w = (box.x1 - box.x0) / 6;
    for (int k = 0; k < 6; ++k) {
        const Box strip{box.x0 + w * float(k), box.y0, box.x0 + w * float(k + 1), box.y1};
        EXPECT_GE(contrast(s.frame, strip), kReadable) << "strip " << k << " from the left";
    }
}

// An autorun plays level 1 for 12 s while the sky band scrolls more than a screen behind
// the caption; every half second a frame.
TEST(Readable, TheLevelCaptionOverTheScrollingCitySky) {
    test::TempDir dir;
    dir.write("frames/.keep", "");
    desktop::Options o;
    o.frames = 720;
    o.level = 1;
    o.screenshotEvery = 30;
    o.screenshotDir = dir.file("frames");
    const Shot s = runTo(dir, o, "90 key down A\n91 key up A\n");
    ASSERT_EQ(s.snap["game"]["levelFailed"], false) << "the HUD stayed up";
    const auto caption = shown(s.snap, "GameScene/HudLayer/Menu/MenuItemLabel/Label", "Level:");
    ASSERT_TRUE(caption);
    const Box box = boxOf(*caption);
    int frames = 0;
    for (long f = 120; f <= o.frames; f += o.screenshotEvery) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06ld.png", f);
        const test::Pixels frame = test::loadPixels(dir.file(std::string("frames/") + name));
        if (frame.rgba.empty()) continue;
        ++frames;
        // Each third of the letters' height on its own: a cloud drifting under their
        // lower part is as bad as one behind them all.
        for (int third = 0; third < 3; ++third) {
            const float h = (box.y1 - box.y0) / 3;
            const Box band{box.x0, box.y0 + h * float(third), box.x1, box.y0 + h * float(third + 1)};
            EXPECT_GE(lightTextContrast(frame, band), kReadable) << name << ", third " << third << " from the bottom";
        }
    }
    EXPECT_GE(frames, 18);
}

// The shop's not-enough-stars popup has one button, Cancel, on the right of its well; the
// place on the left, where the lives prompt has its Buy, says where stars come from.
TEST(Readable, TheNotEnoughStarsPopupSaysSomethingBesideItsLoneCancel) {
    test::TempDir dir;
    desktop::Options o;
    o.frames = 240;
    o.level = 1;
    o.settings = {{"NewStarCount", "0"}};
    // Pause, "+" for an autorun (too few stars: the shop), then "+" for a life.
    const Shot s = runTo(dir, o, "100 key down P\n101 key up P\n150 down 1 751 422\n151 up 1 751 422\n"
                                 "200 down 1 847 506\n201 up 1 847 506\n");
    const auto cancel = shown(s.snap, "cancel_active.png"), panel = shown(s.snap, "PurchaseBg.png");
    ASSERT_TRUE(cancel && panel) << "the popup is up";
    const Box c = boxOf(*cancel);
    const float mid = (*panel)["x"];
    const Box slot{2 * mid - c.x1, c.y0, 2 * mid - c.x0, c.y1}; // Cancel's place mirrored
    EXPECT_GE(contrast(s.frame, slot), kReadable) << "words, readable, where a second button would be";
}

} // namespace
