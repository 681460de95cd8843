// Level files that once aborted, crashed or exhausted the game, played through a real game
// scene: what the physics cannot hold never reaches it, the rest of the level plays, and
// the endless chain moves on over stages without platforms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameTestFixture.h"
#include "levels/XmlParsing.h"
#include "levels/GroundTiles.h"
#include "terrain/LineManager.h"
#include "terrain/RectangleManager.h"

namespace {

using gametest::GameTest;

const std::string kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="6000" PosY2="50"/>)";

std::string repeated(const std::string& record, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += record;
    return out;
}

class HostileLevelsTest : public GameTest {};

TEST_F(HostileLevelsTest, WhatThePhysicsCannotHoldIsLeftOutAndTheGroundPlays) {
    const struct {
        const char* name;
        std::string assets;
        std::string doctype = "";
    } cases[] = {
        {"platform corners at 1e30", R"(<Asset AssetType="Rectangle" PosX1="-1e30" PosY1="-1e30" PosX2="1e30"
            PosY2="-1e30" PosX3="1e30" PosY3="1e30" PosX4="-1e30" PosY4="1e30"/>)"},
        {"platform corners at the largest float", R"(<Asset AssetType="Rectangle" PosX1="-3.4028235e38" PosY1="50"
            PosX2="3.4028235e38" PosY2="50" PosX3="3.4028235e38" PosY3="80" PosX4="-3.4028235e38" PosY4="80"/>)"},
        {"a ground line up to 3e38", R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="6000" PosY2="3e38"/>)"},
        {"3.4e38 through an entity", R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="6000" PosY2="&big;"/>)",
         R"(<!DOCTYPE Level [<!ENTITY big "3.4e38">]>)"},
        {"20,000 identical ground lines", repeated(kGround, 20000)},
        {"a platform 2e10 wide", R"(<Asset AssetType="Rectangle" PosX1="0" PosY1="50" PosX2="2e10" PosY2="50"
            PosX3="2e10" PosY3="80" PosX4="0" PosY4="80"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("LevelData1.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + c.doctype + "<Level>" + kGround + c.assets + "</Level>");
        eng::LogCapture log;
        open(kCity, 1);
        frames(240);
        EXPECT_TRUE(log.contains("level: LevelData1.xml: ")) << "the skipped records are named";
        EXPECT_EQ(layer().getLineManager()->getLineArray().size(), 1u) << "the good ground is kept, once";
        EXPECT_LE(layer().getSpriteBatchNode()->getChildrenCount(), size_t(2 * kMaxGroundTiles));
        EXPECT_LT(world().GetBodyCount(), 100);
        const eng::Point p = layer().getPlayerPos();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_TRUE(runner().isOnGround()) << "he runs on the ground that was kept";
        scene.reset();
        eng::Director::purge();
    }
}

// Pieces made wider than any level file may ask for (the reader refuses those) still get a
// bounded row of tiles, and the count never leaves the int range.
TEST_F(HostileLevelsTest, PiecesWiderThanTheTileCapGetACappedRowOfTiles) {
    writeLevel(1, kGround);
    open(kCity, 1);
    frames(1);
    for (float width : {3.0e9f, 2.0e10f}) { // no world step follows: only the tiles are looked at
        SCOPED_TRACE(width);
        layer().getLineManager()->CreateLineBody({100.0f, 80.0f}, {100.0f + width, 80.0f}, false);
        const Line& line = *layer().getLineManager()->getLineArray().back();
        EXPECT_EQ(line.getFullTiles(), kMaxGroundTiles);
        EXPECT_EQ(line.getPlannedTiles().size(), size_t(kMaxGroundTiles + 1));
        layer().GetRectangleManager()->createRectangleBody({100.0f, 50.0f}, {100.0f, 80.0f}, {100.0f + width, 50.0f},
                                                           {100.0f + width, 80.0f}, false);
        EXPECT_EQ(layer().GetRectangleManager()->getRectangles().back()->getPlannedTiles().size(),
                  size_t(kMaxGroundTiles + 1));
    }
}

TEST_F(HostileLevelsTest, GroundAndPlatformsAtTheCoordinateLimitStillPlay) {
    // A ground line as long as the tile cap allows, ending at the largest x a file may use,
    // and a platform reaching the largest x and y; the runner is put on the line and runs.
    writeLevel(1, kGround + R"(<Asset AssetType="Line" PosX1="934464" PosY1="999000" PosX2="1000000" PosY2="999000"/>
        <Asset AssetType="Rectangle" PosX1="995000" PosY1="999900" PosX2="1000000" PosY2="999900"
               PosX3="1000000" PosY3="1000000" PosX4="995000" PosY4="1000000"/>)");
    eng::LogCapture log;
    open(kCity, 1);
    frames(2);
    EXPECT_TRUE(log.lines().empty() || !log.contains("skipped")) << ::testing::PrintToString(log.lines());
    ASSERT_EQ(layer().getLineManager()->getLineArray().size(), 2u);
    ASSERT_EQ(layer().GetRectangleManager()->getRectangles().size(), 1u);

    const float top = 999000.0f + 30.0f;
    placeRunner({990000.0f, top + 2.0f});
    frames(120);
    const eng::Point p = layer().getPlayerPos();
    EXPECT_GT(p.x, 990000.0f + 100.0f) << "he runs along it";
    EXPECT_NEAR(p.y, top, 40.0f) << "on it, not through it";
    EXPECT_TRUE(runner().isOnGround());
}

TEST_F(HostileLevelsTest, AJungleOfStagesWithoutPlatformsStillMovesOn) {
    // Every level: ground for the first stage, no platform, so every stage measures 0.
    for (int n = 1; n <= 24; ++n)
        writeLevel(n, R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="20000" PosY2="50"/>
            <Asset AssetType="Obstacle" PosX1="400" PosY1="60" Type="6"/>)");
    eng::LogCapture log;
    open(kJungle, 1);
    frames(2);
    for (const auto& stage : layer().getStageWidths()) EXPECT_EQ(stage.width, levellimits::kMinStageWidth);
    EXPECT_EQ(log.count("stages narrower than 480 units are measured as that wide"), 1u);

    int chains = 0;
    float trackEnd = layer().getTrackEnd();
    const int steps = 600;
    for (int i = 0; i < steps; ++i) {
        placeRunner({80.0f + 8.0f * float(i), 82.0f});
        frames(1);
        if (layer().getTrackEnd() != trackEnd) ++chains;
        trackEnd = layer().getTrackEnd();
    }
    const float travelled = 8.0f * float(steps);
    // One stage per minimum width travelled, plus the lookahead chained at the start.
    EXPECT_LE(chains, int((travelled + 480.0f * gametest::kFx) / levellimits::kMinStageWidth) + 2);
    EXPECT_GT(layer().getTrackEnd(), layer().getPlayerPos().x) << "the track stays ahead of the runner";
}

} // namespace
