// Platforms in a real game scene, frames driven: tiles and edges, landing on the top and
// being stopped by the left side (and nothing on the right), hiding and dropping by
// distance, chaining, and removing all while the saved records stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terrain/BodyTags.h"
#include "GameTestFixture.h"
#include "terrain/RectangleManager.h"

namespace {

using gametest::GameTest;
using gametest::kFx;
using gametest::kFy;

constexpr const char* kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="9000" PosY2="50"/>)";

class PlatformTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writeLevel(1, kGround);
        open(kCity, 1);
        frames(1);
        ASSERT_NE(runner().getPlayerBody(), nullptr);
    }
    RectangleManager& rects() const { return *layer().GetRectangleManager(); }
    // A platform from x0 to x1 with its underside at y0 and its top at y1 (grid units).
    Rectangle& platform(float x0, float x1, float y0, float y1) {
        rects().createRectangleBody({x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}, false);
        return *rects().getRectangles().back();
    }
    b2Body* body() const { return runner().getPlayerBody(); }
};

TEST_F(PlatformTest, TilesOfTheGroundTextureOverlapByFivePointsAndOneMoreTileAlways) {
    struct Case {
        float width;
        int full;
        float restWidth; // points, without the overlap
    } cases[] = {{100, 0, 100 * kFx}, {128, 1, 0}, {300, 2, 44 * kFx}};
    const size_t groundTiles = layer().getSpriteBatchNode()->getChildren().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Rectangle& r = platform(300, 300 + c.width, 110, 150);
        EXPECT_EQ(r.getFullTiles(), c.full);
        const auto& planned = r.getPlannedTiles();
        ASSERT_EQ(planned.size(), static_cast<size_t>(c.full + 1));
        for (int i = 0; i < c.full; ++i) {
            EXPECT_NEAR(planned[i].size.width, 128 * kFx + 5, 1e-3);
            EXPECT_NEAR(planned[i].centre.x, 300 * kFx + (128 * (i + 1) - 64) * kFx, 1e-2);
        }
        EXPECT_NEAR(planned.back().size.width, c.restWidth + 5, 1e-2);
        // Near the view, shown: every tile a sprite of the ground batch where it was planned.
        r.UnHideRectangle(eng::Point());
        const auto& tiles = r.getRectangularSprArray();
        ASSERT_EQ(tiles.size(), planned.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            const auto& t = tiles[i];
            EXPECT_NEAR(t->getTextureRect().size.width, planned[i].size.width, 1e-3);
            EXPECT_EQ(t->getPositionX(), planned[i].centre.x);
            EXPECT_NEAR(t->getTextureRect().size.height, 40 * kFy, 1e-3);
            EXPECT_NEAR(t->getPositionY(), 130 * kFy, 1e-2) << "centred on the platform's height";
            EXPECT_EQ(t->getParent(), layer().getSpriteBatchNode());
            EXPECT_EQ(t->getLocalZOrder(), 3);
        }
        rects().RemoveAllRectangularObjects();
        EXPECT_EQ(layer().getSpriteBatchNode()->getChildren().size(), groundTiles)
            << "the platform took its tiles with it";
    }
}

TEST_F(PlatformTest, ThreeEdgesAndNoRightSide) {
    Rectangle& r = platform(400, 700, 110, 150);
    b2Body* b = r.getRectBody();
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(getClassName(b), "Rectangle");
    EXPECT_EQ(b->GetType(), b2_staticBody);
    struct Edge {
        b2Vec2 a, b;
        float friction;
    };
    std::vector<Edge> edges;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        ASSERT_EQ(f->GetShape()->GetType(), b2Shape::e_edge);
        const auto* e = static_cast<const b2EdgeShape*>(f->GetShape());
        edges.push_back({e->m_vertex1, e->m_vertex2, f->GetFriction()});
    }
    ASSERT_EQ(edges.size(), 3u);
    // Box2D lists the fixture added last first: bottom, left side, top.
    auto same = [](b2Vec2 v, float x, float y) { return std::abs(v.x * 32 - x) < 1e-3 && std::abs(v.y * 32 - y) < 1e-3; };
    EXPECT_TRUE(same(edges[2].a, 400, 150) && same(edges[2].b, 700, 150)) << "top";
    EXPECT_EQ(edges[2].friction, 1.0f);
    EXPECT_TRUE(same(edges[1].a, 400, 150) && same(edges[1].b, 400, 110)) << "left side";
    EXPECT_EQ(edges[1].friction, 0.0f);
    EXPECT_TRUE(same(edges[0].a, 400, 110) && same(edges[0].b, 700, 110)) << "bottom";
    EXPECT_EQ(edges[0].friction, 0.0f);
}

TEST_F(PlatformTest, TheRunnerLandsOnTheTopIsStoppedByTheLeftSideAndPassesOutOnTheRight) {
    // A block standing on the ground, and one floating platform to land on.
    platform(600, 900, 80, 110);
    platform(200, 400, 140, 150);
    placeRunner({250, 200});
    for (int i = 0; i < 60 && !runner().isOnGround(); ++i) frames(1);
    ASSERT_TRUE(runner().isOnGround());
    EXPECT_NEAR(runner().getPlayerPos().y, 150.0f, 0.5f) << "on the top edge";
    EXPECT_TRUE(layer().getFirstTouch());

    placeRunner({500, 80});
    frames(60);
    EXPECT_LT(runner().getPlayerPos().x, 600.0f) << "the left side holds him";
    EXPECT_NEAR(body()->GetLinearVelocity().x, 8.0f, 1e-3) << "still pushing on";

    // Inside the block, moving right: nothing stops him at x 900.
    b2World& w = world();
    w.SetGravity(b2Vec2(0, 0));
    placeRunner({700, 85});
    body()->SetLinearVelocity(b2Vec2(8, 0));
    frames(60);
    EXPECT_GT(runner().getPlayerPos().x, 900.0f);
}

TEST_F(PlatformTest, HiddenMoreThan500xFactorAheadDroppedOnce100xFactorBehind) {
    // Held still in the air, so his x stays put.
    world().SetGravity(b2Vec2(0, 0));
    placeRunner({100, 300});
    frames(1);
    ASSERT_FALSE(runner().isOnGround());
    const float x = runner().getPlayerPos().x;
    Rectangle& hidden = platform(x + 500 * kFx + 1, x + 500 * kFx + 300, 110, 150);
    Rectangle& shown = platform(x + 500 * kFx, x + 500 * kFx + 300, 160, 200);
    frames(1);
    ASSERT_EQ(runner().getPlayerPos().x, x);
    EXPECT_FALSE(hidden.getRectBody()->IsEnabled());
    EXPECT_TRUE(shown.getRectBody()->IsEnabled());
    // Both lie beyond what the view can reach soon: no tile of theirs is a scene node yet.
    EXPECT_TRUE(hidden.getRectangularSprArray().empty());
    EXPECT_TRUE(shown.getRectangularSprArray().empty());

    // The pause screen hides every platform; the next update shows the near ones again.
    rects().HideRectangles();
    EXPECT_FALSE(shown.getRectBody()->IsEnabled());
    frames(1);
    EXPECT_TRUE(shown.getRectBody()->IsEnabled());

    // Dropped in the first update that finds him 100 · mXOffsetFactor past the upper right corner.
    rects().RemoveAllRectangularObjects();
    world().SetGravity(b2Vec2(0, -15));
    platform(200, 300, 110, 150);
    placeRunner({300 + 100 * kFx - 20, 80});
    float before = 0;
    for (int i = 0; i < 30 && !rects().getRectangles().empty(); ++i) {
        before = runner().getPlayerPos().x;
        frames(1);
    }
    ASSERT_TRUE(rects().getRectangles().empty());
    EXPECT_LT(before - 300, 100 * kFx);
    EXPECT_GE(runner().getPlayerPos().x - 300, 100 * kFx);
}

// Platforms along a long stretch, the runner carried forward, back and on again (held in
// the air above them): every frame each platform is shown (body on, every tile visible)
// exactly when its upper left corner is at most 500 · mXOffsetFactor ahead, hidden
// otherwise, and gone once he is 100 · mXOffsetFactor past its upper right one.
TEST_F(PlatformTest, EveryPlatformOfALongStretchFollowsTheRulesInEveryFrameForwardAndBack) {
    world().SetGravity(b2Vec2(0, 0));
    rects().RemoveAllRectangularObjects();
    for (int i = 0; i < 40; ++i) platform(1500.0f + 400 * float(i), 1800.0f + 400 * float(i), 110, 150);
    std::vector<float> path;
    for (float x = 100; x < 7000; x += 41) path.push_back(x);
    for (float x = 7000; x > 3000; x -= 900) path.push_back(x);
    for (float x = 3000; x < 19000; x += 59) path.push_back(x);
    for (float x : path) {
        placeRunner({x, 300});
        frames(1);
        const float p = layer().getPlayerPos().x;
        for (const auto& r : rects().getRectangles()) {
            ASSERT_LT(p - r->getEnd1Position().x, 100 * kFx) << "kept past the drop line, at " << p;
            const bool shown = r->getStart1Position().x - p <= 500 * kFx;
            ASSERT_EQ(r->getRectBody()->IsEnabled(), shown) << "platform at " << r->getStart1Position().x;
            for (const auto& t : r->getRectangularSprArray()) ASSERT_EQ(t->isVisible(), shown);
        }
    }
    EXPECT_TRUE(rects().getRectangles().empty());
}

// A platform longer than the screen, hidden by the pause screen and shown by the next
// update: every tile near the view comes back, and those he runs into later are made shown.
TEST_F(PlatformTest, APlatformWiderThanTheViewShowsEveryTileAgainAfterThePause) {
    world().SetGravity(b2Vec2(0, 0));
    placeRunner({100, 300});
    Rectangle& wide = platform(200, 6200, 110, 150);
    frames(1);
    ASSERT_GT(wide.getRectangularSprArray().size(), 5u);
    rects().HideRectangles();
    for (const auto& t : wide.getRectangularSprArray()) ASSERT_FALSE(t->isVisible());
    frames(1);
    for (const auto& t : wide.getRectangularSprArray()) EXPECT_TRUE(t->isVisible());
    for (float x : {1500.0f, 3000.0f, 5000.0f}) {
        placeRunner({x, 300});
        frames(1);
        const eng::Rect view = layer().getGroundView();
        bool coversRunner = false;
        for (const auto& t : wide.getRectangularSprArray()) {
            EXPECT_TRUE(t->isVisible());
            const eng::Rect box = t->getBoundingBox();
            if (box.getMinX() <= view.getMidX() && box.getMaxX() >= view.getMidX()) coversRunner = true;
        }
        EXPECT_TRUE(coversRunner) << "at " << x;
    }
}

TEST_F(PlatformTest, ChainedRecordsWithinReachAreBuiltInTheSameFrameAndSavedOnesStay) {
    placeRunner({100, 80});
    const int level = layer().getInfiniteLevel();
    rects().SavetoActualArray(level, {1600, 110}, {1600, 150}, {1700, 110}, {1700, 150}); // further still
    rects().SavetoActualArray(level, {0, 110}, {0, 150}, {300, 110}, {300, 150});
    rects().SavetoActualArray(level, {500, 110}, {500, 150}, {700, 110}, {700, 150});
    rects().SavetoActualArray(level, {1200, 110}, {1200, 150}, {1400, 110}, {1400, 150}); // beyond 490 · factor
    rects().SavetoActualArray(level + 1, {0, 110}, {0, 150}, {300, 110}, {300, 150});     // another level
    rects().setStageWidth(2000);
    ASSERT_EQ(rects().getPendingRecords().size(), 4u);
    frames(1);
    ASSERT_EQ(rects().getRectangles().size(), 2u);
    EXPECT_EQ(rects().getRectangles()[0]->getStartPosition(), eng::Point(2000, 110));
    EXPECT_EQ(rects().getRectangles()[1]->getEnd1Position(), eng::Point(2700, 150));
    EXPECT_EQ(rects().getRectangles()[1]->getStageLevel(), level);
    EXPECT_EQ(rects().getPendingRecords().size(), 2u);
    // The nearer of the two waiting records comes when he reaches it, though saved later.
    placeRunner({1200 - 490 * kFx + 2, 80});
    frames(1);
    ASSERT_EQ(rects().getRectangles().size(), 3u);
    EXPECT_EQ(rects().getRectangles()[2]->getStartPosition(), eng::Point(3200, 110));
    ASSERT_EQ(rects().getPendingRecords().size(), 1u);
    EXPECT_EQ(rects().getPendingRecords()[0].p1.x, 1600.0f);

    rects().RemoveAllRectangularObjects();
    EXPECT_TRUE(rects().getRectangles().empty());
    EXPECT_TRUE(rects().getPendingRecords().empty());
    EXPECT_EQ(rects().getSavedRecords().size(), 5u) << "saved records stay for the next chaining";
}

} // namespace
