/*
 * Turns the integer that Box2D keeps as user data back into a BodyTag record and reaches class
 * names through it. A null body, a missing record and an unset name all come out as a null name,
 * which matches nothing.
 */
#include "terrain/BodyTags.h"

#include <cassert>
#include <cstring>

BodyTag* BodyTag::of(const b2Body* body) {
    if (!body) return nullptr;
    // The integer carries no type, so this cast holds only for values written from a BodyTag
    // pointer.
    return reinterpret_cast<BodyTag*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

BodyTag* BodyTag::of(const b2Fixture* fixture) {
    if (!fixture) return nullptr;
    return reinterpret_cast<BodyTag*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

const char* getClassName(const b2Body* body) {
    BodyTag* tag = BodyTag::of(body);
    return tag ? tag->getClassName() : nullptr;
}

void setClassName(b2Body* body, const char* className) {
    BodyTag* tag = BodyTag::of(body);
    assert(tag && "a tagged body needs a BodyTag record as its user data");
    if (tag) tag->setClassName(className);
}

bool hasClassName(const b2Body* body, const char* className) {
    const char* name = getClassName(body);
    return name && className && std::strcmp(name, className) == 0;
}
