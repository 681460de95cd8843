// Ropes in a real game scene, frames driven: segment length and count, the chain built one
// segment per frame once shown, slices with the last segment, hiding, dropping and
// chaining; and the runner on a rope: hanging and skating, hands added once, letting go,
// jumping off the top and the rope-end transition played once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "terrain/BodyTags.h"
#include "GameTestFixture.h"
#include "terrain/RopeManager.h"

namespace {

using gametest::GameTest;
using gametest::kFx;

constexpr const char* kGround = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="5000" PosY2="50"/>)";

class RopeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writeLevel(1, kGround);
    }
    void start(int playerType = 1) {
        store->setIntegerForKey("PlayerType", playerType);
        open(kCity, 1);
        frames(1);
        ASSERT_NE(runner().getPlayerBody(), nullptr);
    }
    RopeManager& ropes() const { return *layer().GetRopeManager(); }
    // A rope between pillars `dx` grid units apart at equal height y, from x. Its rope
    // runs about 38 units above y (the anchors sit at the pillars' tops); the end anchor
    // hangs 0.01 m lower than the start anchor, so the anchors are a hair over dx apart.
    Rope& rope(float x, float dx, float y = 102.0f) {
        ropes().CreateRopePillar({x, y}, {x + dx, y}, false);
        return *ropes().getRopes().back();
    }
    static eng::Point grid(const b2Body* b) { return {b->GetPosition().x * kPtm, b->GetPosition().y * kPtm}; }
    b2Body* body() const { return runner().getPlayerBody(); }
    static int fixtures(const b2Body* b) {
        int n = 0;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
        return n;
    }
    // Frames until the rope's chain is complete (at most `limit`).
    static void complete(const Rope& r, int limit = 60) {
        for (int i = 0; i < limit && static_cast<int>(r.getSegments().size()) < r.getSegmentCount(); ++i) frames(1);
    }
    // Height of the rope's top surface at the segment nearest to x, grid units.
    static float ropeTop(const Rope& r, float x) {
        const b2Body* nearest = r.getSegments().front();
        for (const b2Body* s : r.getSegments())
            if (std::abs(grid(s).x - x) < std::abs(grid(nearest).x - x)) nearest = s;
        return grid(nearest).y + 0.0325f * kPtm;
    }
};

TEST_F(RopeTest, SegmentsDivideTheAnchorDistanceIntoWholeLengthsOfAtLeast24) {
    start();
    placeRunner({100, 80});
    struct Case {
        float distance;
        int count;
        float length;
    } cases[] = {{240, 10, 24}, {250, 10, 25}, {263, 10, 26.3f}, {23, 0, 24}, {0, 0, 24}};
    float x = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Rope& r = rope(x, c.distance);
        x += 300;
        const eng::Point a = grid(r.getStartAnchor()), b = grid(r.getEndAnchor());
        ASSERT_NEAR(std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.distance, 0.32f), 1e-3);
        EXPECT_EQ(r.getSegmentCount(), c.count);
        if (c.count == 0) {
            EXPECT_TRUE(std::isfinite(r.getAngle()));
            frames(3);
            EXPECT_TRUE(r.getSegments().empty());
            EXPECT_TRUE(r.getSlices().empty());
            EXPECT_NE(r.getStartPillar(), nullptr) << "the pillars are drawn all the same";
            continue;
        }
        EXPECT_NEAR(r.getSegmentLength(), c.length, 1e-3);
        complete(r);
        ASSERT_EQ(static_cast<int>(r.getSegments().size()), c.count);
        // Each box is one segment long; the chain runs from anchor to anchor.
        for (size_t i = 0; i < r.getSegments().size(); ++i) {
            const auto* box = static_cast<const b2PolygonShape*>(r.getSegments()[i]->GetFixtureList()->GetShape());
            EXPECT_NEAR((box->m_vertices[1].x - box->m_vertices[0].x) * kPtm, c.length, 1e-3);
        }
        const b2Body* last = r.getSegments().back();
        const auto* box = static_cast<const b2PolygonShape*>(last->GetFixtureList()->GetShape());
        const b2Vec2 tip = last->GetWorldPoint(box->m_vertices[2]);
        EXPECT_NEAR(tip.x * kPtm, b.x, 1.5f) << "the last segment reaches the end anchor";
    }
}

// Ropes laid over one another (a level may) never touch: no contact joins two chains,
// and each hangs exactly as it would alone.
TEST_F(RopeTest, OverlappingRopesNeverTouchAndEachHangsAsAlone) {
    start();
    placeRunner({100, 80});
    Rope& alone = rope(400, 240);
    complete(alone);
    frames(30);
    std::vector<eng::Point> expected;
    for (const b2Body* s : alone.getSegments()) expected.push_back(grid(s));
    ropes().RemoveAllRopePillars();

    std::vector<Rope*> pile;
    for (int i = 0; i < 3; ++i) pile.push_back(&rope(400, 240));
    for (Rope* r : pile) complete(*r);
    frames(30);
    for (const b2Contact* c = world().GetContactList(); c; c = c->GetNext()) {
        const BodyTag* a = BodyTag::of(c->GetFixtureA());
        const BodyTag* b = BodyTag::of(c->GetFixtureB());
        const bool bothRopes = a && b && a->getClassName() && b->getClassName() &&
                               std::string(a->getClassName()) == "Rope" && std::string(b->getClassName()) == "Rope";
        EXPECT_FALSE(bothRopes && a->getOwner() != b->getOwner()) << "two chains in contact";
    }
    for (Rope* r : pile) {
        ASSERT_EQ(r->getSegments().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(grid(r->getSegments()[i]).x, expected[i].x, 1e-3);
            EXPECT_NEAR(grid(r->getSegments()[i]).y, expected[i].y, 1e-3);
        }
    }
}

TEST_F(RopeTest, ChainGrowsOneSegmentPerFrameOnceShownAndSlicesComeWithTheLast) {
    start();
    placeRunner({100, 80});
    Rope& far = rope(100 + 800, 240);  // start pillar 800 ahead: hidden
    Rope& near = rope(100 + 300, 240); // 300 ahead: shown from the next update
    EXPECT_TRUE(near.isNotShownYet());
    for (int i = 1; i <= 10; ++i) {
        frames(1);
        ASSERT_EQ(near.getSegments().size(), static_cast<size_t>(i));
        ASSERT_EQ(near.getSlices().empty(), i < 10) << "frame " << i;
        ASSERT_TRUE(far.getSegments().empty());
    }
    EXPECT_FALSE(near.isNotShownYet());
    EXPECT_TRUE(far.isNotShownYet());
    EXPECT_FALSE(far.getStartPillar()->isVisible());
    EXPECT_FALSE(far.getStartAnchor()->IsEnabled());
    EXPECT_FALSE(far.getEndAnchor()->IsEnabled());
    EXPECT_TRUE(near.getStartPillar()->isVisible());
    EXPECT_TRUE(near.getStartAnchor()->IsEnabled());

    // Ten segments, eleven locked joints (the last one to the end anchor), ten slices.
    frames(5);
    ASSERT_EQ(near.getSegments().size(), 10u) << "no more than the count";
    ASSERT_EQ(near.getJoints().size(), 11u);
    EXPECT_EQ(near.getJoints().front()->GetBodyA(), near.getStartAnchor());
    EXPECT_EQ(near.getJoints().back()->GetBodyB(), near.getEndAnchor());
    for (const b2RevoluteJoint* j : near.getJoints()) {
        EXPECT_TRUE(j->IsLimitEnabled());
        EXPECT_EQ(j->GetLowerLimit(), 0.0f);
        EXPECT_EQ(j->GetUpperLimit(), 0.0f);
    }
    for (const b2Body* s : near.getSegments()) {
        EXPECT_STREQ(getClassName(s), "Rope");
        EXPECT_EQ(s->GetType(), b2_dynamicBody);
        EXPECT_FLOAT_EQ(s->GetGravityScale(), 0.0005f);
    }
    EXPECT_EQ(getClassName(near.getStartAnchor()), nullptr) << "pillars carry no class name";
    EXPECT_EQ(near.getStartAnchor()->GetType(), b2_kinematicBody);
    EXPECT_EQ(near.getEndAnchor()->GetType(), b2_staticBody);
    EXPECT_TRUE(near.getStartAnchor()->GetFixtureList()->IsSensor());
    ASSERT_EQ(near.getSlices().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const eng::Point p = grid(near.getSegments()[i]);
        EXPECT_NEAR(near.getSlices()[i]->getPositionX(), p.x * kFx, 1e-2);
        EXPECT_EQ(near.getSlices()[i]->imageName(), "newRope1.png");
    }

    // Once the runner comes within 650 of the far rope it starts its chain.
    placeRunner({100 + 800 - 649, 80});
    frames(1);
    EXPECT_EQ(far.getSegments().size(), 1u);
    EXPECT_TRUE(far.getStartAnchor()->IsEnabled());
}

// Ropes along a long stretch, the runner carried forward, back and on again (held high
// above them): every frame each rope kept shows its pillars and anchors exactly when its
// start is less than 650 ahead, grows its chain by one segment a frame from the first
// frame it was that near (also when hidden again), and is gone once he is 1000 · xOff
// past its end.
TEST_F(RopeTest, EveryRopeOfALongStretchFollowsTheRulesInEveryFrameForwardAndBack) {
    start();
    world().SetGravity(b2Vec2(0, 0));
    for (int i = 0; i < 30; ++i) rope(1500.0f + 500 * float(i), 480);
    std::vector<float> path;
    for (float x = 100; x < 6000; x += 43) path.push_back(x);
    for (float x = 6000; x > 2500; x -= 800) path.push_back(x);
    for (float x = 2500; x < 19000; x += 61) path.push_back(x);
    std::map<const Rope*, int> firstShown; // frame of the path
    for (int frame = 0; frame < int(path.size()); ++frame) {
        placeRunner({path[size_t(frame)], 600});
        frames(1);
        const float p = runner().getPlayerPos().x;
        for (const auto& r : ropes().getRopes()) {
            const float s = r->getStartPillarPos().x;
            ASSERT_LT(p - r->getEndPillarPos().x, 1000 * kFx) << "kept past the drop line, at " << p;
            const bool shown = s - p < 650;
            ASSERT_EQ(r->getStartPillar()->isVisible(), shown) << "rope at " << s << ", runner at " << p;
            ASSERT_EQ(r->getEndAnchor()->IsEnabled(), shown);
            if (shown) firstShown.emplace(r.get(), frame);
            const auto first = firstShown.find(r.get());
            const int grown = first == firstShown.end() ? 0 : frame - first->second + 1;
            ASSERT_EQ(int(r->getSegments().size()), std::min(grown, r->getSegmentCount())) << "rope at " << s;
        }
    }
    EXPECT_TRUE(ropes().getRopes().empty());
}

TEST_F(RopeTest, DroppedWhenTheRunnerIs1000xOffPastTheEndPillarAndChainedStagesComeInReach) {
    start();
    placeRunner({100, 80});
    rope(150, 240);
    const float end = ropes().getRopes().back()->getEndPillarPos().x;
    // He runs on; the rope goes in the first update that finds him 1000 · xOff past it.
    placeRunner({end + 1000 * kFx - 20, 80});
    float before = 0;
    for (int i = 0; i < 30 && !ropes().getRopes().empty(); ++i) {
        before = runner().getPlayerPos().x;
        frames(1);
    }
    ASSERT_TRUE(ropes().getRopes().empty());
    EXPECT_LT(before - end, 1000 * kFx);
    EXPECT_GE(runner().getPlayerPos().x - end, 1000 * kFx);

    // Two records of the chained stage within 490 of the runner (saved x, before the
    // offset) are both made in the same frame; one further away waits.
    placeRunner({100, 80});
    const int level = layer().getInfiniteLevel();
    ropes().SaveAllRopes({300, 180}, {540, 180}, level);
    ropes().SaveAllRopes({590, 180}, {830, 180}, level);
    ropes().SaveAllRopes({700, 180}, {940, 180}, level);
    ropes().SetStageWidth(1000);
    ASSERT_EQ(ropes().getPendingRecords().size(), 3u);
    frames(1);
    ASSERT_EQ(ropes().getRopes().size(), 2u);
    EXPECT_EQ(ropes().getRopes()[0]->getStartPillarPos(), eng::Point(1300, 180));
    EXPECT_EQ(ropes().getRopes()[1]->getEndPillarPos(), eng::Point(1830, 180));
    EXPECT_EQ(ropes().getPendingRecords().size(), 1u);
    ropes().RemoveAllRopePillars();
    EXPECT_TRUE(ropes().getRopes().empty());
    EXPECT_TRUE(ropes().getPendingRecords().empty());
    EXPECT_EQ(ropes().getSavedRecords().size(), 3u) << "saved records stay";
}

TEST_F(RopeTest, HangingAddsTheHandsOnceShowsThePoseAndALeftTapLetsGo) {
    start();
    placeRunner({100, 80});
    Rope& r = rope(300, 480);
    complete(r);
    // Rising into the rope from below: the chest meets it first.
    placeRunner({400, ropeTop(r, 400) - 33});
    body()->SetLinearVelocity(b2Vec2(8, 3));
    for (int i = 0; i < 10 && !runner().areHandsAdded(); ++i) frames(1);
    ASSERT_TRUE(runner().isOnRope());
    EXPECT_FALSE(runner().isSkating()) << "he is under the rope: hang";
    ASSERT_TRUE(runner().areHandsAdded());
    EXPECT_EQ(fixtures(body()), 4) << "chest, foot and two hands";
    EXPECT_EQ(runner().getPlayerSprite()->imageName(), "ropePlayer1.png");
    EXPECT_EQ(runner().getPlayerSprite()->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));

    for (int i = 0; i < 30; ++i) {
        frames(1);
        ASSERT_EQ(fixtures(body()), 4) << "hands added once, frame " << i;
        ASSERT_TRUE(runner().isOnRope());
    }
    // He hangs by his hands: their lowest point rests on the rope's top (which gives a
    // little under him).
    EXPECT_NEAR(runner().getPlayerPos().y, ropeTop(r, runner().getPlayerPos().x), 2.0f);
    EXPECT_NEAR(runner().getPlayerSprite()->getPositionY(), (grid(body()).y + 6) * gametest::kFy, 1e-2)
        << "drawn 6 units above the body";
    EXPECT_NEAR(body()->GetLinearVelocity().x, 8.0f, 1e-3);

    runner().onTouchBegin({100, 100});
    runner().onTouchEnded({100, 100});
    EXPECT_FALSE(runner().isOnRope());
    EXPECT_FALSE(runner().areHandsAdded());
    EXPECT_EQ(fixtures(body()), 2) << "a new running body, without hands";
    EXPECT_FALSE(runner().isJumpRequested()) << "letting go is not a jump";
    // He drops to the ground (80) and runs on.
    for (int i = 0; i < 90 && runner().getPlayerPos().y > 80.5f; ++i) frames(1);
    EXPECT_NEAR(runner().getPlayerPos().y, 80.0f, 0.5f);
    EXPECT_FALSE(runner().isOnRope());
    EXPECT_EQ(fixtures(body()), 2);
}

TEST_F(RopeTest, SkatingOnTopShowsThePoseALeftTapJumpsOffAndTheNextRopeGetsHandsAgain) {
    start();
    placeRunner({100, 80});
    placeRunner({0, 80});
    Rope& first = rope(300, 240);
    Rope& second = rope(1000, 240);
    complete(first);
    placeRunner({400, ropeTop(first, 400) + 4});
    body()->SetLinearVelocity(b2Vec2(8, 0));
    for (int i = 0; i < 20 && !runner().areHandsAdded(); ++i) frames(1);
    ASSERT_TRUE(runner().isOnRope());
    EXPECT_TRUE(runner().isSkating());
    EXPECT_EQ(runner().getPlayerSprite()->imageName(), "stick_skate.png");
    EXPECT_EQ(runner().getPlayerSprite()->getAnchorPoint(), eng::Vec2(0.5f, 0.55f));
    frames(5);
    EXPECT_NEAR(grid(body()).y - 17.05f, ropeTop(first, grid(body()).x), 2.0f) << "his foot on the rope";

    runner().onTouchBegin({100, 100});
    runner().onTouchEnded({100, 100});
    frames(1);
    EXPECT_GT(body()->GetLinearVelocity().y, 6.0f) << "a jump off the rope top";

    // Down on the ground between the ropes the running body is rebuilt; the next rope
    // gives it hands again.
    for (int i = 0; i < 120 && !(runner().isOnGround() && !runner().isOnRope()); ++i) frames(1);
    frames(1);
    ASSERT_FALSE(runner().areHandsAdded());
    EXPECT_EQ(fixtures(body()), 2);
    ASSERT_LT(grid(body()).x, 1000.0f);
    complete(second);
    placeRunner({1100, ropeTop(second, 1100) + 4});
    body()->SetLinearVelocity(b2Vec2(8, 0));
    for (int i = 0; i < 20 && !runner().areHandsAdded(); ++i) frames(1);
    EXPECT_TRUE(runner().isOnRope());
    EXPECT_EQ(fixtures(body()), 4);
}

TEST_F(RopeTest, TheRopeEndTransitionPlaysOnceForTheSecondCharacter) {
    start(2);
    placeRunner({100, 80});
    Rope& r = rope(300, 480);
    complete(r);
    placeRunner({500, ropeTop(r, 500) - 33});
    body()->SetLinearVelocity(b2Vec2(8, 3));
    int starts = 0;
    std::string shown;
    bool sawHang = false;
    const float endX = r.getEndPillarPos().x;
    while (runner().isOnRope() || grid(body()).x < endX) {
        frames(1);
        ASSERT_LT(grid(body()).x, endX + 200) << "off the rope long ago";
        const std::string now = runner().getPlayerSprite()->imageName();
        sawHang = sawHang || now.rfind("2hang/", 0) == 0;
        if (now == "2hangtorun/2HangtoRun1.png" && shown != now) ++starts;
        shown = now;
    }
    EXPECT_TRUE(sawHang) << "the second character's hang loop played";
    EXPECT_TRUE(runner().isRopeEndHandled());
    EXPECT_EQ(starts, 1) << "every segment he touches near the end reports the rope again";
}

} // namespace
