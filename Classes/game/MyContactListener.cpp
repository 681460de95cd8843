#include "game/MyContactListener.h"

#include "terrain/BodyTags.h"
#include "levels/LevelContext.h"
#include "levels/ObstacleTypes.h"
#include "runner/Player.h"
#include "director/Director.h"

namespace {

using obstacletype::kSpring;

bool isFoot(const b2Fixture* fixture) { return fixture && fixture->GetShape()->GetType() == b2Shape::e_circle; }

// The roles of one contact, looked up from both bodies' class names and owners. A later
// match for the same role replaces an earlier one.
struct Roles {
    b2Fixture* fixture[2] = {nullptr, nullptr};
    b2Body* body[2] = {nullptr, nullptr};
    bool taggedPlayer[2] = {false, false};

    Player* runner = nullptr;
    b2Body* runnerBody = nullptr;
    bool platform = false;
    bool line = false;
    ObstacleContact* obstacle = nullptr;
    RopeContact* rope = nullptr;
    b2Body* ropeBody = nullptr;

    explicit Roles(b2Contact* contact) {
        fixture[0] = contact->GetFixtureA();
        fixture[1] = contact->GetFixtureB();
        for (int i = 0; i < 2; ++i) {
            body[i] = fixture[i]->GetBody();
            const b2Body* b = body[i];
            if (hasClassName(b, bodytag::kPlayer)) {
                taggedPlayer[i] = true;
                if (Player* p = bodyOwner<Player>(b)) {
                    runner = p;
                    runnerBody = body[i];
                }
            } else if (hasClassName(b, bodytag::kRectangle)) {
                if (BodyTag* tag = BodyTag::of(b); tag && tag->getOwner()) platform = true;
            } else if (hasClassName(b, bodytag::kObstacle)) {
                if (auto* o = bodyOwner<ObstacleContact>(b)) obstacle = o;
            } else if (hasClassName(b, bodytag::kRope)) {
                if (auto* r = bodyOwner<RopeContact>(b)) {
                    rope = r;
                    ropeBody = body[i];
                }
            } else if (hasClassName(b, bodytag::kLine)) {
                if (BodyTag* tag = BodyTag::of(b); tag && tag->getOwner()) line = true;
            }
        }
    }

    // The runner's sides of the contact: side i is tagged "Player" and its body is the runner's.
    bool isRunnerSide(int i) const { return runner && taggedPlayer[i] && body[i] == runnerBody; }
};

eng::Point gridPosition(const b2Body* body) {
    const b2Vec2 p = body->GetPosition();
    return {p.x * kPtm, p.y * kPtm};
}

} // namespace

void MyContactListener::BeginContact(b2Contact* contact) {
    const Roles r(contact);
    if (!r.runner) return;
    Player* runner = r.runner;

    // 1. Rope: whether he is above it decides skate or hang; PreSolve decides, in the same
    // step, whether the contact holds him at all.
    if (r.rope) {
        const float winHeight = eng::Director::getInstance()->getWinSize().height;
        const bool above = (gridPosition(r.runnerBody).y - gridPosition(r.ropeBody).y) > winHeight * 10.0f / 640.0f;
        runner->onTouchRope(above, r.rope->getEndPillarPos().x);
        contact->SetEnabled(false);
    }

    // 2. Obstacle: a spring bounces a foot and hurts the chest; everything else reacts itself.
    if (r.obstacle) {
        const int type = r.obstacle->getObstacleType();
        if (type == kSpring) {
            for (int i = 0; i < 2; ++i) {
                if (!r.isRunnerSide(i)) continue;
                if (isFoot(r.fixture[i])) {
                    runner->setTouchSpring(true);
                    r.obstacle->VibrateSpring();
                } else if (!runner->getTouchSpring()) {
                    runner->onTouchObstacle(kSpring);
                }
            }
        } else {
            runner->onTouchObstacle(type);
            r.obstacle->onCollisionWithPlayer();
        }
        // 3. Rolling into a spring is a hazard even though the ball set the spring flag.
        if (runner->getRollforPlayer() && r.obstacle->getObstacleType() == kSpring) runner->onTouchObstacle(kSpring);
    }

    // 4, 5. Platform or ground line: the first landing of the level sets the first-touch
    // flag (any fixture); only a foot counts as standing on it.
    if (r.platform || r.line) {
        if (m_gameLayer && !m_gameLayer->getFirstTouch()) m_gameLayer->SetFirstTouch(true);
        for (int i = 0; i < 2; ++i)
            if (r.isRunnerSide(i) && isFoot(r.fixture[i])) runner->onTouchGround();
    }
}

void MyContactListener::EndContact(b2Contact* contact) {
    const Roles r(contact);
    if (!r.runner || !(r.platform || r.line)) return;
    for (int i = 0; i < 2; ++i) {
        if (!r.isRunnerSide(i)) continue;
        if (isFoot(r.fixture[i]))
            r.runner->onTouchEndGround(contact);
        else
            r.runner->onTouchEndChest();
    }
}

void MyContactListener::PreSolve(b2Contact* contact, const b2Manifold*) {
    const Roles r(contact);
    if (!r.runner || !r.rope) return;
    // Feet, hands and the ball rest on a rope; the chest passes through it.
    const bool footA = r.isRunnerSide(0) && isFoot(r.fixture[0]);
    const bool footB = r.isRunnerSide(1) && isFoot(r.fixture[1]);
    contact->SetEnabled(footA || footB);
}

void MyContactListener::PostSolve(b2Contact*, const b2ContactImpulse*) {}
