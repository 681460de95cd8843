// Where the design surface goes in windows of any shape, and how window points map back.
#include <gtest/gtest.h>

#include "render/Letterbox.h"

namespace {

using eng::Size;
using eng::Vec2;
using eng::Viewport;

const Size kDesign(1024, 768);

TEST(Letterbox, TheLargestPictureOfTheDesignsShapeCentredBetweenBars) {
    struct Case { int w, h; Viewport expected; };
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768}},   // the design size: no bars
        {1600, 900, {200, 0, 1200, 900}}, // wide: bars at the sides
        {800, 1000, {0, 200, 800, 600}},  // tall: bars above and below
        {2048, 1536, {0, 0, 2048, 1536}}, // the same shape, larger
        {1025, 768, {0, 0, 1024, 768}},   // a pixel too wide: a one-pixel bar
        {1, 1, {0, 0, 1, 1}},             // never empty
        {0, 768, {}},                     // minimised
    };
    for (const Case& c : cases) {
        const Viewport v = eng::letterbox(c.w, c.h, kDesign);
        EXPECT_EQ(v, c.expected) << c.w << "x" << c.h << " -> " << v.x << "," << v.y << " " << v.w << "x" << v.h;
    }
}

TEST(Letterbox, WindowPointsMapBackThroughThePicture) {
    const Viewport v = eng::letterbox(1600, 900, kDesign);
    struct Case { Vec2 window, design; };
    const Case cases[] = {
        {{800, 450}, {512, 384}},   // the middle
        {{200, 0}, {0, 768}},       // the picture's top-left corner
        {{1400, 900}, {1024, 0}},   // its bottom-right corner
        {{100, 450}, {-85.333f, 384}}, // in the left bar: off the design surface
    };
    for (const Case& c : cases) {
        const Vec2 p = eng::outputToDesign(c.window, v, kDesign);
        EXPECT_NEAR(p.x, c.design.x, 1e-2) << c.window.x << "," << c.window.y;
        EXPECT_NEAR(p.y, c.design.y, 1e-2) << c.window.x << "," << c.window.y;
    }
}

} // namespace
