// GameLayer: construction, the frame loop, the camera and the accessors.
#include "game/GameLayer.h"

#include "app/AppGlobals.h"
#include "scenery/Background.h"
#include "terrain/LineManager.h"
#include "game/MyContactListener.h"
#include "obstacles/ObstacleManager.h"
#include "runner/Player.h"
#include "terrain/RectangleManager.h"
#include "terrain/RopeManager.h"
#include "menus/Shop.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

// Both flags are process-wide and outlive a layer, so a value left set when one level closes is
// still seen by the next level's first frames.
bool mEnteredBackGround = false;
bool mifPopupExists = false;

namespace {

constexpr float kStep = 1.0f / 60.0f; // the world always advances by this, whatever dt is
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 1;

eng::SettingsStore* store() { return eng::UserDefault::getInstance(); }

} // namespace

// ------------------------------------------------------------------ camera

void LayerCamera::startWithTarget(eng::Node* target) {
    // A centre set before there is a target is only stored; applying here hands it to the new
    // target at once.
    m_target = target;
    apply();
}

void LayerCamera::setCenter(float x, float y, float z) {
    m_center[0] = x;
    m_center[1] = y;
    m_center[2] = z;
    apply();
}

void LayerCamera::setEye(float x, float y, float z) {
    m_eye[0] = x;
    m_eye[1] = y;
    m_eye[2] = z;
    apply();
}

void LayerCamera::apply() {
    // Looking straight down at the centre the view only shifts; the eye's x and y equal the
    // centre's whenever the game sets both, so the centre decides.
    if (m_target) m_target->setViewOffset(eng::Vec2(m_center[0], m_center[1]));
}

// ------------------------------------------------------------------ construction

eng::RefPtr<GameLayer> GameLayer::create(HudLayer* hud, eng::Layer* unscaledLayer, GameScene* scene) {
    auto layer = eng::makeRef<GameLayer>();
    layer->init(hud, unscaledLayer, scene);
    return layer;
}

GameLayer::GameLayer() = default;

void GameLayer::init(HudLayer* hud, eng::Layer* unscaledLayer, GameScene* scene) {
    // 1. Every member starts cleared (declarations); a new level layer restarts the
    // interstitial count.
    m_iShowAd = 0;
    m_hudLayer = hud;
    m_gameScene = scene;
    m_unscaledLayer = unscaledLayer;

    // 2. The two cameras.
    m_gameCamera.startWithTarget(this);
    m_screenCamera.startWithTarget(m_unscaledLayer.get());

    // The order matters: the classes attach their contact listener to the world, and the variables
    // step reads the HUD and the store and ends by building what depends on the theme.
    InitialisePhysics();
    InitialiseClasses();
    InitialiseVariables();

    // 6. Scaled from the bottom-left corner into grid units.
    setAnchorPoint(eng::Vec2(0.0f, 0.0f));
    setScaleX(mXOffsetFactor);
    setScaleY(mYOffsetFactor);

    m_collectedPositions.clear();

    auto touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    auto& events = eng::Director::getInstance()->getEventDispatcher();
    events.addEventListenerWithSceneGraphPriority(touch.get(), this);
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](eng::KeyCode k, eng::Event* e) { onKeyPressed(k, e); };
    keys->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    events.addEventListenerWithSceneGraphPriority(keys.get(), this);
    // The desktop's play keys, after the back key's listener.
    auto playKeys = eng::EventListenerKeyboard::create();
    playKeys->onKeyPressed = [this](eng::KeyCode k, eng::Event* e) { onPlayKey(k, true, e); };
    playKeys->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onPlayKey(k, false, e); };
    events.addEventListenerWithSceneGraphPriority(playKeys.get(), this);
}

void GameLayer::InitialisePhysics() {
    // In metres per second squared; at 32 grid units per metre this pulls bodies down at 480 grid
    // units per second squared.
    m_world = std::make_unique<b2World>(b2Vec2(0.0f, -15.0f));
    m_world->SetAllowSleeping(false);
    // Continuous collision keeps a fast body from passing through thin static ground between two
    // steps.
    m_world->SetContinuousPhysics(true);
}

void GameLayer::InitialiseClasses() {
    // Read before the managers are created, since they receive this layer and can ask for its
    // theme, and the jungle test at the end of this method needs it.
    m_theme = store() ? store()->getIntegerForKey("THEME_SELECTION") : 0;
    m_contactListener = std::make_unique<MyContactListener>(this);
    // The world keeps only a plain pointer to the listener, so the listener must outlive every
    // contact the world reports.
    m_world->SetContactListener(m_contactListener.get());
    m_player = Player::create(this);
    m_lineManager = LineManager::create(this);
    m_rectangleManager = RectangleManager::create(this);
    m_obstacleManager = ObstacleManager::create(this);
    m_ropeManager = RopeManager::create(this);
    // The scene clears "JungleFirstTime" just before, so every jungle scene measures.
    if (store() && !store()->getBoolForKey("JungleFirstTime") && m_theme == kJungle) measureStageWidths();
}

void GameLayer::InitialiseVariables() {
    auto* s = store();
    m_theme = s ? s->getIntegerForKey("THEME_SELECTION") : 0;
    m_resetPos = m_hudLayer ? m_hudLayer->getPlayerPosition() : eng::Point(80.0f, 400.0f);
    m_cameraLead = 50.0f;
    m_gameCamera.setCenter(0.0f, 0.0f, 0.0f);
    m_gameCamera.setEye(0.0f, 0.0f, 1.0f);

    m_cameraPos = eng::Point(0.0f, 0.0f);
    m_playerPos = eng::Point(0.0f, 0.0f);
    m_flagsCollected = 0;
    m_paused = false;
    m_levelEnd = false;
    m_flagLock.reset();
    m_score = 0.0f;
    m_starStatus = 0;

    if (s) {
        setStarStatus(s->getIntegerForKey("Star"));
        m_lifeStatus = 0;
        // Values below -1 are reset in the store before being shown: -2 becomes 0, while -1 is
        // passed on as it is.
        if (s->getIntegerForKey("Life") < -1) s->setIntegerForKey("Life", 0);
        setLifeStatus(s->getIntegerForKey("Life"));
    }

    m_groundBatch = eng::SpriteBatchNode::create("bgBlack.png", 29);
    m_grassBatch = eng::SpriteBatchNode::create("newGrassCity.png", 29);
    if (m_unscaledLayer) {
        if (m_groundBatch) m_unscaledLayer->addChild(m_groundBatch.get());
        if (m_grassBatch) m_unscaledLayer->addChild(m_grassBatch.get());
    }
    // Taken once the batches have their parent, so getGroundView() has a value before the first
    // frame runs.
    updateGroundView();

    if (m_theme == kJungle) createHighScoreMarker();
    createAutorunMessageLabel();
}

GameLayer::~GameLayer() {
    unregisterDebugDrawer();
    // Bodies go with their owners, which need the world: release them first, with no
    // listener left to hear the contacts that end on the way.
    if (m_world) m_world->SetContactListener(nullptr);
    m_player.reset();
    m_lineManager.reset();
    m_rectangleManager.reset();
    m_obstacleManager.reset();
    m_ropeManager.reset();
    m_levelReader.reset();
    m_world.reset();
    m_contactListener.reset();
}

void GameLayer::onEnter() {
    eng::Layer::onEnter();
    // The drawer is registered only while the layer is on stage. The destructor unregisters as
    // well, so unregistering has to tolerate a second call.
    registerDebugDrawer();
}

void GameLayer::onExit() {
    unregisterDebugDrawer();
    eng::Layer::onExit();
}

// ------------------------------------------------------------------ frame loop

void GameLayer::onUpdate(float dt) {
    // A paused frame changes nothing: no physics step, no camera move, no manager update and no
    // count in the flag lock. A background flag raised meanwhile stays set.
    if (m_paused) return;

    // With a popup already up the flag is kept and tested again next frame. When the pause screen
    // is opened here, the rest of this frame still runs; the early return above applies from the
    // next one.
    if (mEnteredBackGround && !mifPopupExists) {
        onPauseBtnClicked(nullptr);
        mEnteredBackGround = false;
        mifPopupExists = false;
    }

    // One fixed step per call ties physics speed to the frame rate: at 30 calls a second the world
    // advances only half a second per second. Everything below reads positions from after this
    // step.
    m_world->Step(kStep, kVelocityIterations, kPositionIterations);

    m_playerPos = getPlayerPos();
    // The scenery gets the runner's movement since the last frame, not a position, so the previous
    // position may be overwritten only after this call.
    if (m_background) m_background->UpdateCamera(m_playerPos - m_prevPlayerPos);
    m_prevPlayerPos = m_playerPos;

    CameraMovement();

    const float cx = m_cameraPos.x, cy = m_cameraPos.y;
    m_gameCamera.setCenter(cx, cy, 0.0f);
    m_gameCamera.setEye(cx, cy, 1.0f);
    // The unscaled layer is in design points, so the same centre is converted: with xOff at 2, a
    // camera x of 100 becomes 200. Leaving this out would slide ground and runner apart.
    m_screenCamera.setCenter(cx * xOff, cy * yOff, 0.0f);
    m_screenCamera.setEye(cx * xOff, cy * yOff, 1.0f);
    // Must follow both cameras and precede the manager updates, which would otherwise see the
    // previous frame's visible area.
    updateGroundView();

    if (m_theme == kJungle) {
        if (m_highScoreMarker) {
            m_highScoreMarker->setVisible(true);
            // Half of the 320-unit view height above its bottom edge, so the marker stays
            // vertically centred as the camera moves.
            m_highScoreMarker->setPositionY((cy + 160.0f) * yOff);
        }
        // The jungle score does not run until the player has touched for the first time.
        if (m_firstTouch) Score(dt);
    }

    if (m_lineManager) m_lineManager->updateLineManager(dt);
    if (m_rectangleManager) m_rectangleManager->updateRectangleManager(dt);
    if (m_player) m_player->updatePlayer(dt);
    if (m_obstacleManager) m_obstacleManager->updateObstacleManager(dt);
    if (m_ropeManager) m_ropeManager->updateRopeManager(dt);

    // Checked after the runner and managers have acted on this step; the flag lock then counts the
    // frame as finished.
    CheckingLevelReached();
    m_flagLock.frameEnded();
}

void GameLayer::updateGroundView() {
    m_groundView = m_groundBatch ? m_groundBatch->getVisibleContentRect() : eng::Rect();
}

void GameLayer::CameraMovement() {
    // Once stopped, the camera holds both axes, so the runner can move on out of view.
    if (m_cameraStopped) return;
    // Height of the runner above the view's bottom edge. Between 100 and 180 the camera keeps its
    // height: 60 gives a lag of -40, 190 gives 10, and 180.5 truncates to 0.
    const float d = m_playerPos.y - m_cameraPos.y;
    // Only the sign of the lag matters; truncation toward zero makes 99.5 above the view's
    // bottom edge count as "no lag".
    if (d <= 100.0f)
        m_cameraLag = static_cast<int>(d - 100.0f);
    else if (d >= 180.0f)
        m_cameraLag = static_cast<int>(d - 180.0f);
    else
        m_cameraLag = 0;
    float cy = m_cameraPos.y;
    // The vertical speed is constant however large the lag is: 2 units a frame down or 1.25 up,
    // which is 120 or 75 units a second at 60 frames. A faster runner gets ahead until it slows.
    if (m_cameraLag < 0) cy -= 2.0f;
    if (m_cameraLag > 0) cy += 1.25f;
    // Sideways there is no smoothing: with a lead of 50, a runner at x 300 puts the view's left
    // edge at exactly 250.
    m_cameraPos = eng::Point(m_playerPos.x - m_cameraLead, cy);
}

// ------------------------------------------------------------------ accessors

eng::Point GameLayer::getPlayerPos() const { return m_player ? m_player->getPlayerPos() : eng::Point(0.0f, 0.0f); }

bool GameLayer::getMagnetTouched() const { return m_player && m_player->getMagnetTouched(); }

void GameLayer::SetTouchRope() {
    if (m_player) m_player->onTouchRope(false, 0.0f);
}
