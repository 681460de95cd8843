// GameLayer: stars and lives counted in a level. Checkpoints, pickups and continuing
// after a fall are not built yet.
#include "GameLayer.h"

void GameLayer::setStarStatus(int n) {
    m_starStatus += n;
    if (m_starStatus == 100) { // every 100 stars counted in the level earn a life
        m_lifeStatus += 1;
        m_starStatus = 0;
    }
}

void GameLayer::setLifeStatus(int n) { m_lifeStatus += n; }
