#pragma once
// The play layer of a level: owns the physics world, the runner, the four object
// managers, the contact listener, the two cameras and the level reader, and runs the
// frame loop. Every HUD item and popup of the level lives in the HUD layer.
//
// Units: the layer is scaled by (mXOffsetFactor, mYOffsetFactor) from its bottom-left
// corner, so its content is in grid units (480 x 320 authoring grid). The physics world
// uses 32 grid units per metre. The unscaled layer (given by the scene) is in design
// points; objects placed there multiply grid positions by xOff / yOff.
//
// Ownership: the scene owns this layer, the HUD layer, the unscaled layer and the scenery
// (`Background`); this layer keeps references to the HUD and unscaled layers and a plain
// pointer to the scenery and the scene. It owns the world; the runner and the managers
// own their bodies and are released before the world goes.
//
// World rules: bodies change only outside the world step. Contact callbacks set flags;
// the runner's update and the managers' updates act on them after the step.
//
// The level's objects (runner, terrain, obstacles, scenery, the shop overlay) see this
// layer only as a LevelContext (levels/LevelContext.h, which states what each call may do
// and in which units); its overrides here keep the layer's own names.
//
// Callers depend on the method names as spelled here (getUnScalelayer, setCurrenLevel,
// getlevelNumber, LoadlevelforInfiniteMode, CheckingLevelReached, UnLoadLevel and the rest).
//
// The implementation is split by concern: GameLayer.cpp (construction, frame loop,
// camera, accessors), GameLayer_Level.cpp (level assembly and the endless chain),
// GameLayer_Hud.cpp (heads-up display), GameLayer_Input.cpp (touch and key input),
// GameLayer_Progress.cpp (checkpoints, stars, lives), GameLayer_Pause.cpp (pause screen
// and power-up controls), GameLayer_DebugDraw.cpp (physics overlay).
#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "game/HudLayer.h"
#include "levels/FlagLock.h"
#include "levels/LevelContext.h"
#include "levels/StrStageWidth.h"
#include "levels/XmlParsing.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "input/EventDispatcher.h"
#include "scene/Label.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"

class Background;
class GameScene;
class LineManager;
class MyContactListener;
class ObstacleManager;
class Player;
class RectangleManager;
class RopeManager;
class Shop;

// Set when the app came back from the background during a level, so the frame loop opens
// the pause screen once; `mifPopupExists` tells it a popup is already up.
extern bool mEnteredBackGround;
extern bool mifPopupExists;

// An eye/centre view transform on one target node. With the eye straight above the
// centre and up (0, 1, 0) it shifts the target's content by minus the centre's x and y,
// in the target's own units; that is all a level's camera does.
class LayerCamera {
public:
    void startWithTarget(eng::Node* target);
    void setCenter(float x, float y, float z);
    void setEye(float x, float y, float z);
    eng::Point getCenter() const { return {m_center[0], m_center[1]}; }

private:
    void apply();
    eng::Node* m_target = nullptr; // not owned; the camera lives as long as its target's owner
    float m_center[3] = {0, 0, 0};
    float m_eye[3] = {0, 0, 1};
};

class GameLayer : public eng::Layer, public LevelSink, public LevelContext {
public:
    // Builds the layer for a scene: world, classes, variables, scale, listeners.
    static eng::RefPtr<GameLayer> create(HudLayer* hud, eng::Layer* unscaledLayer, GameScene* scene);
    GameLayer();
    ~GameLayer() override;

    void onEnter() override;
    void onExit() override;

    // --- frame loop and camera ---
    void onUpdate(float dt);
    void CameraMovement();

    // --- level assembly and the endless chain ---
    void LoadLevel();
    void UnLoadLevel();
    void ParseXml(int level, bool keep);
    void CreatingLevel(int kind, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4, int type) override;
    void SaveAllLevels(int level, int kind, eng::Point p1, eng::Point p2, eng::Point p3, eng::Point p4,
                       int type) override;
    int getlevelNumber();
    void LoadlevelforInfiniteMode(float dt);
    void CheckingLevelReached();
    void StopCameraWhenLevelComplete() override { m_cameraStopped = true; }

    // --- heads-up display ---
    void setUpGame(Background* background, eng::Layer* layer);
    void SetStarCount1(int n) override;
    void SetHeartCount(int n) override;
    void setAutoRunCount(int n) override;
    void SetStarCount(int n) override { (void)n; } // kept for its callers; shows nothing
    void Score(float dt);
    void placeHighScoreMarker();

    // --- input ---
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onTouchCancelled(eng::Touch* touch, eng::Event* event);
    void onKeyPressed(eng::KeyCode key, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);
    // The desktop's keys for playing: Space or Up taps the left part of the screen, Down
    // held holds the right part, A taps the autorun button, P does what the back key does
    // while the level runs or the pause screen is up. They are touches through the same
    // dispatch as a finger's, so the runner's rules are the same. Keys it uses are stopped
    // from going further.
    void onPlayKey(eng::KeyCode key, bool pressed, eng::Event* event);
    // Running: not paused, no popup, shop or lives prompt up.
    bool isPlaying() const;
    void SetFirstTouch(bool value) override;
    bool getFirstTouch() const override { return m_firstTouch; }
    void ShowandHideInstructions(int level);
    void HideInstructionImage();
    void MakeVisibleFalse();

    // --- checkpoints, stars, lives (called by flags and pickups inside the world step) ---
    void setStarStatus(int n) override;
    void setLifeStatus(int n) override;
    void setFlagCollected(int n) override;
    // p: the flag's position in points of the unscaled layer, measured in the stage
    // chained last (the jungle's "StoredLevel" is that stage's level).
    void setPlayerWithFlagPos(eng::Point p);
    // The same for a flag of a known stage: the next attempt starts in stage `stageLevel`
    // (jungle), the reset x measured from that stage's start `stageOffset` (grid units).
    void setPlayerWithFlagPos(eng::Point p, int stageLevel, float stageOffset) override;
    void AddCollectedPostoArray(eng::Point p) override;
    bool CheckPosisInArray(eng::Point p) const override;
    // The runner fell or was killed: 0.5 s later the level-failed popup.
    void onGameRestart() override;
    void onContinueBtnClicked(eng::Ref* sender);
    void RestartBtnClicked(eng::Ref* sender);
    void RestartorContinue();
    void onRestartGameYesBtnClicked();

    // --- level end screens ---
    void LevelComplete() override;
    void LoadLevelCompletePopUp();
    void cityLevelComplete();
    void LoadPopUp();
    void cityLevelFailedPopUp();
    void MovingTopNBottomFrames();
    void PauseAllActions();
    void onNextLevelBtnClicked(eng::Ref* sender);
    void onHomeBtnClicked(eng::Ref* sender);

    // --- pause and power-up controls ---
    void onPauseBtnClicked(eng::Ref* sender);
    void junglePausePopUp();
    void onResumeBtnClicked(eng::Ref* sender);
    // fromButton: a tap on the HUD button (counts toward the per-level limit); false when
    // an autorun pickup was taken.
    void AutoRunClicked(bool fromButton) override;
    void EnableAutoRunBtn(bool enable) override;
    void AddAutoRunCount(eng::Ref* sender);
    void SetCountforItems() override;
    void onStoreBtnClicked(eng::Ref* sender);
    void CallBackFromShopScene() override;
    void onBackBtnClicked(eng::Ref* sender);

    // --- accessors ---
    b2World* getWorld() const override { return m_world.get(); }
    Player* getPlayerObject() const override { return m_player.get(); }
    eng::Point getPlayerPos() const override;
    HudLayer* getHudLayer() const override { return m_hudLayer.get(); }
    eng::Layer* getUnScalelayer() const override { return m_unscaledLayer.get(); }
    eng::SpriteBatchNode* getSpriteBatchNode() const override { return m_groundBatch.get(); }
    eng::SpriteBatchNode* GetGrassBatchNode() const { return m_grassBatch.get(); }
    // What a frame can show of the ground batch, in its coordinates (design points), as of
    // the cameras last applied: ground pieces kept on screen touch only the tiles inside.
    const eng::Rect& getGroundView() const override { return m_groundView; }
    eng::Point getCameraPos() const { return m_cameraPos; }
    void setCameraPos(eng::Point p) { m_cameraPos = p; }
    eng::Point getResetGamePos() const override { return m_resetPos; }
    void setResetGamePosition(eng::Point p) { m_resetPos = p; }
    bool getIsPaused() const override { return m_paused; }
    void setGamePause(bool paused) { m_paused = paused; }
    int getCurrentLevel() const { return m_currentLevel; }
    void setCurrenLevel(int level) { m_currentLevel = level; }
    int getThemeNumber() const override { return m_theme; }
    LineManager* getLineManager() const { return m_lineManager.get(); }
    RectangleManager* GetRectangleManager() const { return m_rectangleManager.get(); }
    RopeManager* GetRopeManager() const { return m_ropeManager.get(); }
    ObstacleManager* getObstacleManager() const { return m_obstacleManager.get(); }
    int getInfiniteLevel() const override { return m_endlessLevel; }
    bool getMagnetTouched() const override;
    void SetTouchRope();
    int GetScore() const { return static_cast<int>(m_score); }
    Background* getBackground() const { return m_background; }
    // The scene (shaken by a fatal hit) and this layer (the finish glide's wait runs on it).
    eng::Node* getShakeNode() const override { return getParent(); }
    eng::Node* getLevelNode() override { return this; }

    // --- state for dumps and tests ---
    float getScoreValue() const { return m_score; }
    int getFlagsCollected() const { return m_flagsCollected; }
    float getTrackEnd() const { return m_trackEnd; }
    float getChainedOffset() const { return m_chainedOffset; }
    float getChainMark() const { return m_chainMark; }
    bool isNextLevelQueued() const { return m_nextLevelQueued; }
    bool isChainingStarted() const { return m_chainingStarted; }
    size_t getLevelBagSize() const { return m_levelBag.size(); }
    const std::vector<StrStageWidth>& getStageWidths() const { return m_stageWidths; }
    XmlParsing* getLevelReader() const { return m_levelReader.get(); }
    eng::Point getAttemptStart() const { return m_attemptStart; }
    int getFramesSinceRestart() const { return m_flagLock.getFramesSinceRestart(); }
    int getLifeStatus() const { return m_lifeStatus; }
    int getStarStatus() const { return m_starStatus; }
    bool isCameraStopped() const { return m_cameraStopped; }
    bool isInputBlocked() const { return m_inputBlocked; }
    // The layer's touch handling: while blocked, touches on the play area are not taken
    // (an autorun until its warning, the finish glide).
    void setInputBlocked(bool blocked) override { m_inputBlocked = blocked; }
    eng::Label* getLifeLabel() const { return m_lifeLabel.get(); }
    eng::Label* getStarLabel() const { return m_starLabel.get(); }
    eng::MenuItemLabel* getLevelNumberLabel() const { return m_levelNumberLabel.get(); }
    eng::MenuItemLabel* getLevelCaption() const { return m_levelCaption.get(); }
    eng::MenuItemLabel* getAutorunCountLabel() const { return m_autorunCountLabel.get(); }
    eng::MenuItemLabel* getAutorunMessageLabel() const { return m_autorunMessageLabel.get(); }
    eng::Sprite* getAutorunMessagePlate() const { return m_autorunMessagePlate.get(); }
    eng::MenuItemImage* getPauseButton() const { return m_pauseButton.get(); }
    eng::MenuItemImage* getStarLifeIcon() const { return m_starLifeIcon.get(); }
    eng::Sprite* getCaptionPlate() const { return m_captionPlate.get(); }
    eng::Menu* getHudMenu() const { return m_hudMenu.get(); }
    eng::Sprite* getAutorunButton() const { return m_autorunButton.get(); }
    eng::Label* getScoreCaption() const { return m_scoreCaption.get(); }
    eng::LabelAtlas* getScoreDigits() const { return m_scoreDigits.get(); }
    eng::Sprite* getHighScoreMarker() const { return m_highScoreMarker.get(); }
    eng::Menu* getPopupMenu() const { return m_popupMenu.get(); }
    eng::Menu* getLivesPromptMenu() const { return m_livesPromptMenu.get(); }
    Shop* getShopOverlay() const { return m_shop.get(); }
    eng::Node* getPopupTitle() const { return m_popupTitle.get(); }
    eng::Node* getPopupPicture() const { return m_popupPicture.get(); }
    eng::Node* getTopFrame() const { return m_topFrame.get(); }
    eng::Node* getBottomFrame() const { return m_bottomFrame.get(); }
    eng::Node* getHighScoreBadge() const { return m_highScoreBadge.get(); }
    eng::MenuItemLabel* getPauseAutorunCountLabel() const { return m_pauseAutorunCountLabel.get(); }
    eng::Node* getFailedLifeLabel() const { return m_failedLifeLabel.get(); }
    bool isLevelFailed() const { return m_levelFailed; }
    bool isLevelEnd() const { return m_levelEnd; }
    bool isShopFromGame() const { return m_shopFromGame; }
    bool isLivesPromptOpen() const { return m_livesPrompt; }
    int getAutorunsThisLevel() const { return m_autorunsThisLevel; }
    const std::vector<eng::Point>& getCollectedPositions() const { return m_collectedPositions; }

    const char* kindName() const override { return "GameLayer"; }

private:
    void init(HudLayer* hud, eng::Layer* unscaledLayer, GameScene* scene);
    void InitialisePhysics();
    void InitialiseClasses();
    void InitialiseVariables();
    void updateGroundView();
    // Reads all 24 level files in save mode into the managers' saved lists.
    void measureStageWidths();
    void createAutorunMessageLabel();
    // Shows `text` in the autorun message label, its plate kept centred under it.
    void setAutorunMessage(const char* text);
    void createHighScoreMarker();
    // Sets a lives or stars count on its HUD label, narrowed to the room left to the screen's
    // right edge when it is too long for the usual scale.
    void showHudCount(eng::Label* label, int value);
    void registerDebugDrawer();
    void unregisterDebugDrawer();
    // Removes the popup title, picture, frames and high-score badge from the HUD layer
    // (when a title exists), then the popup menu, forgetting each.
    void removePopup();
    // Creates the shop overlay in the HUD layer at z 52 unless one is open.
    void openShopOverlay();

    LayerCamera m_gameCamera;   // target: this layer (grid units)
    LayerCamera m_screenCamera; // target: the unscaled layer (points)
    eng::RefPtr<Shop> m_shop;   // shop overlay opened from the level; null when closed
    std::unique_ptr<MyContactListener> m_contactListener;
    std::unique_ptr<b2World> m_world;
    eng::RefPtr<HudLayer> m_hudLayer;
    eng::RefPtr<Player> m_player;
    eng::RefPtr<LineManager> m_lineManager;
    eng::RefPtr<RectangleManager> m_rectangleManager;
    Background* m_background = nullptr; // owned by the scene, which removes it first
    eng::RefPtr<ObstacleManager> m_obstacleManager;
    GameScene* m_gameScene = nullptr; // owning scene
    eng::RefPtr<RopeManager> m_ropeManager;
    eng::RefPtr<eng::Sprite> m_instructionImage;
    eng::RefPtr<eng::Sprite> m_autorunArrow;
    eng::RefPtr<eng::Sprite> m_autorunGlow;
    eng::RefPtr<eng::SpriteBatchNode> m_groundBatch; // "bgBlack.png"; lines and platforms tile into it
    eng::RefPtr<eng::SpriteBatchNode> m_grassBatch;  // "newGrassCity.png"; stays empty
    eng::RefPtr<eng::Menu> m_hudMenu;
    eng::RefPtr<eng::Menu> m_popupMenu;
    eng::RefPtr<eng::Menu> m_livesPromptMenu;
    eng::RefPtr<eng::Label> m_lifeLabel;
    eng::RefPtr<eng::Label> m_starLabel;
    eng::RefPtr<eng::MenuItemImage> m_pauseButton;
    eng::RefPtr<eng::MenuItemImage> m_starLifeIcon;
    eng::RefPtr<eng::Sprite> m_captionPlate; // under the caption row: in the HUD menu (city), under the score caption (jungle)
    eng::RefPtr<eng::Layer> m_unscaledLayer;
    eng::Point m_cameraPos;     // bottom-left corner of the view, grid units
    eng::Rect m_groundView;     // see getGroundView()
    eng::Point m_playerPos;     // runner this frame
    eng::Point m_prevPlayerPos; // runner last frame
    eng::Point m_attemptStart;  // where the runner was placed for this attempt
    eng::Point m_resetPos;      // where the next attempt starts
    float m_cameraLead = 50.0f; // view's left edge to the runner, grid units
    int m_lifeStatus = 0;
    int m_flagsCollected = 0;
    int m_currentLevel = 0;
    int m_starStatus = 0;
    int m_theme = 1; // 1 city, 2 jungle
    bool m_levelEnd = false;
    bool m_shopFromGame = false;
    bool m_livesPrompt = false;
    bool m_levelFailed = false;
    FlagLock m_flagLock; // frames since restart, and whether a flag counts now
    bool m_inputBlocked = false;
    bool m_keyHold = false; // Down is holding the right part (a touch of its own)
    std::vector<StrStageWidth> m_stageWidths; // levels 1 to 24 in order (jungle)
    eng::RefPtr<XmlParsing> m_levelReader;
    eng::RefPtr<eng::Node> m_popupTitle;
    eng::RefPtr<eng::Node> m_popupPicture;
    eng::RefPtr<eng::Node> m_topFrame;
    eng::RefPtr<eng::Node> m_bottomFrame;
    eng::RefPtr<eng::Node> m_highScoreBadge;
    eng::RefPtr<eng::MenuItemLabel> m_autorunCountLabel;
    eng::RefPtr<eng::MenuItemLabel> m_levelNumberLabel;
    eng::RefPtr<eng::MenuItemLabel> m_autorunMessageLabel;
    eng::RefPtr<eng::Sprite> m_autorunMessagePlate; // child of the message label, drawn under its text
    eng::RefPtr<eng::MenuItemLabel> m_pauseAutorunCountLabel;
    eng::RefPtr<eng::Sprite> m_autorunButton;
    float m_trackEnd = 0.0f;     // x at which the track built so far ends, grid units
    std::vector<int> m_levelBag; // levels not yet drawn in the endless mode
    int m_endlessLevel = 0;
    bool m_firstTouch = false;
    float m_chainedOffset = 0.0f; // x at which the most recently chained stage begins
    float m_chainMark = 0.0f;     // track end when the last chaining fired
    int m_cameraLag = 0;
    bool m_chainingStarted = false;
    bool m_nextLevelQueued = false;
    std::vector<eng::Point> m_collectedPositions;
    eng::RefPtr<eng::Label> m_scoreCaption;
    eng::RefPtr<eng::Node> m_failedLifeLabel;
    eng::RefPtr<eng::Sprite> m_highScoreMarker;
    eng::RefPtr<eng::LabelAtlas> m_scoreDigits;
    float m_score = 0.0f;
    bool m_cameraStopped = false;
    int m_autorunsThisLevel = 0;
    bool m_paused = false;

    eng::RefPtr<eng::MenuItemLabel> m_levelCaption; // "Level:" beside the level number
    bool m_debugDrawerRegistered = false;
};
