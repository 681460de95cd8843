#pragma once
// What the objects of a level (the runner, ground lines, platforms, ropes, obstacles, their
// four managers, the scenery and the shop opened from the level) may use of the level, and
// what they report to it. `GameLayer` is the level; a test gives a small twin of its own.
// An object holds a plain `LevelContext*` and never the level's class: it reaches the
// world, the layers and the runner through the calls below and nothing else.
//
// Units. Grid units (the 480 x 320 authoring grid; the game layer's content) unless said:
// the runner's position, the reset position, collected positions, obstacle positions.
// Design points (grid times mXOffsetFactor, mYOffsetFactor): the unscaled layer, the
// ground batch and its view, the flag position given to setPlayerWithFlagPos. The world
// is in metres, kPtm grid units to the metre.
//
// The world step. Contacts are reported inside b2World::Step, when no body may be created,
// destroyed, moved or turned on or off (terrain/Physics.h). Every call here may be made
// then: none of them does any of that. What a report starts that does change bodies (the
// level's reload after a failed attempt, the end popup and its unload, the pause screen)
// runs later, on the level's own actions or input, outside the step. Reports made from
// contacts today: setStarStatus, SetStarCount1, SetStarCount, SetHeartCount,
// setFlagCollected, setPlayerWithFlagPos, AddCollectedPostoArray, AutoRunClicked(false)
// (a pickup: it never opens the pause screen or the shop) and SetFirstTouch. The others
// come from the objects' updates after the step, from actions or from the shop.
//
// Lifetime. The level outlives its objects: it owns the runner and the managers (which own
// the pieces) and releases them before its world; the scenery is removed before the level
// and the shop is closed by it. An object may therefore keep the pointer and call it until
// it goes, but must not keep the world's bodies past its own life. A null context is
// allowed where an object says so (the scenery on the level-selection screen, the shop
// from the main menu): it then builds nothing that needs the level.
//
// The names are the level's own, legacy spellings included (getUnScalelayer,
// CheckPosisInArray, AddCollectedPostoArray, SetStarCount1).
#include "base/Types.h"

class b2World;
class Player;
namespace eng {
class Layer;
class Node;
class SpriteBatchNode;
} // namespace eng

// Themes, as stored under "THEME_SELECTION".
inline constexpr int kCity = 1;
inline constexpr int kJungle = 2;

// Grid units per metre of the physics world.
inline constexpr float kPtm = 32.0f;

class LevelContext {
public:
    virtual ~LevelContext() = default;

    // --- what an object may use ---
    virtual b2World* getWorld() const = 0;
    // The layer in design points that holds the sprites of the runner, ropes and obstacles.
    virtual eng::Layer* getUnScalelayer() const = 0;
    // The batch the ground tiles of lines and platforms go into (design points), and what a
    // frame can show of it, as of the cameras last applied.
    virtual eng::SpriteBatchNode* getSpriteBatchNode() const = 0;
    virtual const eng::Rect& getGroundView() const = 0;
    // Where rain and the screen flash go (the heads-up layer); null when there is none.
    virtual eng::Layer* getHudLayer() const = 0;
    // The runner (null while the level has none) and his position, grid units ((0, 0)
    // without a runner).
    virtual Player* getPlayerObject() const = 0;
    virtual eng::Point getPlayerPos() const = 0;
    // Whether the runner's magnet is on.
    virtual bool getMagnetTouched() const = 0;
    // kCity or kJungle.
    virtual int getThemeNumber() const = 0;
    // The level whose records are chained as the next stage of the endless run (jungle);
    // the level a record read now belongs to.
    virtual int getInfiniteLevel() const = 0;
    virtual bool getIsPaused() const = 0;
    // Where the next attempt starts, grid units of its stage.
    virtual eng::Point getResetGamePos() const = 0;
    // Whether a pickup at p (grid units, exactly) was taken earlier in this level.
    virtual bool CheckPosisInArray(eng::Point p) const = 0;
    virtual bool getFirstTouch() const = 0;
    // What a fatal hit shakes (the scene); null when the level is not in one.
    virtual eng::Node* getShakeNode() const = 0;
    // A node that lives as long as the level: an action run on it outlives any sprite (the
    // finish glide's wait) and stops with the level.
    virtual eng::Node* getLevelNode() = 0;

    // --- what an object reports ---
    // Stars counted in the level (every 100 earn a life), lives, flags (reported on every
    // contact, by each fixture of the runner; the level counts one pass once, FlagLock).
    virtual void setStarStatus(int n) = 0;
    virtual void setLifeStatus(int n) = 0;
    virtual void setFlagCollected(int n) = 0;
    // A checkpoint flag at p (design points of the unscaled layer) of the stage chained as
    // level `stageLevel` at `stageOffset` (grid units; 0 in the city): the next attempt
    // starts there.
    virtual void setPlayerWithFlagPos(eng::Point p, int stageLevel, float stageOffset) = 0;
    // A pickup at p (grid units) was taken: it is not given again in this level.
    virtual void AddCollectedPostoArray(eng::Point p) = 0;
    // The heads-up counts: the star wallet, the level's stars (shows nothing), lives and
    // autoruns owned.
    virtual void SetStarCount1(int n) = 0;
    virtual void SetStarCount(int n) = 0;
    virtual void SetHeartCount(int n) = 0;
    virtual void setAutoRunCount(int n) = 0;
    // An autorun asked for: fromButton for the HUD button (counts toward the level's
    // limit), false for a pickup. EnableAutoRunBtn(true) when it ends gives control back.
    virtual void AutoRunClicked(bool fromButton) = 0;
    virtual void EnableAutoRunBtn(bool enable) = 0;
    // While blocked, touches on the play area are not taken.
    virtual void setInputBlocked(bool blocked) = 0;
    // The runner's first landing of the level.
    virtual void SetFirstTouch(bool value) = 0;
    // The runner fell or was killed: the level-failed popup follows.
    virtual void onGameRestart() = 0;
    // The runner reached the end: the level-complete sequence starts.
    virtual void LevelComplete() = 0;
    // The city's end flag is near: the camera stops following.
    virtual void StopCameraWhenLevelComplete() = 0;
    // The shop opened from the level: counts may have changed; it is closing.
    virtual void SetCountforItems() = 0;
    virtual void CallBackFromShopScene() = 0;
};
