#include "obstacles/ObstacleManager.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "levels/LevelContext.h"
#include "levels/ObstacleTypes.h"
#include "runner/Player.h"

namespace {

using namespace obstacletype;


// Distances from the runner, grid units (dx > 0 ahead of him).
constexpr float kMagnetReach = 400.0f; // times xOff
constexpr float kMagnetStep = 5.0f;    // per frame
constexpr float kDriveAhead = 500.0f;  // rollers, hanging hinge, blade
constexpr float kBirdAhead = 400.0f;
constexpr float kCrateDrop = 300.0f;
constexpr float kRemoveBehind = -100.0f;
constexpr float kHideAhead = 500.0f; // times mXOffsetFactor
constexpr float kCityFinish = 200.0f;
constexpr float kJungleEndFlagGone = 500.0f;

// How far ahead of the runner any rule of the update can still change an obstacle.
float farthestReach() {
    return std::max({kHideAhead * mXOffsetFactor, kMagnetReach * xOff, kDriveAhead, kBirdAhead, kCrateDrop,
                     kCityFinish, kJungleEndFlagGone});
}

// One frame of the magnet's pull on a star at `star`: 5 units towards the runner, or onto
// him when he is nearer than that (never past him, never a division by zero).
eng::Point pulledTowards(eng::Point star, eng::Point runner) {
    const eng::Point toRunner = runner - star;
    const float d = toRunner.length();
    if (d <= kMagnetStep) return runner;
    return star + toRunner * (kMagnetStep / d);
}

} // namespace

ObstacleManager::~ObstacleManager() {
    m_nearby.clear();
    m_obstacles.clear();
}

void ObstacleManager::place(eng::Point a, eng::Point c, int type, int stageLevel, float stageOffset) {
    auto obstacle = eng::makeRef<Obstacle>(m_gameLayer, a, c, type, type == kBlade);
    obstacle->setStage(stageLevel, stageOffset);
    m_nearby.add(obstacle.get());
    m_obstacles.push_back(std::move(obstacle)); // the array is the only owner from here
}

void ObstacleManager::createObstacleWithType(eng::Point a, eng::Point c, int type, bool) {
    place(a, c, type, m_gameLayer ? m_gameLayer->getInfiniteLevel() : 0, 0.0f);
}

void ObstacleManager::SaveObstacleArray(int level, eng::Point a, eng::Point c, int type) {
    m_saved.push_back(StrObstacle{level, a, c, type});
}

void ObstacleManager::setStageWidth(float offset) {
    m_chain.queue(m_saved, m_gameLayer ? m_gameLayer->getInfiniteLevel() : 0, offset);
}

void ObstacleManager::CreateifJungleTheme() {
    if (!m_gameLayer) return;
    const eng::Point p = m_gameLayer->getPlayerPos();
    m_chain.release(p.x, kChainReach, [this](const StrObstacle& r, float offset) {
        place(eng::Point(r.position.x + offset, r.position.y), eng::Point(r.secondPoint.x + offset, r.secondPoint.y),
              r.type, r.level, offset);
    });
}

void ObstacleManager::updateObstacleManager(float) {
    if (!m_gameLayer) return;
    Player* player = m_gameLayer->getPlayerObject();
    if (!player || !player->getPlayerBody()) return;
    if (m_chain.started()) CreateifJungleTheme();

    const eng::Point runner = m_gameLayer->getPlayerPos();
    const bool magnet = m_gameLayer->getMagnetTouched();
    const int theme = m_gameLayer->getThemeNumber();
    m_nearby.wake(runner.x);
    for (size_t i = 0; i < m_nearby.awakeCount();) {
        Obstacle& o = *m_nearby.awakeAt(i);
        const eng::Point at = o.getObsPosition();
        const int type = o.getObstacleType();
        const float dx = at.x - runner.x;

        if (magnet && type == kStar && at.distance(runner) <= kMagnetReach * xOff)
            o.setObsPosWhenMagnetCollected(pulledTowards(at, runner));

        if (dx <= kDriveAhead && isRoller(type))
            o.DynamicObstacleRotation();
        else if (dx <= kBirdAhead && isBird(type))
            o.CallBirdAnimation();
        else if (dx <= kDriveAhead && (type == kHangingHinge || type == kBlade))
            o.UpdateObstacleBodywithHingeandBlade();

        if (type == kCrate) {
            // Hangs still until the runner comes near, then falls, with its sound once.
            if (b2Body* b = o.getObstacleBody()) {
                if (dx > kCrateDrop) {
                    b->SetEnabled(false);
                } else if (!b->IsEnabled()) {
                    playGameEffect("Boxfallnew.mp3");
                    b->SetEnabled(true);
                }
            }
            o.updatePositionofBody();
        }

        if (o.getIsRemove() || dx <= kRemoveBehind) {
            m_nearby.dropAwake(i, m_obstacles); // the obstacle that moves into this index is looked at next
            continue;
        }

        if (o.getObsSprite()) {
            if (dx > kHideAhead * mXOffsetFactor)
                o.HideObstacle();
            else
                o.UnHideObstacle();
        }
        if (type == kCityEndFlag) {
            if (dx < kCityFinish && theme == kCity) m_gameLayer->StopCameraWhenLevelComplete();
            if (dx < kJungleEndFlagGone && theme == kJungle) o.setRemoveObstacle(true);
        }
        // The forest end flag is a solid post: left standing in the endless run, it would
        // hold the runner against it for good.
        if (type == kForestEndFlag && dx < kJungleEndFlagGone && theme == kJungle) o.setRemoveObstacle(true);
        ++i;
    }
    // One with a body may move (and is driven, pulled or dropped); one without stays where
    // it was placed, hidden, until the runner is within the farthest reach.
    const float reach = farthestReach();
    m_nearby.settle(runner.x, [reach](const Obstacle& o) {
        if (o.getObstacleBody() || o.getIsRemove()) return -std::numeric_limits<float>::infinity();
        return o.getObsPosition().x - reach;
    });
}

void ObstacleManager::HideObstacles() {
    for (auto& o : m_obstacles) o->HideObstacle();
}

void ObstacleManager::RemoveAllObstcales() {
    m_nearby.clear();
    m_obstacles.clear();
    m_chain.clear();
}

std::vector<StrObstacle> ObstacleManager::getPlacedRecords() const {
    std::vector<StrObstacle> out;
    out.reserve(m_obstacles.size());
    for (const auto& o : m_obstacles)
        out.push_back(StrObstacle{o->getStageLevel(), o->getObsPosition(), o->getPathEnd(), o->getObstacleType()});
    return out;
}
