/*
 * Stores each reported hit over the last, leaving the nearest one.
 */
#include "runner/RayCastCallback.h"

float RayCastCallback::ReportFixture(b2Fixture* hit, const b2Vec2& at, const b2Vec2& normalAt, float fraction) {
    fixture = hit;
    point = at;
    normal = normalAt;
    return fraction;
}
