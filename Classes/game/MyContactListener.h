#pragma once
// Contact dispatch for a level's world. Inside each world step it reads the class names
// of the two bodies of a contact (BodyTags.h), finds the runner and what he touched, and
// calls the runner, the obstacle, the rope or the level (LevelContext). It keeps no state between
// callbacks. Everything it calls may only set flags, velocities and animations: bodies
// change after the step.
//
// The runner's fixtures are told apart by shape: a circle is a foot (the running foot,
// the hands on a rope, the rolling ball), anything else is the chest.
//
// A body without a class name, a contact without the runner, and a runner body whose
// owner has been cleared produce no call.
#include <box2d/box2d.h>

#include "terrain/BodyTags.h"

class LevelContext;

class MyContactListener : public b2ContactListener {
public:
    explicit MyContactListener(LevelContext* layer) : m_gameLayer(layer) {}
    ~MyContactListener() override = default;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    LevelContext* m_gameLayer = nullptr; // not owned; the level owns the listener
};
