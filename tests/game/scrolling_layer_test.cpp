// A parallax band: tiles laid edge to edge, a view offset that follows a fraction of the
// movement, and tiles that wrap from one end of the row to the other as the view passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CoreFixtures.h"
#include "scenery/ScrollingLayer.h"
#include "base/Log.h"

namespace {

// As wide as the design surface, so two tiles in a row cover the screen at any view offset from 0
// to 1024 past the first tile's left edge.
constexpr float kTile = 1024;
constexpr float kBandY = 384;

class ScrollingLayerTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        image("a.png", int(kTile), 8);
        image("b.png", int(kTile), 8);
        layer = ScrollingLayer::create();
        scene().addChild(layer.get());
    }

    // Two 1024-wide tiles from x = 0, following the whole movement.
    void twoTiles(float speed = 1) {
        // The start has to be set before the tiles are added, as each is placed on arrival: from x
        // = 0 the centres come to 512 and 1536.
        layer->setStartPos(eng::Point(0, kBandY));
        layer->addSprite("a.png", false);
        layer->addSprite("b.png", false);
        layer->setScrollingSpeed(speed);
    }
    // Names in row order, first tile first. A wrap reorders the vector as well as moving a tile,
    // so this shows it directly.
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (auto& s : layer->getSpriteVector()) names.push_back(s->imageName());
        return names;
    }
    // Centres in the layer's own coordinates. Scrolling alone leaves them unchanged; a wrap shifts
    // one tile by the length of the row.
    std::vector<float> centres() const {
        std::vector<float> xs;
        for (auto& s : layer->getSpriteVector()) xs.push_back(s->getPositionX());
        return xs;
    }
    // Moves the view (speed 1) until it has gone `distance` points, `step` per call.
    void travel(float distance, float step) {
        // The sign of `step` sets the direction, and the count is rounded to whole calls, so the
        // view can end slightly off `distance`: 7000 by 13 gives 538 calls and 6994 points, -5000
        // by -11 gives 455 calls and -5005.
        const int calls = int(std::lround(std::fabs(distance / step)));
        for (int i = 0; i < calls; ++i) layer->UpdateCamera(eng::Point(step, 0));
    }
    // What a player sees: the tiles' quads on the design surface, sorted left to right.
    std::vector<test::RecordingRenderer::Quad> drawn() const {
        // The whole scene is rendered, so the quad counts in the tests hold only while the band is
        // all there is to draw. After the sort, index 0 is the left tile whatever the drawing
        // order.
        test::RecordingRenderer r;
        director().drawScene(r);
        std::sort(r.quads.begin(), r.quads.end(), [](auto& a, auto& b) { return a.bl.x < b.bl.x; });
        return r.quads;
    }

    // A reference of its own next to the scene's, so the layer outlives removal from the scene
    // until this is reset.
    eng::RefPtr<ScrollingLayer> layer;
};

// Half a tile right of the start gives the first centre, -100 + 512 = 412; the next is a full tile
// on, 412 + 1024 = 1436.
TEST_F(ScrollingLayerTest, TilesStandEdgeToEdgeFromTheStartPositionAndTheFirstSetsTheSize) {
    layer->setStartPos(eng::Point(-100, kBandY));
    layer->addSprite("a.png", false);
    layer->addSprite("b.png", false);
    EXPECT_EQ(layer->getTileSize(), eng::Size(kTile, 8));
    EXPECT_EQ(centres(), (std::vector<float>{412, 1436}));
    for (auto& s : layer->getSpriteVector()) {
        EXPECT_EQ(s->getPositionY(), kBandY);
        EXPECT_EQ(s->getParent(), layer.get());
    }
}

// The 100-wide image is stretched to 160 in x alone. The reported tile size is the stretched one,
// and placement uses it: centres at 80 and 240, half a tile and one and a half.
TEST_F(ScrollingLayerTest, StretchedTilesAreWiderAndStillEdgeToEdge) {
    image("small.png", 100, 50);
    layer->setStartPos(eng::Point(0, 10));
    layer->addSprite("small.png", true);
    layer->addSprite("small.png", true);
    EXPECT_FLOAT_EQ(layer->getTileSize().width, 160);
    EXPECT_FLOAT_EQ(layer->getTileSize().height, 50);
    EXPECT_FLOAT_EQ(layer->getSpriteVector()[0]->getScaleX(), 1.6f);
    EXPECT_FLOAT_EQ(layer->getSpriteVector()[0]->getScaleY(), 1.0f);
    EXPECT_EQ(centres(), (std::vector<float>{80, 240}));
    const auto quads = drawn();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].br.x, quads[1].bl.x, 1e-3) << "no gap and no overlap between stretched tiles";
}

TEST_F(ScrollingLayerTest, AMismatchedTileIsLoggedAndStillAddedAMissingImageAddsNothing) {
    image("narrow.png", 500, 8);
    layer->addSprite("a.png", false);
    eng::LogCapture log;
    layer->addSprite("narrow.png", false);
    EXPECT_EQ(log.count("Sprite content size do not Match with rest"), 1u);
    ASSERT_EQ(layer->getSpriteVector().size(), 2u);
    EXPECT_EQ(layer->getTileSize(), eng::Size(kTile, 8)) << "the first tile keeps the size";
    // Placed by the first tile's width, not its own: 1.5 x 1024 = 1536. Its own 500 points would
    // have put it at 1274.
    EXPECT_FLOAT_EQ(layer->getSpriteVector()[1]->getPositionX(), 1536);

    // Neither an unknown file nor a null name leaves an empty slot in the row or a child in the
    // layer, and neither counts as a size mismatch.
    layer->addSprite("no-such-tile.png", false);
    layer->addSprite(nullptr, false);
    EXPECT_EQ(layer->getSpriteVector().size(), 2u);
    EXPECT_EQ(layer->getChildrenCount(), 2u);
    EXPECT_EQ(log.count("Sprite content size do not Match with rest"), 1u);
}

TEST_F(ScrollingLayerTest, CrossingTheSecondTilesEdgeMovesTheFirstTileToTheEnd) {
    twoTiles();
    // 10 points a call: the call that takes the view from 1020 to 1030 crosses 1024.
    travel(1020, 10);
    EXPECT_EQ(order(), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(centres(), (std::vector<float>{512, 1536}));
    // The view passes the second tile's left edge at 1024, so the first tile moves right by two
    // tile widths, 512 + 2048 = 2560, and the other stays put.
    layer->UpdateCamera(eng::Point(10, 0));
    EXPECT_EQ(order(), (std::vector<std::string>{"b.png", "a.png"}));
    EXPECT_EQ(centres(), (std::vector<float>{1536, 2560}));
    EXPECT_FLOAT_EQ(layer->getViewOffset().x, 1030);
}

// The edge itself belongs to the tile on its right: at 1024 the wrap is done, at 1023 it is
// undone. Whole-number steps are exact in float, so the view really lands on the edge.
TEST_F(ScrollingLayerTest, TheWrapHappensExactlyWhenTheViewReachesTheEdge) {
    twoTiles();
    travel(1016, 8); // view at 1016
    layer->UpdateCamera(eng::Point(8, 0)); // lands exactly on 1024
    EXPECT_EQ(order(), (std::vector<std::string>{"b.png", "a.png"}));
    layer->UpdateCamera(eng::Point(-1, 0)); // 1023 is left of the new first tile's edge
    EXPECT_EQ(order(), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(centres(), (std::vector<float>{512, 1536}));
}

TEST_F(ScrollingLayerTest, MovingBackAndForthAcrossOneEdgeSwapsTheSameTwoTilesEachTime) {
    twoTiles();
    travel(1020, 10);
    // Three rounds with exact comparison: any drift in the positions, or a tile moved twice, would
    // add up and show.
    for (int round = 0; round < 3; ++round) {
        layer->UpdateCamera(eng::Point(10, 0)); // 1030
        EXPECT_EQ(order(), (std::vector<std::string>{"b.png", "a.png"})) << "round " << round;
        EXPECT_EQ(centres(), (std::vector<float>{1536, 2560}));
        layer->UpdateCamera(eng::Point(-10, 0)); // 1020
        EXPECT_EQ(order(), (std::vector<std::string>{"a.png", "b.png"})) << "round " << round;
        EXPECT_EQ(centres(), (std::vector<float>{512, 1536}));
    }
}

TEST_F(ScrollingLayerTest, MovingLeftFromTheStartBringsTheLastTileToTheFront) {
    twoTiles();
    // At -5 the view is left of the row's start, so the last tile moves back by two widths, 1536 -
    // 2048 = -512, and fills the stretch from -1024 to 0.
    layer->UpdateCamera(eng::Point(-5, 0));
    EXPECT_EQ(order(), (std::vector<std::string>{"b.png", "a.png"}));
    EXPECT_EQ(centres(), (std::vector<float>{-512, 512}));
}

TEST_F(ScrollingLayerTest, TheViewFollowsTheSpeedTimesTheMovement) {
    twoTiles(0.25f);
    layer->UpdateCamera(eng::Point(100, 0));
    EXPECT_FLOAT_EQ(layer->getViewOffset().x, 25);
    // The camera position is stored after scaling by the speed, so it reads 25 here, not the raw
    // 100.
    EXPECT_FLOAT_EQ(layer->getPrevPos().x, 25);
    const auto quads = drawn();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].bl.x, -25) << "the first tile is drawn 25 points further left";
    EXPECT_FLOAT_EQ(quads[1].bl.x, kTile - 25);
}

TEST_F(ScrollingLayerTest, TheScreenIsAlwaysCoveredHoweverFarTheViewGoes) {
    // Each call moves the view 9.7 x 0.75 = 7.275 points, so wraps fall at varying distances past
    // an edge. 2000 calls right reach about 14550, and 3000 back end near -7275.
    twoTiles(0.75f);
    // Right for a long way at an odd pace, then back past the start.
    auto covered = [&](int call) {
        const auto quads = drawn();
        // A failed ASSERT inside a lambda leaves just the lambda, so the loop goes on and later
        // samples still report.
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_LE(quads[0].bl.x, 0.01f) << "gap at the left edge after call " << call;
        EXPECT_NEAR(quads[0].br.x, quads[1].bl.x, 0.01f) << "tiles apart after call " << call;
        EXPECT_GE(quads[1].br.x, 1024 - 0.01f) << "gap at the right edge after call " << call;
    };
    for (int i = 0; i < 2000; ++i) {
        layer->UpdateCamera(eng::Point(9.7f, 0));
        if (i % 37 == 0) covered(i);
    }
    for (int i = 0; i < 3000; ++i) {
        layer->UpdateCamera(eng::Point(-9.7f, 0));
        if (i % 37 == 0) covered(2000 + i);
    }
    EXPECT_LT(layer->getViewOffset().x, -1000) << "the view went back past the start";
}

TEST_F(ScrollingLayerTest, ResetPositionsPutsTheTilesEdgeToEdgeAgainAfterAnyWrapping) {
    struct Case {
        const char* name;
        float distance, step;
    };
    // The cases end in both row orders: one wrap and five wraps left leave b.png first, while six
    // wraps right and no wrap leave a.png first.
    for (Case c : {Case{"one wrap right", 1100, 10}, Case{"many wraps right", 7000, 13},
                   Case{"wraps left", -5000, -11}, Case{"no wrap", 300, 3}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a new band, since a second twoTiles() on the old one would append to its
        // row. The scene holds the old layer until its children are removed.
        layer = ScrollingLayer::create();
        scene().removeAllChildren();
        scene().addChild(layer.get());
        twoTiles();
        travel(c.distance, c.step);
        const auto before = order();
        layer->ResetPositions();
        EXPECT_EQ(layer->getViewOffset(), eng::Vec2(0, 0));
        EXPECT_EQ(layer->getPrevPos(), eng::Point(0, 0));
        EXPECT_EQ(order(), before) << "the tiles keep their current order";
        EXPECT_EQ(centres(), (std::vector<float>{512, 1536}));
        const auto quads = drawn();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_FLOAT_EQ(quads[0].bl.x, 0);
        EXPECT_FLOAT_EQ(quads[1].bl.x, kTile);
        // And it scrolls on from there as a fresh band does.
        travel(1030, 10);
        // One more wrap from the reset state brings the tile that was last to the front, whichever
        // image it is.
        EXPECT_EQ(order().front(), before.back());
        EXPECT_EQ(centres(), (std::vector<float>{1536, 2560}));
    }
}

TEST_F(ScrollingLayerTest, VerticalMovementAccumulatesButNeverShows) {
    twoTiles(0.5f);
    const auto at0 = drawn();
    // 50 calls x 40 points x speed 0.5 = 1000 in the stored position, while the y of the view
    // stays 0.
    for (int i = 0; i < 50; ++i) layer->UpdateCamera(eng::Point(0, 40));
    EXPECT_FLOAT_EQ(layer->getPrevPos().y, 1000);
    EXPECT_FLOAT_EQ(layer->getViewOffset().y, 0);
    const auto after = drawn();
    ASSERT_EQ(after.size(), at0.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(Near(after[i].bl, at0[i].bl));
        EXPECT_TRUE(Near(after[i].tr, at0[i].tr));
    }
    EXPECT_EQ(centres(), (std::vector<float>{512, 1536}));
}

TEST_F(ScrollingLayerTest, TheSpriteVectorIsACopyAndTheLayerLetsGoOfItsTilesWhenDestroyed) {
    twoTiles();
    auto copy = layer->getSpriteVector();
    copy.clear();
    EXPECT_EQ(layer->getSpriteVector().size(), 2u);

    // These references keep the tiles alive past the layer, so what its destruction did to them
    // can be inspected.
    auto tiles = layer->getSpriteVector();
    scene().removeChild(layer.get());
    layer.reset(); // the last reference: the layer goes
    // Taken by reference, so the loop adds nothing to the count. A count of 1 means that both the
    // child list and the tile row let go, and a null parent that no pointer to the dead layer
    // remains.
    for (auto& t : tiles) {
        EXPECT_EQ(t->getParent(), nullptr);
        EXPECT_EQ(t->referenceCount(), 1) << "only this test still holds the tile";
    }
}

TEST_F(ScrollingLayerTest, SetPrevPosMovesTheCameraPositionTheNextUpdateStartsFrom) {
    twoTiles();
    layer->setPrevPos(eng::Point(1020, 0));
    EXPECT_EQ(layer->getViewOffset(), eng::Vec2(0, 0)) << "not shown until the next update";
    // The update adds to the stored position, 1020 + 10 = 1030, and the wrap check runs on that
    // result, so this one call also swaps the tiles.
    layer->UpdateCamera(eng::Point(10, 0));
    EXPECT_FLOAT_EQ(layer->getViewOffset().x, 1030);
    EXPECT_EQ(order(), (std::vector<std::string>{"b.png", "a.png"}));
}

// With a single tile there is nothing to swap with: the view runs to 3000, far past the tile's
// right edge at 1024, and the tile keeps its centre at 512.
TEST_F(ScrollingLayerTest, AOneTileLayerOnlyMovesItsView) {
    layer->addSprite("a.png", false);
    layer->setScrollingSpeed(1);
    travel(3000, 10);
    EXPECT_FLOAT_EQ(layer->getViewOffset().x, 3000);
    EXPECT_EQ(centres(), (std::vector<float>{512}));
}

} // namespace
