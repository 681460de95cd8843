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

// The body the world made, owned by the world; null when refused.
b2Body* createBody(b2World& world, const b2BodyDef& def);
void destroyBody(b2World& world, b2Body* body);
// The joint the world made, owned by the world; null when refused.
b2Joint* createJoint(b2World& world, const b2JointDef& def);
void destroyJoint(b2World& world, b2Joint* joint);

} // namespace physics
