// Off-screen pixel tests of the SDL renderer, each run with Mesa GL (offscreen video
// driver) and with SDL's software renderer. Frames are sampled at points whose colour
// the node transforms decide; edges are avoided by a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "TempDir.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "director/Director.h"
#include "director/Transition.h"
#include "platform/sdl/SdlBackends.h"
#include "scene/Label.h"
#include "scene/Layer.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

using eng::Color3B;
using eng::Color4B;
using eng::Rect;
using eng::Vec2;
using rt::Rgb;

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

// Where a node puts local point p in its parent: pos + R·S·(p − anchor·size), R turning
// clockwise (written out here independently of the engine's matrices).
Vec2 place(Vec2 pos, Vec2 anchorPoints, float degrees, float sx, float sy, Vec2 p) {
    const float rad = degrees * 3.14159265f / 180.0f, c = std::cos(rad), s = std::sin(rad);
    const float x = (p.x - anchorPoints.x) * sx, y = (p.y - anchorPoints.y) * sy;
    return {pos.x + x * c + y * s, pos.y - x * s + y * c};
}

class RenderTest : public ::testing::TestWithParam<rt::Backend> {
protected:
    void SetUp() override {
        eng::Director::purge();
        eng::FileUtils::getInstance().setSearchRoots({m_dir.path()});
        eng::FontCache::getInstance().clear();
        std::string why;
        m_platform = rt::startOffscreen(GetParam(), &why);
        if (!m_platform) GTEST_SKIP() << why;
        m_scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(m_scene);
    }
    void TearDown() override {
        m_scene.reset();
        eng::Director::purge(); // textures go while their renderer is still alive
        m_platform.reset();
    }

    // A solid image in the temp resource root; returns its resource name.
    std::string solid(const std::string& name, int w, int h, Color4B c) {
        rt::writeSolidPng(m_dir.file(name), w, h, c);
        return name;
    }
    eng::RefPtr<eng::Sprite> solidSprite(int w, int h, Color4B c) {
        const std::string name = "solid_" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                                 std::to_string(c.r) + "_" + std::to_string(c.g) + "_" + std::to_string(c.b) + "_" +
                                 std::to_string(c.a) + ".png";
        if (!std::filesystem::exists(m_dir.file(name))) solid(name, w, h, c);
        auto s = eng::Sprite::create(name);
        EXPECT_TRUE(s);
        return s;
    }
    rt::Frame frame() { return rt::drawFrame(*m_platform); }
    void clearScene() { m_scene->removeAllChildren(); }

    test::TempDir m_dir;
    std::unique_ptr<eng::SdlPlatform> m_platform;
    eng::RefPtr<eng::Scene> m_scene;
};

// ---------------------------------------------------------------- transforms

TEST_P(RenderTest, SolidSpriteCoversWhatItsTransformSays) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float rotation, sx, sy;
        Vec2 position;
        // A parent node (content size 0) the sprite sits in.
        float parentRotation, parentScale;
        Vec2 parentPosition;
    };
    const Case cases[] = {
        {"plain, corner anchor", {0, 0}, 0, 1, 1, {300, 200}, 0, 1, {0, 0}},
        {"anchor, rotation, non-uniform scale", {0.25f, 0.75f}, 30, 2, 1.5f, {500, 400}, 0, 1, {0, 0}},
        {"quarter turn anticlockwise, squashed", {1, 0}, -90, 3, 0.5f, {600, 300}, 0, 1, {0, 0}},
        {"mirrored by negative scale", {0.5f, 0.5f}, 135, -1.5f, 2, {400, 500}, 0, 1, {0, 0}},
        {"inside a turned, scaled parent", {0.5f, 0.5f}, 20, 2, 1, {60, 40}, -35, 1.5f, {450, 300}},
    };
    const float w = 40, h = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearScene();
        auto parent = eng::Node::create();
        parent->setPosition(c.parentPosition);
        parent->setRotation(c.parentRotation);
        parent->setScale(c.parentScale);
        m_scene->addChild(parent);
        auto sprite = solidSprite(int(w), int(h), Color4B(255, 0, 0, 255));
        sprite->setAnchorPoint(c.anchor);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.sx, c.sy);
        sprite->setPosition(c.position);
        parent->addChild(sprite);
        const rt::Frame f = frame();

        auto toWorld = [&](Vec2 local) {
            const Vec2 inParent = place(c.position, Vec2(c.anchor.x * w, c.anchor.y * h), c.rotation, c.sx, c.sy, local);
            return place(c.parentPosition, Vec2(0, 0), c.parentRotation, c.parentScale, c.parentScale, inParent);
        };
        // Inside: a grid of local points well away from the edges.
        for (float u : {0.15f, 0.5f, 0.85f})
            for (float v : {0.2f, 0.5f, 0.8f}) {
                const Vec2 p = toWorld(Vec2(u * w, v * h));
                EXPECT_EQ(f.at(p), kRed) << "inside at local (" << u * w << ", " << v * h << ") -> (" << p.x << ", "
                                         << p.y << ")";
            }
        // Outside: 4 design points beyond the middle of each edge.
        const Vec2 centre = toWorld(Vec2(w / 2, h / 2));
        for (Vec2 edge : {Vec2(0, h / 2), Vec2(w, h / 2), Vec2(w / 2, 0), Vec2(w / 2, h)}) {
            const Vec2 e = toWorld(edge);
            const Vec2 out = e + (e - centre) / (e - centre).length() * 4.0f;
            EXPECT_EQ(f.at(out), kBlack) << "outside near local edge point (" << edge.x << ", " << edge.y << ")";
        }
    }
}

TEST_P(RenderTest, LayerScaleAndViewOffsetMoveTheirContent) {
    struct Case {
        const char* name;
        float scale;
        bool cornerAnchor; // the game layer's anchor (0, 0): scaled from its corner
        Vec2 viewOffset;   // in the layer's own units
        Vec2 spritePos;    // sprite's bottom-left in the layer
        Rect expected;     // where the 64 x 64 sprite lands on the design surface
    };
    const Case cases[] = {
        // Centre (512, 384) + 0.5 · (p − centre).
        {"scaled about the centre", 0.5f, false, {0, 0}, {0, 0}, Rect(256, 192, 32, 32)},
        {"scaled from the corner", 0.79f, true, {0, 0}, {200, 300}, Rect(158, 237, 50.56f, 50.56f)},
        {"view offset in points", 1.0f, false, {100, 50}, {300, 300}, Rect(200, 250, 64, 64)},
        {"view offset in scaled units", 0.5f, true, {100, 0}, {300, 300}, Rect(100, 150, 32, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearScene();
        auto layer = eng::Layer::create();
        if (c.cornerAnchor) layer->setAnchorPoint(Vec2(0, 0));
        layer->setScale(c.scale);
        layer->setViewOffset(c.viewOffset);
        m_scene->addChild(layer);
        auto sprite = solidSprite(64, 64, Color4B(0, 255, 0, 255));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(c.spritePos);
        layer->addChild(sprite);
        const rt::Frame f = frame();
        const Rect& r = c.expected;
        EXPECT_EQ(f.at(Vec2(r.getMidX(), r.getMidY())), kGreen);
        EXPECT_EQ(f.at(Vec2(r.getMinX() + 3, r.getMinY() + 3)), kGreen);
        EXPECT_EQ(f.at(Vec2(r.getMaxX() - 3, r.getMaxY() - 3)), kGreen);
        EXPECT_EQ(f.at(Vec2(r.getMinX() - 3, r.getMidY())), kBlack);
        EXPECT_EQ(f.at(Vec2(r.getMaxX() + 3, r.getMidY())), kBlack);
        EXPECT_EQ(f.at(Vec2(r.getMidX(), r.getMinY() - 3)), kBlack);
        EXPECT_EQ(f.at(Vec2(r.getMidX(), r.getMaxY() + 3)), kBlack);
    }
}

// ---------------------------------------------------------------- colour and blending

TEST_P(RenderTest, OpacityTintAndBlendModesMixAsExpected) {
    struct Case {
        const char* name;
        Color4B texel;  // the image's colour
        Color3B tint;   // node colour
        uint8_t opacity;
        eng::BlendMode blend;
        bool solidRect; // a LayerColor (untextured geometry) instead of a sprite
        Rgb expected;   // over a (100, 100, 100) background
    };
    const auto normal = eng::BlendMode::Normal, additive = eng::BlendMode::Additive;
    const Case cases[] = {
        {"opaque tint", {255, 255, 255, 255}, {0, 255, 0}, 255, normal, false, {0, 255, 0}},
        {"half opacity", {255, 255, 255, 255}, {255, 255, 255}, 128, normal, false, {178, 178, 178}},
        {"half-transparent texture", {255, 255, 255, 128}, {255, 255, 255}, 255, normal, false, {178, 178, 178}},
        {"additive", {200, 0, 0, 255}, {255, 255, 255}, 255, additive, false, {255, 100, 100}},
        {"additive at half opacity", {200, 0, 0, 255}, {255, 255, 255}, 128, additive, false, {200, 100, 100}},
        {"solid rect, half black (fade)", {0, 0, 0, 0}, {0, 0, 0}, 128, normal, true, {50, 50, 50}},
        {"solid rect, opaque", {0, 0, 0, 0}, {10, 200, 30}, 255, normal, true, {10, 200, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearScene();
        m_scene->addChild(eng::LayerColor::create(Color4B(100, 100, 100, 255)));
        if (c.solidRect) {
            auto rect = eng::LayerColor::create(Color4B(c.tint, c.opacity), 200, 200);
            rect->setPosition(400, 300);
            m_scene->addChild(rect);
        } else {
            auto s = solidSprite(200, 200, c.texel);
            s->setAnchorPoint(Vec2(0, 0));
            s->setPosition(400, 300);
            s->setColor(c.tint);
            s->setOpacity(c.opacity);
            s->setBlendMode(c.blend);
            m_scene->addChild(s);
        }
        const rt::Frame f = frame();
        const Rgb got = f.at(Vec2(500, 400));
        EXPECT_TRUE(rt::near(got, c.expected, 3)) << "got " << got << ", expected " << c.expected;
        EXPECT_EQ(f.at(Vec2(390, 400)), (Rgb{100, 100, 100})) << "background beside it";
    }
}

TEST_P(RenderTest, FadeTransitionDarkensTheOutgoingScene) {
    m_scene->addChild(eng::LayerColor::create(Color4B(200, 200, 200, 255)));
    rt::Frame f = frame();
    ASSERT_EQ(f.at(Vec2(512, 384)), (Rgb{200, 200, 200}));
    auto next = eng::Scene::create();
    next->addChild(eng::LayerColor::create(Color4B(0, 0, 200, 255)));
    // 1 s fade: the old scene reaches black at 0.5 s, the new one is clear at 1 s.
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next).get());
    for (int i = 0; i < 15; ++i) f = frame(); // 0.25 s in: half dark
    const Rgb quarter = f.at(Vec2(512, 384));
    EXPECT_TRUE(rt::near(quarter, Rgb{100, 100, 100}, 8)) << quarter;
    for (int i = 0; i < 35; ++i) f = frame(); // 0.83 s: the new scene two-thirds back
    const Rgb late = f.at(Vec2(512, 384));
    EXPECT_EQ(late.r, 0);
    EXPECT_TRUE(late.b > 100 && late.b < 160) << late;
}

// ---------------------------------------------------------------- draw order

// A clipped node draws its subtree only inside its rectangle, and a clip inside another
// only where both allow; nodes after it draw everywhere again.
TEST_P(RenderTest, AClippedSubtreeDrawsOnlyInsideItsRectangles) {
    auto outer = eng::Node::create();
    outer->setClipRect(eng::Rect(200, 200, 400, 200)); // x 200..600, y 200..400
    m_scene->addChild(outer);
    auto wide = solidSprite(800, 100, Color4B(255, 0, 0, 255));
    wide->setPosition(512, 350); // x 112..912, y 300..400
    outer->addChild(wide);
    auto inner = eng::Node::create();
    inner->setClipRect(eng::Rect(500, 0, 500, 768)); // x 500..1000, within outer: 500..600
    outer->addChild(inner);
    auto low = solidSprite(800, 100, Color4B(0, 0, 255, 255));
    low->setPosition(512, 250); // x 112..912, y 200..300
    inner->addChild(low);
    auto after = solidSprite(40, 40, Color4B(0, 255, 0, 255));
    after->setPosition(100, 100);
    m_scene->addChild(after);

    const rt::Frame f = frame();
    EXPECT_EQ(f.at(Vec2(300, 350)), kRed);
    EXPECT_EQ(f.at(Vec2(150, 350)), kBlack) << "left of the clip";
    EXPECT_EQ(f.at(Vec2(700, 350)), kBlack) << "right of the clip";
    EXPECT_EQ(f.at(Vec2(550, 250)), kBlue) << "inside both";
    EXPECT_EQ(f.at(Vec2(400, 250)), kBlack) << "inside the outer only";
    EXPECT_EQ(f.at(Vec2(800, 250)), kBlack) << "inside the inner only";
    EXPECT_EQ(f.at(Vec2(100, 100)), kGreen) << "no clip after the clipped subtree";
}

TEST_P(RenderTest, ChildrenWithNegativeZDrawBehindTheirParent) {
    auto parent = solidSprite(100, 100, Color4B(255, 0, 0, 255));
    parent->setPosition(512, 384); // covers 462..562 x 334..434
    m_scene->addChild(parent);
    auto behind = solidSprite(64, 64, Color4B(0, 0, 255, 255));
    behind->setAnchorPoint(Vec2(0, 0));
    behind->setPosition(80, 80); // parent-local: overlaps its top-right corner
    parent->addChild(behind, -1);
    auto front = solidSprite(64, 64, Color4B(0, 255, 0, 255));
    front->setAnchorPoint(Vec2(0, 0));
    front->setPosition(-40, -40); // overlaps the bottom-left corner
    parent->addChild(front, 1);
    // Same z: the later one is on top.
    auto first = solidSprite(20, 20, Color4B(255, 255, 255, 255));
    auto second = solidSprite(20, 20, Color4B(0, 0, 0, 255));
    first->setPosition(50, 50);
    second->setPosition(55, 50);
    parent->addChild(first, 2);
    parent->addChild(second, 2);

    const rt::Frame f = frame();
    EXPECT_EQ(f.at(Vec2(552, 424)), kRed) << "parent over the negative-z child";
    EXPECT_EQ(f.at(Vec2(600, 470)), kBlue) << "negative-z child outside the parent";
    EXPECT_EQ(f.at(Vec2(470, 342)), kGreen) << "positive-z child over the parent";
    EXPECT_EQ(f.at(Vec2(512 + 48, 384 - 50 + 50)), kRed) << "right of the pair";
    EXPECT_EQ(f.at(Vec2(462 + 48, 334 + 50)), kBlack) << "overlap of equal z: the later child";
    EXPECT_EQ(f.at(Vec2(462 + 42, 334 + 50)), kWhite) << "the earlier child where uncovered";
}

// ---------------------------------------------------------------- sheets and repeats

// A 30 x 20 frame with four coloured quarters, stored upright and, in the same sheet,
// a quarter turn clockwise (as sheet packers store "rotated" frames).
class SheetFixture {
public:
    static constexpr int kW = 30, kH = 20;
    static Color4B quarter(int x, int y) { // upright frame pixel, y down
        const bool left = x < kW / 2, top = y < kH / 2;
        if (top) return left ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
        return left ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 255, 255);
    }
    static void write(const test::TempDir& dir) {
        // Upright at (2, 2); rotated at (34, 2), occupying kH x kW; yellow elsewhere.
        rt::writePng(dir.file("sheet.png"), 64, 64, [](int x, int y) {
            if (x >= 2 && x < 2 + kW && y >= 2 && y < 2 + kH) return quarter(x - 2, y - 2);
            if (x >= 34 && x < 34 + kH && y >= 2 && y < 2 + kW) {
                // Turned clockwise: block pixel (bx, by) shows upright pixel (by, kH − 1 − bx).
                const int bx = x - 34, by = y - 2;
                return quarter(by, kH - 1 - bx);
            }
            return Color4B(255, 255, 0, 255);
        });
        dir.write("sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>upright.png</key>
    <dict>
      <key>frame</key><string>{{2,2},{30,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{30,20}}</string>
      <key>sourceSize</key><string>{30,20}</string>
    </dict>
    <key>turned.png</key>
    <dict>
      <key>frame</key><string>{{34,2},{30,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{30,20}}</string>
      <key>sourceSize</key><string>{30,20}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>size</key><string>{64,64}</string>
    <key>textureFileName</key><string>sheet.png</string>
  </dict>
</dict>
</plist>
)");
    }
};

TEST_P(RenderTest, SheetFramesDrawUprightWhetherStoredTurnedOrNot) {
    SheetFixture::write(m_dir);
    auto& frames = eng::Director::getInstance()->getSpriteFrameCache();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    const Rgb red = kRed, green = kGreen, blue = kBlue, white = kWhite;
    struct Case {
        const char* frame;
        bool flipX, flipY;
        Rgb topLeft, topRight, bottomLeft, bottomRight; // on screen
    };
    const Case cases[] = {
        {"upright.png", false, false, red, green, blue, white},
        {"turned.png", false, false, red, green, blue, white},
        {"upright.png", true, false, green, red, white, blue},
        {"turned.png", true, false, green, red, white, blue},
        {"turned.png", false, true, blue, white, red, green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : ""));
        clearScene();
        auto s = eng::Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getContentSize(), eng::Size(30, 20));
        s->setPosition(512, 384);
        s->setScale(6); // 180 x 120 on screen: quarters 90 x 60
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        m_scene->addChild(s);
        const rt::Frame f = frame();
        EXPECT_EQ(f.at(Vec2(512 - 45, 384 + 30)), c.topLeft) << "top left";
        EXPECT_EQ(f.at(Vec2(512 + 45, 384 + 30)), c.topRight) << "top right";
        EXPECT_EQ(f.at(Vec2(512 - 45, 384 - 30)), c.bottomLeft) << "bottom left";
        EXPECT_EQ(f.at(Vec2(512 + 45, 384 - 30)), c.bottomRight) << "bottom right";
        // Nothing of the sheet around the frame (yellow) shows.
        const int yellow = f.count(Rect(412, 314, 200, 140), [](const Rgb& p) { return p.r > 200 && p.g > 200 && p.b < 60; });
        EXPECT_EQ(yellow, 0);
    }
}

// The content pack ships a few sheet frames also as plain files with the same pixels
// (one stored turned in the sheet): drawn either way they must look the same.
TEST_P(RenderTest, ContentPackSheetFramesMatchTheirStandaloneFiles) {
    const std::string resources = std::string(MIRELOCK_SOURCE_DIR) + "/Resources";
    if (!std::filesystem::exists(resources + "/Hurdle.plist")) GTEST_SKIP() << "no content pack in " << resources;
    eng::FileUtils::getInstance().setSearchRoots({resources});
    ASSERT_TRUE(eng::Director::getInstance()->getSpriteFrameCache().addSpriteFramesWithFile("Hurdle.plist"));
    for (const char* name : {"flag_1.png", "str_1.png"}) {
        SCOPED_TRACE(name);
        clearScene();
        auto frame = eng::Director::getInstance()->getSpriteFrameCache().getSpriteFrameByName(name);
        ASSERT_TRUE(frame);
        auto fromFile = eng::Sprite::create(name);
        auto fromSheet = eng::Sprite::createWithSpriteFrame(frame.get());
        ASSERT_TRUE(fromFile && fromSheet);
        ASSERT_EQ(fromFile->getContentSize(), fromSheet->getContentSize());
        for (auto& s : {fromFile, fromSheet}) s->setAnchorPoint(Vec2(0, 0));
        fromFile->setPosition(100, 100);
        fromSheet->setPosition(500, 100);
        m_scene->addChild(fromFile);
        m_scene->addChild(fromSheet);
        const rt::Frame f = this->frame();
        const eng::Size size = fromFile->getContentSize();
        // SDL's software triangles sample a frame stored turned up to a pixel off from
        // how its rectangle copy samples the upright file; GL matches exactly.
        const int slack = GetParam() == rt::Backend::Software && frame->rotated ? 1 : 0;
        auto matches = [&](float x, float y) {
            const Rgb want = f.at(Vec2(100 + x + 0.5f, 100 + y + 0.5f));
            for (int dy = -slack; dy <= slack; ++dy)
                for (int dx = -slack; dx <= slack; ++dx)
                    if (rt::near(f.at(Vec2(500 + x + float(dx) + 0.5f, 100 + y + float(dy) + 0.5f)), want, 2))
                        return true;
            return false;
        };
        int compared = 0, differing = 0;
        for (float y = 3; y < size.height - 3; y += 2)
            for (float x = 3; x < size.width - 3; x += 2) {
                ++compared;
                if (!matches(x, y)) ++differing;
            }
        EXPECT_EQ(differing, 0) << "of " << compared << " samples (frame stored "
                                << (frame->rotated ? "turned" : "upright") << ")";
    }
}

TEST_P(RenderTest, TextureRectLargerThanTheTextureRepeatsIt) {
    // 8 x 8: left half red, right half blue.
    rt::writePng(m_dir.file("stripe.png"), 8, 8,
                 [](int x, int) { return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); });
    struct Case {
        const char* name;
        Rect rect;
        float rotation;
        bool inBatch;
        std::vector<Rgb> cells; // half-cell colours along the sprite's local x
    };
    const Case cases[] = {
        {"four copies", Rect(0, 0, 32, 8), 0, false, {kRed, kBlue, kRed, kBlue, kRed, kBlue, kRed, kBlue}},
        {"starting half-way", Rect(4, 0, 16, 8), 0, false, {kBlue, kRed, kBlue, kRed}},
        {"turned a quarter", Rect(0, 0, 24, 8), 90, false, {kRed, kBlue, kRed, kBlue, kRed, kBlue}},
        {"in a batch", Rect(0, 0, 32, 8), 0, true, {kRed, kBlue, kRed, kBlue, kRed, kBlue, kRed, kBlue}},
    };
    const float scale = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearScene();
        auto s = eng::Sprite::create("stripe.png", c.rect);
        ASSERT_TRUE(s);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(200, 300);
        s->setRotation(c.rotation);
        s->setScale(scale);
        if (c.inBatch) {
            auto batch = eng::SpriteBatchNode::create("stripe.png");
            batch->addChild(s);
            m_scene->addChild(batch);
        } else {
            m_scene->addChild(s);
        }
        const rt::Frame f = frame();
        for (size_t k = 0; k < c.cells.size(); ++k) {
            const Vec2 local(4.0f * float(k) + 2.0f, 4.0f);
            const Vec2 p = place(Vec2(200, 300), Vec2(0, 0), c.rotation, scale, scale, local);
            EXPECT_EQ(f.at(p), c.cells[k]) << "half-cell " << k;
        }
        const Vec2 beyond = place(Vec2(200, 300), Vec2(0, 0), c.rotation, scale, scale,
                                  Vec2(c.rect.size.width + 1.0f, 4.0f));
        EXPECT_EQ(f.at(beyond), kBlack) << "past the end";
    }
}

// Draws of one texture in a row (a batch's tiles, a loose sprite after it) reach the
// driver as one call; a draw of another texture between them splits it, keeping the
// order in which they cover each other.
TEST_P(RenderTest, DrawsOfOneTextureInARowAreOneGeometryCallAndEachImageIsDecodedOnce) {
    solid("tile.png", 16, 16, Color4B(0, 255, 0, 255));
    solid("cover.png", 16, 16, Color4B(0, 0, 255, 255));
    auto batch = eng::SpriteBatchNode::create("tile.png");
    ASSERT_TRUE(batch);
    m_scene->addChild(batch);
    const Vec2 spots[] = {{100, 100}, {300, 200}, {500, 300}};
    for (Vec2 p : spots) {
        auto s = eng::Sprite::create("tile.png", Rect(0, 0, 40, 16)); // repeats: split into pieces
        s->setPosition(p);
        s->setRotation(p.x / 10);
        batch->addChild(s);
    }
    auto loose = eng::Sprite::create("tile.png");
    loose->setPosition(800, 600);
    m_scene->addChild(loose);
    auto* r = m_platform->sdlRenderer();
    r->resetStats();
    rt::Frame f = frame();
    EXPECT_EQ(r->stats().geometryCalls, 1u) << "the batch and the loose sprite share their texture";
    EXPECT_EQ(r->stats().texturesDecoded, 1u) << "one file, one decoded texture";
    for (Vec2 p : spots) EXPECT_EQ(f.at(p), kGreen);
    EXPECT_EQ(f.at(Vec2(800, 600)), kGreen);

    // Over the batch and under the loose sprite, which it half covers.
    auto cover = eng::Sprite::create("cover.png");
    cover->setPosition(792, 600);
    m_scene->addChild(cover);
    m_scene->reorderChild(loose, 1);
    r->resetStats();
    f = frame();
    EXPECT_EQ(r->stats().geometryCalls, 3u);
    EXPECT_EQ(f.at(Vec2(805, 600)), kGreen) << "the loose sprite over the cover";
    EXPECT_EQ(f.at(Vec2(786, 600)), kBlue);
    for (Vec2 p : spots) EXPECT_EQ(f.at(p), kGreen);
}

// A long row of tiles in a batch and loose sprites scattered far off the frame, as a long
// level lays out its ground: the frame hands the driver only what it can show, and looks
// exactly as it does with nothing off the frame at all.
TEST_P(RenderTest, WhatLiesOutsideTheFrameIsLeftOutAndTheFrameLooksTheSame) {
    solid("tile.png", 16, 16, Color4B(0, 200, 0, 255));
    solid("mark.png", 8, 8, Color4B(200, 0, 0, 255));
    auto batch = eng::SpriteBatchNode::create("tile.png");
    m_scene->addChild(batch);
    std::vector<eng::RefPtr<eng::Node>> outside;
    for (int i = 0; i < 400; ++i) {
        auto tile = eng::Sprite::create("tile.png", Rect(0, 0, 100, 40)); // repeats, as ground tiles do
        tile->setPosition(-20000.0f + 100.0f * float(i), 100);
        batch->addChild(tile);
        if (tile->getWorldBoundingBox().getMaxX() < 0 || tile->getWorldBoundingBox().getMinX() > 1024)
            outside.push_back(tile);
    }
    for (Vec2 p : {Vec2(-300, 400), Vec2(1500, 400), Vec2(512, -200), Vec2(512, 1200), Vec2(512, 700)}) {
        auto mark = eng::Sprite::create("mark.png");
        mark->setPosition(p);
        mark->setRotation(30);
        m_scene->addChild(mark);
        if (!mark->getWorldBoundingBox().intersectsRect(Rect(0, 0, 1024, 768))) outside.push_back(mark);
    }
    ASSERT_EQ(outside.size(), 400u - 11u + 4u) << "ten tiles and a bit, and one mark, on the frame";
    auto* r = m_platform->sdlRenderer();
    r->resetStats();
    const rt::Frame all = frame();
    const size_t triangles = r->stats().triangles;
    for (auto& n : outside) n->removeFromParent();
    r->resetStats();
    const rt::Frame onFrame = frame();
    EXPECT_EQ(r->stats().triangles, triangles) << "nothing off the frame reached the driver";
    EXPECT_TRUE(all.rgba == onFrame.rgba) << "the same picture";
    EXPECT_EQ(all.at(Vec2(512, 700)), Rgb({200, 0, 0}));
    EXPECT_EQ(all.at(Vec2(300, 100)), Rgb({0, 200, 0}));
}

// A batch looks only at the tiles where the view is; what it knows of where they lie keeps
// up with tiles moved in from far away, added, removed or given children of their own.
TEST_P(RenderTest, ABatchShowsItsTilesWhereverTheyMoveAndWhateverIsAddedOrRemoved) {
    solid("tile.png", 16, 16, Color4B(0, 200, 0, 255));
    solid("flag.png", 8, 8, Color4B(200, 0, 0, 255));
    auto batch = eng::SpriteBatchNode::create("tile.png");
    m_scene->addChild(batch);
    std::vector<eng::RefPtr<eng::Sprite>> tiles;
    for (int i = 0; i < 50; ++i) {
        auto t = eng::Sprite::create("tile.png");
        t->setPosition(-5000.0f - 100.0f * float(i), 100);
        batch->addChild(t);
        tiles.push_back(t);
    }
    auto green = [](const rt::Rgb& c) { return c.g == 200 && c.r == 0; };
    EXPECT_EQ(frame().count(Rect(0, 0, 1024, 768), green), 0);

    tiles[7]->setPosition(300, 300); // from far off into view
    rt::Frame f = frame();
    EXPECT_EQ(f.at(Vec2(300, 300)), (Rgb{0, 200, 0})) << "moved in";
    tiles[7]->setScale(3); // grows over a point it did not cover
    EXPECT_EQ(frame().at(Vec2(320, 300)), (Rgb{0, 200, 0})) << "grown";

    auto added = eng::Sprite::create("tile.png");
    added->setPosition(600, 300);
    batch->addChild(added);
    EXPECT_EQ(frame().at(Vec2(600, 300)), (Rgb{0, 200, 0})) << "added";
    batch->removeChild(added);
    EXPECT_EQ(frame().at(Vec2(600, 300)), kBlack) << "removed";

    auto flag = eng::Sprite::create("flag.png");
    flag->setPosition(8, 8); // the tile's middle, in its own coordinates
    tiles[7]->addChild(flag);
    EXPECT_EQ(frame().at(Vec2(300, 300)), (Rgb{200, 0, 0})) << "its child";
}

// A scene handed to the director has its images decoded and its texts rasterised there and
// then, while it is built: its first frame does neither, and shows them.
TEST_P(RenderTest, ASceneIsPreparedWhenItIsGivenToTheDirector) {
    std::filesystem::create_directories(m_dir.file("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.file("fonts/DejaVuSans.ttf"));
    solid("backdrop.png", 64, 64, Color4B(0, 0, 255, 255));
    auto next = eng::Scene::create();
    auto backdrop = eng::Sprite::create("backdrop.png");
    backdrop->setPosition(200, 200);
    next->addChild(backdrop);
    auto hidden = eng::Sprite::create(solid("popup.png", 8, 8, Color4B(255, 0, 0, 255)));
    hidden->setVisible(false); // shown later, as popups are
    next->addChild(hidden);
    auto label = eng::Label::createWithTTF("Level 2", "DejaVuSans.ttf", 30);
    label->setPosition(512, 600);
    next->addChild(label);
    auto* r = m_platform->sdlRenderer();
    r->resetStats();
    eng::Director::getInstance()->replaceScene(next);
    EXPECT_EQ(r->stats().texturesDecoded, 2u);
    EXPECT_EQ(r->stats().textRasterised, 1u);
    r->resetStats();
    const rt::Frame f = frame();
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), next.get());
    EXPECT_EQ(r->stats().texturesDecoded, 0u);
    EXPECT_EQ(r->stats().textRasterised, 0u);
    EXPECT_EQ(f.at(Vec2(200, 200)), kBlue);
    hidden->setVisible(true);
    r->resetStats();
    frame();
    EXPECT_EQ(r->stats().texturesDecoded, 0u) << "the hidden one was ready too";
}

// ---------------------------------------------------------------- text

TEST_P(RenderTest, LabelsDrawTheirTextInsideTheirBox) {
    std::filesystem::create_directories(m_dir.file("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.file("fonts/DejaVuSans.ttf"));
    struct Case {
        const char* name;
        eng::Size dimensions;
        eng::TextHAlignment align;
        float expectLeft, expectRight; // fraction of the box width where ink may appear
    };
    const Case cases[] = {
        {"own size", eng::Size::ZERO, eng::TextHAlignment::LEFT, 0.0f, 1.0f},
        {"right-aligned in a wide box", eng::Size(800, 60), eng::TextHAlignment::RIGHT, 0.5f, 1.0f},
        {"left-aligned in a wide box", eng::Size(800, 60), eng::TextHAlignment::LEFT, 0.0f, 0.5f},
        {"centred in a wide box", eng::Size(800, 60), eng::TextHAlignment::CENTER, 0.25f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearScene();
        auto label = eng::Label::createWithTTF("Mirelock 123", "DejaVuSans.ttf", 40, c.dimensions, c.align);
        label->setColor(Color3B(255, 40, 40));
        label->setPosition(512, 384);
        m_scene->addChild(label);
        const rt::Frame f = frame();
        const Rect box = label->getWorldBoundingBox();
        ASSERT_GT(box.size.width, 100);
        auto ink = [](const Rgb& p) { return p.r > 100; };
        // Two points of slack around the box for filtering at its edges.
        const Rect inkArea(box.getMinX() + box.size.width * c.expectLeft - 2, box.getMinY() - 2,
                           box.size.width * (c.expectRight - c.expectLeft) + 4, box.size.height + 4);
        EXPECT_GT(f.count(inkArea, ink), 300) << "ink where the text should be";
        EXPECT_EQ(f.count(Rect(0, 0, 1024, 768), ink), f.count(inkArea, ink)) << "no ink outside";
        EXPECT_EQ(f.count(Rect(0, 0, 1024, 768), [](const Rgb& p) { return p.g > p.r; }), 0) << "tinted red";
    }
}

TEST_P(RenderTest, TextIsRasterisedAgainOnlyWhenTextFontOrSizeChanges) {
    std::filesystem::create_directories(m_dir.file("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.file("fonts/DejaVuSans.ttf"));
    auto label = eng::Label::createWithTTF("Score 0", "DejaVuSans.ttf", 30);
    label->setPosition(512, 384);
    m_scene->addChild(label);
    auto* r = m_platform->sdlRenderer();
    r->resetStats();
    struct Step {
        const char* change;
        std::function<void()> apply;
        size_t rasterisedSoFar;
    };
    const Step steps[] = {
        {"first frames", [] {}, 1},
        {"colour", [&] { label->setColor(Color3B(0, 255, 0)); }, 1},
        {"opacity and position", [&] { label->setOpacity(100); label->setPosition(100, 100); }, 1},
        {"text", [&] { label->setString("Score 10"); }, 2},
        {"same text again", [&] { label->setString("Score 10"); }, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.change);
        s.apply();
        frame();
        frame();
        EXPECT_EQ(r->stats().textRasterised, s.rasterisedSoFar);
    }
}

TEST_P(RenderTest, TextStillDrawsWhenTheFontBackendGoesFirst) {
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.file("DejaVuSans.ttf"));
    // SDL_ttf must count only this renderer and the run's font backend: the program's
    // own backend is dropped, and a fresh one put back whatever happens below.
    auto& fonts = eng::FontCache::getInstance();
    fonts.setBackend(nullptr);
    struct Restore {
        ~Restore() { eng::FontCache::getInstance().setBackend(eng::createSdlFontBackend()); }
    } restore;
    fonts.setBackend(eng::createSdlFontBackend());

    auto label = eng::Label::createWithTTF("Before", "DejaVuSans.ttf", 40);
    label->setPosition(512, 384);
    m_scene->addChild(label);
    frame();
    fonts.setBackend(nullptr); // the run's font backend goes while the renderer still draws
    label->setString("After, with a new texture");
    const rt::Frame f = frame();
    EXPECT_GT(f.count(Rect(0, 0, 1024, 768), [](const Rgb& p) { return p.r > 100; }), 300);
    m_scene.reset();
    eng::Director::purge();
    m_platform.reset(); // and the renderer closes its fonts after that
}

TEST_P(RenderTest, CharacterMapLabelsDrawTheirCellsInOrder) {
    // Cells of 10 x 16 for '0', '1', '2': red, green, blue.
    rt::writePng(m_dir.file("digits.png"), 30, 16, [](int x, int) {
        return x < 10 ? Color4B(255, 0, 0, 255) : x < 20 ? Color4B(0, 255, 0, 255) : Color4B(0, 0, 255, 255);
    });
    auto label = eng::LabelAtlas::create("2101", "digits.png", 10, 16, '0');
    label->setPosition(100, 100);
    label->setScale(4); // cells 40 x 64 from (100, 100)
    m_scene->addChild(label);
    const rt::Frame f = frame();
    const Rgb expected[] = {kBlue, kGreen, kRed, kGreen};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.at(Vec2(120.0f + 40.0f * float(i), 132)), expected[i]) << "character " << i;
    EXPECT_EQ(f.at(Vec2(100 + 160 + 4, 132)), kBlack) << "after the last character";
}

TEST_P(RenderTest, DebugOverlayDrawsOverTheSceneOnlyWhenEnabled) {
    m_scene->addChild(eng::LayerColor::create(Color4B(0, 0, 80, 255)));
    auto* director = eng::Director::getInstance();
    director->setDebugDrawer([](eng::Renderer& r) {
        r.drawLine(Vec2(100, 300), Vec2(900, 300), Color4B(255, 255, 0, 255));
        r.drawSolidRect(eng::AffineTransform::IDENTITY, Rect(600, 500, 50, 50), Color4B(0, 255, 0, 128),
                        eng::BlendMode::Normal);
    });
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        director->setDebugDrawEnabled(enabled);
        const rt::Frame f = frame();
        const int lit = f.count(Rect(100, 298, 800, 4), [](const Rgb& p) { return p.r > 200 && p.g > 200; });
        EXPECT_EQ(lit > 700, enabled) << lit << " line pixels";
        const Rgb box = f.at(Vec2(625, 525)), want = enabled ? Rgb{0, 128, 40} : Rgb{0, 0, 80};
        EXPECT_TRUE(rt::near(box, want, 2)) << box << " vs " << want;
    }
}

// ---------------------------------------------------------------- particles

TEST_P(RenderTest, ParticlesDrawAsOneTexturedBatchWithTheirBlend) {
    solid("spark.png", 8, 8, Color4B(255, 255, 255, 255));
    auto p = eng::ParticleSystem::createWithTotalParticles(50);
    p->setTexture(eng::Director::getInstance()->getTextureCache().addImage("spark.png").get());
    p->setEmissionRate(500);
    p->setLife(10);
    p->setStartSize(20);
    p->setStartColor(eng::Color4F(0.4f, 0.4f, 0.4f, 1));
    p->setEndColor(eng::Color4F(0.4f, 0.4f, 0.4f, 1));
    p->setBlendAdditive(true);
    p->setPosition(512, 384); // speed 0: every particle stays on the emitter
    m_scene->addChild(p);
    frame(); // enters the scene and starts updating
    auto* r = m_platform->sdlRenderer();
    r->resetStats();
    const rt::Frame f = frame();
    ASSERT_GT(p->getParticleCount(), 2);
    EXPECT_EQ(r->stats().geometryCalls, 1u);
    EXPECT_EQ(r->stats().triangles, size_t(p->getParticleCount()) * 2);
    // Stacked additively: brighter than one particle's 0.4.
    EXPECT_GT(f.at(Vec2(512, 384)).r, 200);
    EXPECT_EQ(f.at(Vec2(512 + 14, 384)), kBlack) << "outside the 20-point square";
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderTest, ::testing::Values(rt::Backend::Gl, rt::Backend::Software),
                         rt::backendName);

} // namespace
