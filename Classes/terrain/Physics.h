#pragma once
// Making and destroying bodies and joints: every world of the game goes through these.
//
// A world is locked while it steps (b2World::IsLocked(): contact callbacks, and ray casts
// and queries run from them), and no body or joint may be created or destroyed then. The
// game leaves such changes as flags for the update after the step; these calls back that
// rule. A call on a locked world is a programming error: asserted in debug builds; in
// release it writes one "physics: ..." log line and is refused safely:
// - createBody and createJoint return null, and the caller goes on without the object;
// - destroyBody leaves the body in the world but clears the user data of the body and of
//   its fixtures, so later contacts find no owner behind it (the owner may be gone); the
//   world frees it when the world goes;
// - destroyJoint leaves the joint, which goes when either of its bodies does.
// Null bodies and joints are ignored by the destroy calls.
#include <box2d/box2d.h>

namespace physics {

// Collision categories (b2Filter bits). Every fixture is in kCategoryDefault and meets
// every other, except rope segments: one rope's chain never meets another's. Ropes may
// overlap in a level, and chains lying in each other make thousands of contacts a step
// while changing nothing the runner meets; a chain's own segments are kept apart by its
// joints, so a lone rope moves exactly as it did before.
inline constexpr uint16 kCategoryDefault = 0x0001;
inline constexpr uint16 kCategoryRopeSegment = 0x0002;
inline constexpr uint16 kMaskRopeSegment = uint16(0xFFFF & ~kCategoryRopeSegment);
// Loose hazards (the dynamic obstacles: rollers and crates) likewise pass through one
// another: they meet the ground, the platforms and the runner. A level never has them
// touch (each rolls or drops alone), and a pile of them in one spot would otherwise cost
// the step the square of their number.
inline constexpr uint16 kCategoryLooseHazard = 0x0004;
inline constexpr uint16 kMaskLooseHazard = uint16(0xFFFF & ~kCategoryLooseHazard);

// Puts the fixture definition of a dynamic obstacle into its category.
inline void asLooseHazard(b2FixtureDef& fd) {
    fd.filter.categoryBits = kCategoryLooseHazard;
    fd.filter.maskBits = kMaskLooseHazard;
}

// The body the world made, owned by the world; null when refused.
b2Body* createBody(b2World& world, const b2BodyDef& def);
void destroyBody(b2World& world, b2Body* body);
// The joint the world made, owned by the world; null when refused.
b2Joint* createJoint(b2World& world, const b2JointDef& def);
void destroyJoint(b2World& world, b2Joint* joint);

// 1 kg centred on the body's origin and no rotational inertia, as Box2D 2.3 gave a dynamic
// body whose fixtures all have density 0 (2.4 leaves it massless: it then ignores gravity
// and impulses). Every field is written: b2Vec2's empty constructor leaves the centre
// uninitialised, and a garbage centre of mass makes every run different. Call it again
// after anything that resets the mass (SetFixedRotation, DestroyFixture, SetType).
void setUnitMass(b2Body& body);

} // namespace physics
