// Contact dispatch through a real stepped world of a running game scene: who is called
// when the runner's foot or chest touches ground, platforms, obstacles and ropes, and
// that contacts without the runner call nothing.
#include <gtest/gtest.h>

#include "terrain/BodyTags.h"
#include "GameTestFixture.h"
#include "terrain/LineManager.h"
#include "game/MyContactListener.h"
#include "levels/ObstacleTypes.h"

namespace {

using gametest::GameTest;

// A stand-in owner for bodies whose real classes are built elsewhere (platforms).
class Plain : public eng::Ref {};

class TestObstacle : public eng::Ref, public ObstacleContact {
public:
    explicit TestObstacle(int t) : type(t) {}
    int getObstacleType() const override { return type; }
    void onCollisionWithPlayer() override { ++collisions; }
    void VibrateSpring() override { ++vibrations; }
    int type;
    int collisions = 0;
    int vibrations = 0;
    BodyTag tag{this};
};

class TestRope : public eng::Ref, public RopeContact {
public:
    eng::Point getEndPillarPos() const override { return {5000, 200}; }
    BodyTag tag{this};
};

class ContactTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writeLevel(1, ""); // an empty level: the test builds what it needs
        open(kCity, 1);
        frames(1); // the runner's body exists from the first frame
        ASSERT_NE(runner().getPlayerBody(), nullptr);
        body = runner().getPlayerBody();
    }

    // A box body (grid units) tagged `className` and owned through `tag`.
    b2Body* box(BodyTag& tag, const char* className, eng::Point centre, eng::Size half, b2BodyType type = b2_staticBody) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(centre.x / 32, centre.y / 32);
        def.userData = tag.bodyUserData();
        b2Body* b = world().CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(half.width / 32, half.height / 32);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.userData = tag.fixtureUserData();
        b->CreateFixture(&fd);
        if (className) setClassName(b, className);
        return b;
    }
    void ground(float x0, float x1, float y) { layer().getLineManager()->CreateLineBody({x0, y}, {x1, y}, false); }

    b2Body* body = nullptr;
};

TEST_F(ContactTest, FootLandingOnALineOrAPlatformStandsTheRunnerAndSetsTheFirstTouchFlag) {
    for (bool platform : {false, true}) {
        SCOPED_TRACE(platform ? "platform" : "line");
        Plain owner;
        BodyTag tag{&owner};
        b2Body* top = nullptr;
        if (platform)
            top = box(tag, bodytag::kRectangle, {80, 90}, {200, 10});
        else
            ground(-100, 400, 100);
        placeRunner({80, 150});
        EXPECT_FALSE(layer().getFirstTouch());
        EXPECT_FALSE(runner().isOnGround());
        frames(60);
        EXPECT_TRUE(layer().getFirstTouch());
        EXPECT_TRUE(runner().isOnGround());
        EXPECT_NEAR(body->GetLinearVelocity().x, 8.0f, 1e-4) << "on the ground he runs at runSpeed";
        EXPECT_NEAR(runner().getPlayerPos().y, 100.0f, 0.5f);

        // Clean up for the next case.
        if (top) world().DestroyBody(top);
        layer().getLineManager()->RemoveAllObjects();
        layer().SetFirstTouch(false);
        frames(1);
        EXPECT_FALSE(runner().isOnGround()) << "the foot's contact ended with the ground";
    }
}

TEST_F(ContactTest, ChestAgainstAWallSetsOnlyTheFirstTouchFlag) {
    world().SetGravity(b2Vec2(0, 0));
    // The segment's left wall drops from (200, 300) to (200, -300); the runner flies into
    // it at chest height. The box is 0.17 m wide against the foot's 0.158 m: only the chest
    // touches.
    ground(200, 600, 300);
    placeRunner({150, 100});
    body->SetLinearVelocity(b2Vec2(8, 0));
    frames(30);
    EXPECT_TRUE(layer().getFirstTouch());
    EXPECT_FALSE(runner().isOnGround()) << "a chest contact never stands the runner";
    EXPECT_LT(runner().getPlayerPos().x, 200.0f);
}

TEST_F(ContactTest, SpringUnderTheFootBouncesItAndAnyOtherObstacleReactsItself) {
    auto spring = eng::makeRef<TestObstacle>(obstacletype::kSpring);
    box(spring->tag, bodytag::kObstacle, {80, 90}, {40, 10});
    placeRunner({80, 130});
    frames(40);
    // The runner's update takes the spring flag in the same frame and launches him.
    EXPECT_FALSE(runner().getTouchSpring());
    EXPECT_GT(body->GetLinearVelocity().y, 0.0f) << "launched off the spring";
    EXPECT_EQ(spring->vibrations, 1);
    EXPECT_EQ(spring->collisions, 0) << "a spring's own reaction is the vibration";
    EXPECT_FALSE(layer().getFirstTouch()) << "a spring is not ground";

    auto star = eng::makeRef<TestObstacle>(6);
    box(star->tag, bodytag::kObstacle, {400, 130}, {10, 10});
    placeRunner({350, 120});
    runner().setTouchSpring(false);
    body->SetLinearVelocity(b2Vec2(8, 0));
    world().SetGravity(b2Vec2(0, 0));
    frames(30);
    EXPECT_EQ(star->collisions, 1);
    EXPECT_EQ(star->vibrations, 0);
    EXPECT_FALSE(runner().getTouchSpring());
}

TEST_F(ContactTest, RopeHoldsTheFeetAndLetsTheChestThrough) {
    auto rope = eng::makeRef<TestRope>();
    // A segment to stand on, and one at chest height further on.
    box(rope->tag, bodytag::kRope, {100, 100}, {300, 1});
    box(rope->tag, bodytag::kRope, {700, 135}, {40, 1});
    placeRunner({100, 130});
    frames(40);
    EXPECT_TRUE(runner().isOnRope());
    EXPECT_TRUE(runner().isOnGround());
    EXPECT_TRUE(runner().isSkating()) << "his centre is more than 12 units above the segment";
    // On a rope his reported position is a hand's; the foot's lowest point is 17.05 below the centre.
    EXPECT_NEAR(body->GetPosition().y * 32.0f - 17.05f, 101.0f, 2.0f) << "the foot rests on the segment";

    // Chest height: the box passes, the foot (lower) never touches the segment.
    world().SetGravity(b2Vec2(0, 0));
    placeRunner({600, 120});
    body->SetLinearVelocity(b2Vec2(8, 0));
    frames(40);
    EXPECT_NEAR(runner().getPlayerPos().x, 600.0f + 40 * 8 * 32 / 60.0f, 1.0f) << "nothing slowed him";
    EXPECT_FALSE(layer().getFirstTouch());
}

TEST_F(ContactTest, ContactsWithoutTheRunnerCallNothing) {
    placeRunner({3000, 2000}); // far away, falling
    ground(-100, 600, 50);
    Plain owner;
    BodyTag platformTag{&owner};
    box(platformTag, bodytag::kRectangle, {300, 60}, {40, 5}); // overlaps the ground line
    auto a = eng::makeRef<TestObstacle>(obstacletype::kSpring);
    auto b = eng::makeRef<TestObstacle>(6);
    box(a->tag, bodytag::kObstacle, {100, 120}, {10, 10}, b2_dynamicBody);
    box(b->tag, bodytag::kObstacle, {100, 150}, {10, 10}, b2_dynamicBody);
    auto rope = eng::makeRef<TestRope>();
    box(rope->tag, bodytag::kRope, {200, 120}, {30, 1}, b2_dynamicBody);
    BodyTag untagged{&owner};
    box(untagged, nullptr, {400, 120}, {10, 10}, b2_dynamicBody);
    frames(60);
    EXPECT_EQ(a->collisions + a->vibrations + b->collisions + b->vibrations, 0);
    EXPECT_FALSE(layer().getFirstTouch());
    EXPECT_FALSE(runner().isOnGround());
    EXPECT_FALSE(runner().isOnRope());
    EXPECT_FALSE(runner().getTouchSpring());
}

TEST_F(ContactTest, RunnerWhoseOwnerWasClearedTouchesNothing) {
    ground(-100, 400, 100);
    placeRunner({80, 150});
    BodyTag::of(body)->setOwner(nullptr); // as after a fatal hit
    frames(60);
    EXPECT_FALSE(layer().getFirstTouch());
    EXPECT_FALSE(runner().isOnGround());
    EXPECT_NEAR(runner().getPlayerPos().y, 100.0f, 0.5f) << "he still lies on the ground physically";
    BodyTag::of(body)->setOwner(&runner());
}

TEST(BodyTags, ReadAsNoneUntilSetAndTravelBesideTheOwner) {
    b2World world(b2Vec2(0, -10));
    Plain owner;
    BodyTag tag{&owner};
    b2BodyDef def;
    def.userData = tag.bodyUserData();
    b2Body* b = world.CreateBody(&def);
    EXPECT_EQ(getClassName(b), nullptr);
    EXPECT_EQ(bodyOwner<Plain>(b), &owner);
    setClassName(b, bodytag::kLine);
    EXPECT_STREQ(getClassName(b), "Line");
    EXPECT_TRUE(hasClassName(b, "Line"));
    EXPECT_FALSE(hasClassName(b, "Player"));
    EXPECT_EQ(bodyOwner<TestObstacle>(b), nullptr) << "the owner is not an obstacle";

    b2BodyDef bare;
    b2Body* none = world.CreateBody(&bare);
    EXPECT_EQ(getClassName(none), nullptr);
    EXPECT_EQ(bodyOwner<Plain>(none), nullptr);
}

} // namespace
