#pragma once
// Keeps the nearest fixture a ray meets. Returning the hit's fraction makes Box2D clip the
// ray at every hit, so once the cast is over `fixture` is the closest one along the ray
// (null when the ray met nothing). Sensors count too: Box2D reports them to ray casts.
//
// The runner casts three of these straight up to decide whether a roll must go on under
// low ground (Player::StartRunningAfterRolling).
#include <box2d/box2d.h>

class RayCastCallback : public b2RayCastCallback {
public:
    RayCastCallback() = default;
    ~RayCastCallback() override = default;

    float ReportFixture(b2Fixture* hit, const b2Vec2& at, const b2Vec2& normalAt, float fraction) override;

    b2Fixture* fixture = nullptr; // not owned; valid until the world changes
    b2Vec2 point{0.0f, 0.0f};     // metres
    b2Vec2 normal{0.0f, 0.0f};
};
