#pragma once
// Who a physics body belongs to, and what kind of object that is.
//
// Every body and fixture of the game's worlds carries, as its Box2D user data, a pointer
// to a BodyTag record. The record names the owning game object (Player, Line, Rectangle,
// Rope, Obstacle) and, once set with setClassName, the body's class name — one of the
// constant strings below. A record whose class name was never set reads as none (null),
// and the contact dispatcher ignores such bodies (the two pillar anchors of a rope).
//
// Ownership: the owning object holds its BodyTag records as members, so a record always
// outlives the bodies that point at it (an owner destroys its bodies in its destructor).
// Bodies that share a record share its class name: an object whose bodies differ in kind
// (a rope's anchors and segments) keeps one record per kind.
//
// Clearing the owner (setOwner(nullptr)) keeps the class name but makes the body nobody's:
// the dispatcher then finds no object behind it (the runner after a fatal hit).
//
// RopeContact and ObstacleContact are what the dispatcher (game/MyContactListener) asks
// of the owner of a "Rope" or "Obstacle" body; it finds them through bodyOwner.
#include <box2d/box2d.h>

#include <cstdint>

#include "base/Ref.h"
#include "base/Types.h"

namespace bodytag {
inline constexpr const char* kPlayer = "Player";
inline constexpr const char* kLine = "Line";
inline constexpr const char* kRectangle = "Rectangle";
inline constexpr const char* kRope = "Rope";
inline constexpr const char* kObstacle = "Obstacle";
} // namespace bodytag

class BodyTag {
public:
    explicit BodyTag(eng::Ref* owner = nullptr) : m_owner(owner) {}
    BodyTag(const BodyTag&) = delete;
    BodyTag& operator=(const BodyTag&) = delete;

    eng::Ref* getOwner() const { return m_owner; }
    void setOwner(eng::Ref* owner) { m_owner = owner; }
    const char* getClassName() const { return m_className; }
    void setClassName(const char* className) { m_className = className; }

    // For b2BodyDef::userData and b2FixtureDef::userData.
    b2BodyUserData bodyUserData() {
        b2BodyUserData d;
        d.pointer = reinterpret_cast<uintptr_t>(this);
        return d;
    }
    b2FixtureUserData fixtureUserData() {
        b2FixtureUserData d;
        d.pointer = reinterpret_cast<uintptr_t>(this);
        return d;
    }

    // The record a body or fixture points at; null when it carries none.
    static BodyTag* of(const b2Body* body);
    static BodyTag* of(const b2Fixture* fixture);

private:
    eng::Ref* m_owner = nullptr; // not owned
    const char* m_className = nullptr;
};

// The body's class name, or null when it has no record or no name yet.
const char* getClassName(const b2Body* body);
// Names the body's class; the body must carry a record (asserted; ignored in release).
void setClassName(b2Body* body, const char* className);
// Whether the body's class name equals `className` (compared as text).
bool hasClassName(const b2Body* body, const char* className);

// The owner of a body as a T, or null when the body has no owner or it is not a T.
template <class T>
T* bodyOwner(const b2Body* body) {
    BodyTag* tag = BodyTag::of(body);
    return tag ? dynamic_cast<T*>(tag->getOwner()) : nullptr;
}

// What the dispatcher needs of the owner of a "Rope" body.
class RopeContact {
public:
    virtual ~RopeContact() = default;
    // Grid position of the rope's end pillar.
    virtual eng::Point getEndPillarPos() const = 0;
};

// What the dispatcher needs of the owner of an "Obstacle" body.
class ObstacleContact {
public:
    virtual ~ObstacleContact() = default;
    virtual int getObstacleType() const = 0;
    virtual void onCollisionWithPlayer() = 0;
    virtual void VibrateSpring() = 0;
};
