// Ground lines through a running game scene: the tiles a segment gets, its three edges,
// and the manager's streaming by distance from the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "terrain/BodyTags.h"
#include "GameTestFixture.h"
#include "terrain/LineManager.h"

namespace {

using gametest::GameTest;
using gametest::kFx;
using gametest::kFy;

class GroundLinesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writeLevel(1, "");
        open(kCity, 1);
        frames(1);
        world().SetGravity(b2Vec2(0, 0)); // the runner stays where a test puts him
    }
    LineManager& lines() const { return *layer().getLineManager(); }
    Line& add(eng::Point s, eng::Point e) const {
        lines().CreateLineBody(s, e, false);
        return *lines().getLineArray().back();
    }
};

TEST_F(GroundLinesTest, TilesCoverTheSegmentInFullTilesPlusOneRest) {
    const struct {
        float x0, x1;
        int full;
        float restWidth; // grid units
    } cases[] = {
        {100, 200, 0, 100},  // shorter than a tile: one tile as wide as the segment
        {100, 356, 2, 0},    // exactly two tiles: two full ones and one of width 0
        {-50, 350, 3, 16},   // three and a bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1 - c.x0);
        const float y = 80;
        Line& line = add({c.x0, y}, {c.x1, y});
        const auto& planned = line.getPlannedTiles();
        ASSERT_EQ(line.getFullTiles(), c.full);
        ASSERT_EQ(planned.size(), size_t(c.full + 1));
        for (int i = 0; i < c.full; ++i) {
            EXPECT_NEAR(planned[i].size.width, 128 * kFx, 1e-3);
            EXPECT_NEAR(planned[i].centre.x, (c.x0 + 128 * (i + 1) - 64) * kFx, 1e-2);
        }
        EXPECT_NEAR(planned.back().size.width, c.restWidth * kFx, 1e-2);
        EXPECT_NEAR(planned.back().centre.x, (c.x0 + (c.x1 - c.x0) / 2) * kFx + c.full * 64 * kFx, 1e-2);

        // On screen: every tile a sprite of the ground batch where it was planned.
        line.ShowLine();
        const auto& tiles = line.getLineSprArray();
        ASSERT_EQ(tiles.size(), planned.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            const auto& t = tiles[i];
            EXPECT_EQ(t->getParent(), layer().getSpriteBatchNode());
            EXPECT_EQ(t->getLocalZOrder(), 3);
            EXPECT_NEAR(t->getTextureRect().size.width, planned[i].size.width, 1e-3);
            EXPECT_NEAR(t->getTextureRect().size.height, 2 * y * kFy, 1e-3) << "from y down to -y";
            EXPECT_EQ(t->getPositionX(), planned[i].centre.x);
            EXPECT_EQ(t->getPositionY(), 0.0f);
        }
    }
}

// A line far longer than the screen: only the tiles near the view are scene nodes, and
// whatever the view shows of the line is covered by them, frame after frame.
TEST_F(GroundLinesTest, FarGroundCostsNoSceneNodesAndTheViewIsAlwaysCovered) {
    Line& line = add({-100, 80}, {60000, 80});
    ASSERT_GT(line.getPlannedTiles().size(), 400u);
    const size_t others = layer().getSpriteBatchNode()->getChildrenCount() - line.getLineSprArray().size();
    size_t mostMade = 0;
    for (float x = 100; x < 59000; x += 731) {
        placeRunner({x, 300});
        frames(1);
        const eng::Rect view = layer().getGroundView();
        ASSERT_GT(view.size.width, 0.0f);
        const auto& tiles = line.getLineSprArray();
        mostMade = std::max(mostMade, tiles.size());
        EXPECT_EQ(layer().getSpriteBatchNode()->getChildrenCount(), others + tiles.size());
        // The made tiles, left to right, leave no gap across the view.
        std::vector<eng::Rect> boxes;
        for (const auto& t : tiles) {
            ASSERT_TRUE(t->isVisible());
            boxes.push_back(t->getBoundingBox());
        }
        std::sort(boxes.begin(), boxes.end(), [](const eng::Rect& a, const eng::Rect& b) { return a.getMinX() < b.getMinX(); });
        float covered = view.getMinX();
        for (const auto& b : boxes)
            if (b.getMinX() <= covered + 0.01f) covered = std::max(covered, b.getMaxX());
        EXPECT_GE(covered, std::min(view.getMaxX(), 60000 * kFx)) << "runner at " << x;
    }
    // Tiles are made within a view's width of the view and go two views' widths away: five
    // views' width of tiles at most (and one more at either end), whatever the length.
    EXPECT_LE(mostMade, size_t(5 * 1024 / (128 * kFx)) + 2);
    EXPECT_GT(mostMade, 0u);
}

TEST_F(GroundLinesTest, SurfaceAndTwoWallsAreTwoSidedEdgesTaggedLine) {
    Line& line = add({100, 80}, {300, 120});
    b2Body* body = line.getLineBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_STREQ(getClassName(body), "Line");
    EXPECT_EQ(bodyOwner<Line>(body), &line);
    struct Edge {
        b2Vec2 a, b;
        float friction;
    };
    const Edge expected[] = {
        {{100 / 32.f, 80 / 32.f}, {300 / 32.f, 120 / 32.f}, 1.0f},  // surface
        {{100 / 32.f, 80 / 32.f}, {100 / 32.f, -80 / 32.f}, 0.0f},  // left wall
        {{300 / 32.f, -120 / 32.f}, {300 / 32.f, 120 / 32.f}, 0.0f}, // right wall
    };
    int n = 0;
    // Box2D lists the fixture added last first.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext(), ++n) {
        ASSERT_LT(n, 3);
        const Edge& e = expected[2 - n];
        ASSERT_EQ(f->GetShape()->GetType(), b2Shape::e_edge);
        const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
        EXPECT_FALSE(edge->m_oneSided);
        EXPECT_NEAR(edge->m_vertex1.x, e.a.x, 1e-5);
        EXPECT_NEAR(edge->m_vertex1.y, e.a.y, 1e-5);
        EXPECT_NEAR(edge->m_vertex2.x, e.b.x, 1e-5);
        EXPECT_NEAR(edge->m_vertex2.y, e.b.y, 1e-5);
        EXPECT_EQ(f->GetFriction(), e.friction);
        EXPECT_EQ(f->GetDensity(), 1.0f);
        EXPECT_EQ(BodyTag::of(f), BodyTag::of(body));
    }
    EXPECT_EQ(n, 3);
}

TEST_F(GroundLinesTest, FarAheadSleepsWithTilesDrawnAndBehindIsDroppedAtOneHundred) {
    placeRunner({1000, 100});
    Line& ahead = add({1600, 80}, {1800, 80});  // 600 ahead
    Line& edge = add({1500, 80}, {1700, 80});   // exactly 500 ahead: kept awake
    add({700, 80}, {901, 80});                  // ends 99 behind
    add({700, 80}, {900, 80});                  // ends 100 behind
    frames(1);
    const auto& all = lines().getLineArray();
    ASSERT_EQ(all.size(), 3u) << "the segment ending 100 behind is gone";
    EXPECT_EQ(all[2]->getEndPos().x, 901.0f);
    EXPECT_FALSE(ahead.getLineBody()->IsEnabled());
    for (const auto& t : ahead.getLineSprArray()) EXPECT_TRUE(t->isVisible());
    EXPECT_TRUE(edge.getLineBody()->IsEnabled());
    EXPECT_TRUE(all[2]->getLineBody()->IsEnabled());

    placeRunner({1101, 100}); // now 499 before the far one
    frames(1);
    EXPECT_TRUE(ahead.getLineBody()->IsEnabled());
    EXPECT_EQ(lines().getLineArray().size(), 2u);
}

// A long level streamed while the runner is carried forward, back to an earlier point (as
// a continue from a checkpoint does) and on again: every frame, every segment he has not
// left behind has its body on exactly when its start is at most 500 ahead, and its tiles.
TEST_F(GroundLinesTest, EverySegmentOfALongLevelFollowsTheRulesInEveryFrameForwardAndBack) {
    for (int i = 0; i < 80; ++i) add({1000.0f + 200 * float(i), 80}, {1150.0f + 200 * float(i), 80});
    std::vector<float> path;
    for (float x = 100; x < 6100; x += 37) path.push_back(x);
    for (float x = 6100; x > 2600; x -= 700) path.push_back(x);
    for (float x = 2600; x < 17500; x += 53) path.push_back(x);
    size_t checked = 0;
    for (float x : path) {
        placeRunner({x, 300});
        frames(1);
        const float p = layer().getPlayerPos().x;
        for (const auto& line : lines().getLineArray()) {
            ++checked;
            ASSERT_LT(p - line->getEndPos().x, 100.0f) << "kept 100 or more behind, at " << p;
            ASSERT_EQ(line->getLineBody()->IsEnabled(), line->getStartPos().x - p <= 500.0f)
                << "segment at " << line->getStartPos().x << ", runner at " << p;
            for (const auto& t : line->getLineSprArray()) ASSERT_TRUE(t->isVisible());
        }
    }
    EXPECT_GT(checked, 10000u);
    EXPECT_EQ(lines().getLineArray().size(), 0u) << "all behind him at the end";
}

TEST_F(GroundLinesTest, DestroyingALineRemovesItsTilesAndItsBody) {
    const int bodies = world().GetBodyCount();
    const size_t tiles = layer().getSpriteBatchNode()->getChildrenCount();
    Line& line = add({0, 80}, {1000, 80});
    line.ShowLine();
    EXPECT_EQ(world().GetBodyCount(), bodies + 1);
    ASSERT_FALSE(line.getLineSprArray().empty());
    EXPECT_EQ(layer().getSpriteBatchNode()->getChildrenCount(), tiles + line.getLineSprArray().size());
    lines().RemoveAllObjects();
    EXPECT_EQ(world().GetBodyCount(), bodies);
    EXPECT_EQ(layer().getSpriteBatchNode()->getChildrenCount(), tiles);
}

TEST_F(GroundLinesTest, RestartRebuildsTheGroundOnceInsteadOfDoublingIt) {
    writeLevel(1, R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="700" PosY2="50"/>
                     <Asset AssetType="Line" PosX1="800" PosY1="50" PosX2="1500" PosY2="50"/>)");
    layer().LoadLevel();
    frames(1);
    EXPECT_EQ(lines().getLineArray().size(), 2u);
    const int bodies = world().GetBodyCount();
    layer().LoadLevel();
    frames(1);
    EXPECT_EQ(lines().getLineArray().size(), 2u);
    EXPECT_EQ(world().GetBodyCount(), bodies);
}

} // namespace
