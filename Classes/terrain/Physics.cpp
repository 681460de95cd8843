/*
 * Puts one lock check in front of Box2D's calls that make and destroy bodies and joints, and sets
 * a fixed mass.
 */
#include "terrain/Physics.h"

#include <cassert>

#include "base/Log.h"

namespace physics {
namespace {

// True when the world may be changed; otherwise logs `what` and asserts.
bool unlocked(const b2World& world, const char* what) {
    if (!world.IsLocked()) return true;
    // Logged before the assert, which would otherwise end a debug build without naming the
    // operation.
    eng::Log::writef("physics: %s during the world step: refused", what);
    assert(false && "no body or joint may be created or destroyed during the world step");
    return false;
}

} // namespace

b2Body* createBody(b2World& world, const b2BodyDef& def) {
    if (!unlocked(world, "a body created")) return nullptr;
    return world.CreateBody(&def);
}

void destroyBody(b2World& world, b2Body* body) {
    if (!body) return;
    if (!unlocked(world, "a body destroyed")) {
        body->GetUserData().pointer = 0;
        // Fixtures hold their own copy of the record's address, so clearing the body's alone would
        // leave theirs dangling once the owner is gone.
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
        return;
    }
    world.DestroyBody(body);
}

b2Joint* createJoint(b2World& world, const b2JointDef& def) {
    if (!unlocked(world, "a joint created")) return nullptr;
    return world.CreateJoint(&def);
}

void destroyJoint(b2World& world, b2Joint* joint) {
    if (!joint) return;
    if (!unlocked(world, "a joint destroyed")) return;
    world.DestroyJoint(joint);
}

void setUnitMass(b2Body& body) {
    b2MassData md;
    md.mass = 1.0f;
    md.center.Set(0.0f, 0.0f);
    // With zero inertia the inverse stays 0 too, so contacts and torques never spin the body.
    // SetMassData ignores bodies that are not dynamic.
    md.I = 0.0f;
    body.SetMassData(&md);
}

} // namespace physics
