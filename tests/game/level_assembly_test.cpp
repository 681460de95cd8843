// Level assembly and the endless chain over real level files: what each record becomes,
// measuring the 24 stages, the level bag, when a stage is chained and where, the
// managers' streaming of a chained stage, and the "StoredLevel"/"CurrentLevel" rules.
//
// The 24 fixture stages: level 1 is 2000 wide (two platforms), level n > 1 is
// 1200 + 50·n wide, with a platform from x 40, a star at 300 + n and a rope from 700.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "GameTestFixture.h"
#include "terrain/LineManager.h"
#include "obstacles/ObstacleManager.h"
#include "terrain/RectangleManager.h"
#include "terrain/RopeManager.h"

namespace {

using gametest::GameTest;
using gametest::kFx;

// Must match the level files the fixture writes. Level 7 is 1200 + 350 = 1550 wide and level 24 is
// 2400; the narrowest is level 2 with 1300. All are whole numbers, so the tests can compare them
// exactly.
float fixtureWidth(int level) { return level == 1 ? 2000.0f : 1200.0f + 50.0f * level; }

// The accessors ask the current layer for its managers on each call, so they stay right after a
// scene is torn down and another opened. Do not keep the references they return across such a
// change.
class AssemblyTest : public GameTest {
protected:
    RectangleManager& rects() const { return *layer().GetRectangleManager(); }
    RopeManager& ropes() const { return *layer().GetRopeManager(); }
    ObstacleManager& obstacles() const { return *layer().getObstacleManager(); }
    LineManager& lines() const { return *layer().getLineManager(); }

    // A jungle scene starting with stage `stored`, its runner's body made and gravity off
    // so tests can put him anywhere.
    void jungle(int stored) {
        // Must be stored before the scene opens, since this and not the level passed to open()
        // decides the jungle's first stage: jungle(5) starts with stage 5 although open() is given
        // 1.
        store->setIntegerForKey("StoredLevel", stored);
        open(kJungle, 1);
        frames(1);
        world().SetGravity(b2Vec2(0, 0));
    }
};

TEST_F(AssemblyTest, CityRecordsGoToTheManagerOfTheirKind) {
    // One record of each known kind and one of an unknown kind. The unknown one must be passed
    // over without disturbing the others, so every manager ends up with exactly one record.
    writeLevel(3, R"(
      <Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="900" PosY2="70"/>
      <Asset AssetType="Rectangle" PosX1="100" PosY1="100" PosX2="400" PosY2="100" PosX3="400" PosY3="140" PosX4="100" PosY4="140"/>
      <Asset AssetType="RopePillar" PosX1="500" PosY1="150" PosX2="740" PosY2="160"/>
      <Asset AssetType="Obstacle" PosX1="600" PosY1="60" PosX2="800" PosY2="65" Type="31"/>
      <Asset AssetType="Trampoline" PosX1="10" PosY1="10"/>)");
    open(kCity, 3);
    ASSERT_EQ(lines().getLineArray().size(), 1u);
    // Loading raises every y by 30 and leaves x alone: 50 becomes 80 and 70 becomes 100. The same
    // shift shows in all the records below.
    EXPECT_EQ(lines().getLineArray()[0]->getStartPos(), eng::Point(-100, 80));
    EXPECT_EQ(lines().getLineArray()[0]->getEndPos(), eng::Point(900, 100));
    ASSERT_EQ(rects().getPlacedRecords().size(), 1u);
    // The file lists the corners going round the rectangle, while the record pairs them by side.
    // The file's second corner (400, 100) therefore ends up as p3, its third as p4 and its fourth
    // as p2.
    const StrRectangle r = rects().getPlacedRecords()[0];
    // start (lower left), start1 (upper left), end (lower right), end1 (upper right).
    EXPECT_EQ(r.p1, eng::Point(100, 130));
    EXPECT_EQ(r.p2, eng::Point(100, 170));
    EXPECT_EQ(r.p3, eng::Point(400, 130));
    EXPECT_EQ(r.p4, eng::Point(400, 170));
    ASSERT_EQ(ropes().getPlacedRecords().size(), 1u);
    EXPECT_EQ(ropes().getPlacedRecords()[0].start, eng::Point(500, 180));
    EXPECT_EQ(ropes().getPlacedRecords()[0].end, eng::Point(740, 190));
    ASSERT_EQ(obstacles().getPlacedRecords().size(), 1u);
    EXPECT_EQ(obstacles().getPlacedRecords()[0].position, eng::Point(600, 90));
    EXPECT_EQ(obstacles().getPlacedRecords()[0].secondPoint, eng::Point(800, 95));
    EXPECT_EQ(obstacles().getPlacedRecords()[0].type, 31);
    EXPECT_TRUE(rects().getSavedRecords().empty()) << "the city theme saves nothing";
    // The rectangle's right edge alone sets this: the line to 900, the obstacle's second point at
    // 800 and the rope to 740 do not push the track end beyond 400.
    EXPECT_EQ(layer().getTrackEnd(), 400.0f) << "both bounds start at 0";
    // Stage widths are needed only for the endless chain, so the city measures none.
    EXPECT_EQ(layer().getStageWidths().size(), 0u);
}

TEST_F(AssemblyTest, JungleSceneMeasuresAllTwentyFourStagesAndSavesAllButLines) {
    jungle(5);
    const auto& widths = layer().getStageWidths();
    // The list is in level order from 1, so level n sits at index n - 1.
    ASSERT_EQ(widths.size(), 24u);
    for (int level = 1; level <= 24; ++level) {
        EXPECT_EQ(widths[level - 1].level, level);
        EXPECT_EQ(widths[level - 1].width, fixtureWidth(level)) << level;
    }
    EXPECT_TRUE(store->getBoolForKey("JungleFirstTime"));
    // 4 from level 1 and 1 from each of the other 23 levels make 27. These saved records are the
    // stock from which chained stages are later supplied.
    EXPECT_EQ(rects().getSavedRecords().size(), 27u); // four in level 1, one in each other
    EXPECT_EQ(ropes().getSavedRecords().size(), 24u);
    ASSERT_EQ(obstacles().getSavedRecords().size(), 24u);
    for (const auto& o : obstacles().getSavedRecords())
        EXPECT_EQ(o.position.x, o.level == 1 ? 600.0f : 300.0f + o.level) << o.level;
    // The stage itself was built from its file, ground lines included.
    ASSERT_EQ(lines().getLineArray().size(), 1u);
    EXPECT_EQ(lines().getLineArray()[0]->getEndPos().x, fixtureWidth(5));
    EXPECT_EQ(layer().getTrackEnd(), fixtureWidth(5));
    EXPECT_EQ(layer().getInfiniteLevel(), 5);
}

TEST_F(AssemblyTest, BagYieldsEveryLevelOncePerTwentyFourDraws) {
    jungle(5);
    EXPECT_EQ(layer().getLevelBagSize(), 0u) << "a stored start level draws nothing";
    // Looks at the first number the seed yields and then seeds again, so the bag draws that same
    // number. Nothing that calls random() may come between the second seeding and the first draw.
    srandom(2024);
    const long first = random();
    srandom(2024);
    for (int round = 0; round < 3; ++round) {
        // A fresh set for each round of 24. insert() reports false for a level already seen, so a
        // repeat fails at the draw where it happens.
        std::set<int> seen;
        for (int i = 0; i < 24; ++i) {
            const int level = layer().getlevelNumber();
            // Only the very first draw is predicted, while the bag still holds 1 to 24 in order.
            // If random() gave 50, the index would be 2 and the level 3.
            if (round == 0 && i == 0) {
                EXPECT_EQ(level, int(first % 24) + 1) << "index random() mod 24 of 1..24";
            }
            EXPECT_GE(level, 1);
            EXPECT_LE(level, 24);
            EXPECT_TRUE(seen.insert(level).second) << "level " << level << " twice in one round";
            // The bag is empty before each round and is filled by the round's first draw, which
            // leaves 23; the last draw leaves 0 again.
            EXPECT_EQ(layer().getLevelBagSize(), size_t(23 - i));
        }
    }
}

TEST_F(AssemblyTest, ChainingFiresWithinOneScreenOfTheTrackEndAndRearmsPastTheMark) {
    jungle(7);
    const float end0 = fixtureWidth(7); // 1550
    ASSERT_EQ(layer().getTrackEnd(), end0);
    const float screen = 480 * kFx; // 1024

    // This is x 526, exactly 1024 points before the end at 1550. The distance has to be less than
    // a screen, so nothing may happen yet, while half a point further on it must.
    placeRunner({end0 - screen, 80});
    // Called directly and not through a frame, so the runner is still exactly where he was put.
    layer().CheckingLevelReached();
    EXPECT_FALSE(layer().isNextLevelQueued()) << "exactly one screen away is not yet within";
    EXPECT_EQ(layer().getTrackEnd(), end0);

    placeRunner({end0 - screen + 0.5f, 80});
    layer().CheckingLevelReached();
    ASSERT_TRUE(layer().isNextLevelQueued());
    EXPECT_TRUE(layer().isChainingStarted());
    const int n1 = layer().getInfiniteLevel();
    // The mark is the old track end, the seam between the two stages. Until he reaches it no other
    // stage may be chained, however often the check runs.
    EXPECT_EQ(layer().getChainMark(), end0);
    EXPECT_EQ(layer().getChainedOffset(), end0);
    const float end1 = end0 + fixtureWidth(n1);
    EXPECT_EQ(layer().getTrackEnd(), end1);

    // Stage n1 is short enough that the runner is within a screen of its end before he
    // passes the chain mark; nothing fires until he does.
    placeRunner({end0 - 1, 80});
    layer().CheckingLevelReached();
    EXPECT_TRUE(layer().isNextLevelQueued());
    EXPECT_EQ(layer().getTrackEnd(), end1);
    // Standing exactly on the mark is enough, unlike the distance test above, which excludes its
    // limit. No stage is chained at this point, because even the narrowest one, 1300 wide, puts
    // the new end more than a screen away.
    placeRunner({end0, 80});
    layer().CheckingLevelReached();
    EXPECT_FALSE(layer().isNextLevelQueued()) << "re-armed at the chain mark";
    EXPECT_EQ(layer().getTrackEnd(), end1);

    // 1023 points before the new end. As every stage is at least 1300 wide, this spot also lies
    // past the mark, so the chain is armed when the check runs.
    placeRunner({end1 - screen + 1, 80});
    layer().CheckingLevelReached();
    EXPECT_TRUE(layer().isNextLevelQueued());
    EXPECT_EQ(layer().getChainedOffset(), end1);
    EXPECT_EQ(layer().getTrackEnd(), end1 + fixtureWidth(layer().getInfiniteLevel()));
}

TEST_F(AssemblyTest, RunningOnChainsStagesEndToEnd) {
    jungle(7);
    float expectedEnd = layer().getTrackEnd();
    std::vector<int> drawn;
    float x = 100;
    // Moves him on by 200 each step until 30 stages are chained. Thirty stages of the greatest
    // width, 2400, take about 360 steps, so the limit of 2000 only stops a chain that has stalled.
    for (int step = 0; step < 2000 && drawn.size() < 30; ++step) {
        placeRunner({x, 80});
        const float before = layer().getTrackEnd();
        frames(1);
        // A changed track end is the sign that a stage was chained in this frame. Comparing the
        // offset with the end from before the frame would also expose two stages chained at once.
        if (layer().getTrackEnd() != before) {
            drawn.push_back(layer().getInfiniteLevel());
            EXPECT_EQ(layer().getChainedOffset(), before) << "each stage begins where the track ended";
            expectedEnd += fixtureWidth(drawn.back());
            EXPECT_EQ(layer().getTrackEnd(), expectedEnd);
        }
        x += 200;
    }
    // Has to be an ASSERT, since the next line takes the first 24 entries.
    ASSERT_GE(drawn.size(), 25u);
    // The stored first stage took nothing from the bag, so the first 24 chainings empty exactly
    // one full bag.
    std::set<int> firstRound(drawn.begin(), drawn.begin() + 24);
    EXPECT_EQ(firstRound.size(), 24u) << "24 chainings use every level once";
}

TEST_F(AssemblyTest, ChainedStageStreamsItsSavedRecordsShiftedByItsOffset) {
    jungle(7);
    const float end0 = layer().getTrackEnd();
    placeRunner({100, 80});
    // Chains a stage by hand, so the runner can stay at 100, far from the track's end, while its
    // records wait to be placed.
    layer().LoadlevelforInfiniteMode(0);
    const int n = layer().getInfiniteLevel();
    const float offset = layer().getChainedOffset();
    ASSERT_EQ(offset, end0);
    EXPECT_EQ(rects().getPendingRecords().size(), n == 1 ? 4u : 1u);
    EXPECT_EQ(ropes().getPendingRecords().size(), 1u);
    // The first stage has placed records of its own, so the sizes are noted here and only the
    // growth is checked. The old size is also the index of the first new record.
    const size_t placedRects = rects().getPlacedRecords().size();
    const size_t placedRopes = ropes().getPlacedRecords().size();
    const size_t placedObstacles = obstacles().getPlacedRecords().size();

    // The saved x, without the offset, decides: the platform (from 0) and the star (near
    // 300) are within reach of a runner at 100; the rope (from 700) waits until he is at 210.
    frames(1);
    EXPECT_EQ(rects().getPendingRecords().size(), n == 1 ? 2u : 0u) << "level 1's ramp and floor start further on";
    ASSERT_EQ(rects().getPlacedRecords().size(), placedRects + (n == 1 ? 2 : 1));
    const StrRectangle r = rects().getPlacedRecords()[placedRects];
    // The offset is added only when a record is placed; the pending and saved ones keep their x
    // within the stage.
    EXPECT_EQ(r.p1.x, 0 + offset);
    EXPECT_EQ(r.p1.y, 130.0f) << "y unchanged";
    EXPECT_EQ(r.level, n);
    EXPECT_EQ(ropes().getPendingRecords().size(), 1u);
    ASSERT_EQ(obstacles().getPlacedRecords().size(), placedObstacles + 1);
    EXPECT_EQ(obstacles().getPlacedRecords().back().position.x, (n == 1 ? 600 : 300 + n) + offset);

    // The rope's saved start is 700, so it is released once he is within 490 points of it: at 209
    // it still waits, at 210 it is placed.
    placeRunner({209, 80});
    frames(1);
    EXPECT_EQ(ropes().getPendingRecords().size(), 1u);
    placeRunner({210, 80});
    frames(1);
    EXPECT_TRUE(ropes().getPendingRecords().empty());
    ASSERT_EQ(ropes().getPlacedRecords().size(), placedRopes + 1);
    // Both ends are shifted alike. With the chained stage beginning at 1550, the rope runs from
    // 2250 to 2490.
    EXPECT_EQ(ropes().getPlacedRecords().back().start, eng::Point(700 + offset, 180));
    EXPECT_EQ(ropes().getPlacedRecords().back().end, eng::Point(940 + offset, 180));

    // Saved records stay for later draws of the same level.
    EXPECT_EQ(rects().getSavedRecords().size(), 27u);
    EXPECT_EQ(ropes().getSavedRecords().size(), 24u);
}

TEST_F(AssemblyTest, StoredLevelDecidesTheFirstStage) {
    store->setIntegerForKey("StoredLevel", 0);
    // Seeded so that the stage drawn below is the same on every run.
    srandom(99);
    jungle(0);
    const int drawn = layer().getInfiniteLevel();
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 24);
    EXPECT_EQ(store->getIntegerForKey("StoredLevel"), drawn) << "the draw is written back";
    // One of the 24 levels has been drawn for the first stage, so unlike a stored start level this
    // one cannot come up again within the round.
    EXPECT_EQ(layer().getLevelBagSize(), 23u);
    EXPECT_EQ(layer().getTrackEnd(), fixtureWidth(drawn));
    // The store outlives the scene, so the next jungle() call has to write its own stored level
    // over the one just drawn.
    scene.reset();
    eng::Director::purge();

    jungle(7);
    EXPECT_EQ(layer().getInfiniteLevel(), 7);
    EXPECT_EQ(layer().getLevelReader()->getFileName(), "LevelData7.xml");
    EXPECT_EQ(layer().getTrackEnd(), fixtureWidth(7));
    scene.reset();
    eng::Director::purge();

    jungle(31); // out of range: level 1
    EXPECT_EQ(layer().getInfiniteLevel(), 1);
    EXPECT_EQ(store->getIntegerForKey("StoredLevel"), 1);
    EXPECT_EQ(layer().getTrackEnd(), fixtureWidth(1));
}

TEST_F(AssemblyTest, CityLevelOutsideOneToTwentyFourReadsLevelOne) {
    // One value just above the range, zero, and one below it; all three must fall back to the same
    // level.
    for (int current : {25, 0, -3}) {
        SCOPED_TRACE(current);
        // Set to something other than 1, so that finding 1 afterwards proves the load wrote it.
        store->setIntegerForKey("StoredLevel", 9);
        open(kCity, current);
        EXPECT_EQ(layer().getLevelReader()->getFileName(), "LevelData1.xml");
        EXPECT_EQ(store->getIntegerForKey("StoredLevel"), 1);
        EXPECT_EQ(layer().getCurrentLevel(), current) << "the current level itself is left as stored";
        EXPECT_EQ(lines().getLineArray().size(), 1u);
        EXPECT_EQ(layer().getTrackEnd(), 2000.0f);
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(AssemblyTest, RestartRebuildsOneStageFromStoredLevelAndKeepsTheSavedRecords) {
    jungle(7);
    // x 1000 is 550 points from the end at 1550, within a screen, so the next frame chains a stage
    // and gives the restart something to undo.
    placeRunner({1000, 80});
    frames(1); // chains the next stage
    ASSERT_TRUE(layer().isNextLevelQueued());
    ASSERT_GT(layer().getTrackEnd(), fixtureWidth(7));

    // Another level than the one running, so the rebuilt stage can only have come from the store.
    // Level 12 is 1800 wide.
    store->setIntegerForKey("StoredLevel", 12);
    // The restart has to drop what belongs to the run, the placed and pending records, the offset
    // and the queued flag, but keep what was measured and saved when the scene was made.
    layer().LoadLevel();
    EXPECT_EQ(layer().getInfiniteLevel(), 12);
    EXPECT_EQ(layer().getTrackEnd(), fixtureWidth(12));
    EXPECT_EQ(layer().getChainedOffset(), 0.0f);
    EXPECT_FALSE(layer().isNextLevelQueued());
    EXPECT_EQ(lines().getLineArray().size(), 1u) << "only the rebuilt stage's ground";
    EXPECT_EQ(rects().getSavedRecords().size(), 27u);
    EXPECT_EQ(ropes().getSavedRecords().size(), 24u);
    EXPECT_EQ(obstacles().getSavedRecords().size(), 24u) << "later stages keep their obstacles after a restart";
    EXPECT_TRUE(rects().getPendingRecords().empty());
    EXPECT_TRUE(obstacles().getPendingRecords().empty());
    // Level 12 has a single platform; more than one record would mean that something of the
    // earlier run was left.
    EXPECT_EQ(rects().getPlacedRecords().size(), 1u);
    EXPECT_EQ(layer().getStageWidths().size(), 24u) << "measured once per scene";

    frames(1);
    // x 800, 1000 points before the end of the rebuilt stage and so within a screen of it.
    placeRunner({fixtureWidth(12) - 1000, 80});
    frames(1);
    EXPECT_TRUE(layer().isNextLevelQueued()) << "the chain is armed again";
    EXPECT_EQ(layer().getChainedOffset(), fixtureWidth(12));
}

TEST_F(AssemblyTest, LoadingTakesTheStarsAndStartsTheAttempt) {
    store->setIntegerForKey("Star", 21);
    store->setBoolForKey("EnteredLevelFirstTime", true); // the scene clears it anyway
    open(kCity, 1);
    EXPECT_TRUE(store->getBoolForKey("EnteredLevelFirstTime"));
    EXPECT_EQ(store->getIntegerForKey("StartStars"), 21);
    EXPECT_EQ(store->getIntegerForKey("PrevStars"), 21);
    EXPECT_EQ(layer().getAttemptStart(), eng::Point(80, 400));
    EXPECT_TRUE(layer().isScheduled("onUpdate"));

    // A changed count tells the two keys apart: "PrevStars" follows each attempt and becomes 30,
    // while "StartStars" keeps the 21 with which the level was entered.
    store->setIntegerForKey("Star", 30);
    layer().LoadLevel(); // a restart: StartStars stays
    EXPECT_EQ(store->getIntegerForKey("StartStars"), 21);
    EXPECT_EQ(store->getIntegerForKey("PrevStars"), 30);
}

} // namespace
