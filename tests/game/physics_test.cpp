// Bodies and joints made and destroyed through the game's physics calls: normal outside the
// world step, refused (debug: asserted) from inside a contact callback.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Log.h"
#include "terrain/Physics.h"

namespace {

// A box dropped onto a static floor; `during` runs in the first BeginContact.
struct DropWorld : b2ContactListener {
    // The world owns the bodies and joints made in it, so the raw pointers below hold only while
    // it lives.
    b2World world{b2Vec2(0, -10)};
    b2Body* floor = nullptr;
    b2Body* box = nullptr;
    b2Joint* joint = nullptr;
    std::function<void()> during;
    bool touched = false;

    DropWorld() {
        b2BodyDef fd;
        // A default b2BodyDef is a static body at the origin; with a half-height of 0.5 its top
        // lies at y 0.5.
        floor = physics::createBody(world, fd);
        b2PolygonShape ground;
        ground.SetAsBox(10, 0.5f);
        floor->CreateFixture(&ground, 0.0f);

        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(0, 0.95f); // resting on the floor: the first step reports the contact
        bd.userData.pointer = 1; // stands for an owner's tag record
        box = physics::createBody(world, bd);
        b2PolygonShape shape;
        // Half a metre around y 0.95 puts the bottom at 0.45, so the box overlaps the floor's top
        // at 0.5 from the start.
        shape.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fix;
        fix.shape = &shape;
        fix.density = 1.0f;
        fix.userData.pointer = 1;
        box->CreateFixture(&fix);

        b2WeldJointDef jd;
        jd.Initialize(floor, box, b2Vec2(0, 0.5f));
        // Box2D makes no contact between two bodies whose joint has this false; BeginContact would
        // then never come.
        jd.collideConnected = true;
        joint = physics::createJoint(world, jd);
        world.SetContactListener(this);
    }

    void BeginContact(b2Contact*) override {
        // Later contacts are ignored, so `during` runs at most once for a world.
        if (touched) return;
        touched = true;
        if (during) during();
    }

    void stepUntilTouched() {
        // Capped at 120 steps, two seconds, so a contact that never comes ends the loop with
        // `touched` still false.
        for (int i = 0; i < 120 && !touched; ++i) world.Step(1.0f / 60.0f, 8, 1);
    }
};

TEST(Physics, OutsideTheStepBodiesAndJointsComeAndGo) {
    DropWorld w;
    ASSERT_NE(w.joint, nullptr);
    EXPECT_EQ(w.world.GetBodyCount(), 2);
    EXPECT_EQ(w.world.GetJointCount(), 1);
    // The joint goes before the box because Box2D destroys a body's joints along with it, which
    // would leave w.joint dangling.
    physics::destroyJoint(w.world, w.joint);
    EXPECT_EQ(w.world.GetJointCount(), 0);
    physics::destroyBody(w.world, w.box);
    EXPECT_EQ(w.world.GetBodyCount(), 1);
    physics::destroyBody(w.world, nullptr);
    physics::destroyJoint(w.world, nullptr);
    EXPECT_EQ(w.world.GetBodyCount(), 1);
}

TEST(Physics, InsideAContactCallbackEveryChangeIsRefused) {
    struct Case {
        const char* logLine;
        std::function<void(DropWorld&)> during;
    };
    const Case cases[] = {
        {"physics: a body created during the world step: refused",
         [](DropWorld& w) {
             b2BodyDef def;
             EXPECT_EQ(physics::createBody(w.world, def), nullptr);
         }},
        {"physics: a body destroyed during the world step: refused",
         [](DropWorld& w) { physics::destroyBody(w.world, w.box); }},
        {"physics: a joint created during the world step: refused",
         [](DropWorld& w) {
             b2DistanceJointDef jd;
             jd.Initialize(w.floor, w.box, w.floor->GetPosition(), w.box->GetPosition());
             EXPECT_EQ(physics::createJoint(w.world, jd), nullptr);
         }},
        {"physics: a joint destroyed during the world step: refused",
         [](DropWorld& w) { physics::destroyJoint(w.world, w.joint); }},
    };
    for (const auto& c : cases) {
        DropWorld w;
        w.during = [&] { c.during(w); };
        eng::LogCapture log;
        // In a debug build gtest runs the step in a child process that must die with this text;
        // with NDEBUG it runs in place, and only then can the checks below see what it did.
        EXPECT_DEBUG_DEATH(w.stepUntilTouched(), "during the world step") << c.logLine;
#ifdef NDEBUG
        EXPECT_TRUE(w.touched);
        EXPECT_EQ(log.count(c.logLine), 1u) << c.logLine;
        // Floor, box and weld joint remain in all four cases: a refused create added nothing, a
        // refused destroy removed nothing.
        EXPECT_EQ(w.world.GetBodyCount(), 2) << c.logLine;
        EXPECT_EQ(w.world.GetJointCount(), 1) << c.logLine;
#endif
    }
}

#ifdef NDEBUG
TEST(Physics, ABodyKeptByARefusedDestroyNoLongerPointsAtItsOwner) {
    DropWorld w;
    w.during = [&] { physics::destroyBody(w.world, w.box); };
    eng::LogCapture log;
    w.stepUntilTouched();
    // The constructor set this tag and the fixture's to 1; the refused destroy clears both,
    // although the body itself stays in the world.
    EXPECT_EQ(w.box->GetUserData().pointer, 0u);
    EXPECT_EQ(w.box->GetFixtureList()->GetUserData().pointer, 0u);
    physics::destroyBody(w.world, w.box); // after the step it goes
    EXPECT_EQ(w.world.GetBodyCount(), 1);
}
#endif

} // namespace
