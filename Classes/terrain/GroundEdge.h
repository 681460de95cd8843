#pragma once
// The edges that ground lines and platforms are made of: a two-sided edge fixture on a
// static body, from a to b in grid units (kPtm to the metre), density 1, the given
// friction, its user data the owner's tag record like every fixture of the game
// (BodyTags.h). An edge shorter than Box2D's linear slop has no normal to collide along
// and is left out.
#include <box2d/box2d.h>

#include "levels/LevelContext.h"
#include "terrain/BodyTags.h"
#include "base/Types.h"

// The fixture made, or null when the edge was left out.
inline b2Fixture* addGroundEdge(b2Body& body, BodyTag& tag, eng::Point a, eng::Point b, float friction) {
    const b2Vec2 va(a.x / kPtm, a.y / kPtm), vb(b.x / kPtm, b.y / kPtm);
    if (b2DistanceSquared(va, vb) < b2_linearSlop * b2_linearSlop) return nullptr;
    b2EdgeShape edge;
    edge.SetTwoSided(va, vb);
    b2FixtureDef fd;
    fd.shape = &edge;
    fd.density = 1.0f;
    fd.friction = friction;
    fd.userData = tag.fixtureUserData();
    return body.CreateFixture(&fd);
}
