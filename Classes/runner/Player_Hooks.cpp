// Player: the places where the bike joins the runner. updatePlayer and the form changes
// call them in their order. They leave the runner as he is, except that a bike pickup
// gives him his running body back so a level goes on.
#include "game/GameLayer.h"
#include "runner/Player.h"
#include "actions/Action.h"

void Player::setBikeForPlayer() {
    if (!body) return;
    const b2Vec2 bp = body->GetPosition();
    const eng::Point p(bp.x * 32.0f, bp.y * 32.0f);
    const b2Vec2 v = body->GetLinearVelocity();
    DestroyPlayer();
    CreatePlayerWithBike(p);
    if (body) body->SetLinearVelocity(v);
}

void Player::CreatePlayerWithBike(eng::Point p) { CreatePlayerBody(p); }

void Player::RollPlayerwithBike() {}

void Player::RunBikeAnimation() {}
