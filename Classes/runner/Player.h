#pragma once
// The runner: one dynamic body and the sprites that show him, placed in the game layer's
// unscaled layer. He runs by himself: while his feet rest on ground his horizontal speed
// is forced to `runSpeed` every frame. The player decides only when he jumps (left part
// of the screen), rolls (right part held) and lets go of a rope (left part while hanging).
//
// Forms. Running: chest box and foot circle, shown by `sprite`. Rolling: one spinning
// ball, shown by `rollSprite`. Rope: the running body with two hand circles added, shown
// hanging under the rope or skating on it. Every form change destroys the body and builds
// the next one, always outside the world step (in updatePlayer or a touch handler).
//
// Units: positions in grid units (480 x 320 authoring grid), the body in metres (grid / 32),
// `runSpeed` in m/s, times in seconds, sprite angles in degrees (clockwise on screen).
// Touch points arrive in design points. Every body has zero-density fixtures; its mass is
// set to 1 kg with no rotational inertia (Box2D 2.3 did that by itself, 2.4 gives 0 kg),
// so an impulse in N·s is the change of velocity in m/s and collisions never turn him.
//
// Ownership: his level (the game layer, which he sees as a LevelContext) holds the
// reference that keeps him alive and outlives him; he is never added to the
// scene. He owns his body (destroyed with him or by DestroyPlayer) and removes his sprites
// from the unscaled layer when he goes. Actions on his sprites call back into him; they
// die with the sprites, which he removes with clean-up before he goes.
//
// Contacts (MyContactListener) call the onTouch* operations inside the world step: they
// only set flags and velocities and start animations; body changes wait for updatePlayer.
//
// Callers depend on the method names as spelled here, legacy spellings included
// (getRollforPlayer, setVisibilityforPlayer, TranisitionRuntoHang, TranisitionSkatetoRun,
// AnimationforPlayer2, StopActionforPlayer, RollPlayerWithOutBike, getSprAutoRun).
//
// Power-ups (magnet, autorun, booster: Player_PowerUps.cpp) and the bike (Player_Bike.cpp)
// join him through calls that updatePlayer and the form changes make in order. The two ends of an attempt are
// his own sequences (Player_Endings.cpp): a fatal hit flings him out of the level, which
// then fails; the city's end flag lets him glide on and completes the level.
#include <box2d/box2d.h>

#include <string>

#include "terrain/BodyTags.h"
#include "actions/Action.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

class LevelContext;

class Player : public eng::Layer {
public:
    // Reads "MagnetUpgrade" and "PlayerType"; runSpeed 8; the world of `layer` (null: no
    // world, no body).
    explicit Player(LevelContext* layer);
    static eng::RefPtr<Player> create(LevelContext* layer) { return eng::makeRef<Player>(layer); }
    ~Player() override;

    // --- bodies ---
    // DestroyPlayer, then CreatePlayerSprite(p) with p the body centre in grid units. The
    // first time a runner is built, the body follows on the next action update (warm-up);
    // afterwards at once.
    void CreatePlayerBody(eng::Point p);
    // The flag is not used.
    void CreatePlayerSprite(eng::Point p, bool unused);
    // The running body at the sprite's position: chest box 0.17 x 0.4 m half-size, foot
    // circle r 0.1578125 m at (0, -0.375) m, both density 0; 1 kg, no inertia; "Player".
    void CreateActualBody();
    // Destroys the body and removes the runner and roll sprites.
    void DestroyPlayer();

    // Every frame after the world step, in the order the comments in Player.cpp number.
    void updatePlayer(float dt);

    // --- input (design points; from GameLayer's touch handlers) ---
    // Left part (x <= 230 · mXOffsetFactor): jump, or let go of a rope when hanging.
    // Right part (x > 240 · mXOffsetFactor): roll while held, unless the left part is held.
    // Between the two: nothing.
    void onTouchBegin(eng::Point t);
    void onTouchEnded(eng::Point t);
    // Only from the ground and with the right part not held: +6.5 m/s upward. dt unused.
    void JumpPlayer(float dt);
    // A foot landed on a spring: (max(vx, 8), 10) m/s.
    void onJumpFromSpring(b2Vec2 v);

    // --- contacts (inside the world step) ---
    // A foot began touching a ground line or a platform.
    void onTouchGround();
    // A foot stopped touching one (`ending`, when the dispatcher knows it). He stays on
    // the ground while another of his circles still touches a line or a platform
    // (overlapping pieces).
    void onTouchEndGround(const b2Contact* ending = nullptr);
    // The chest stopped touching ground: one push forward and up if he is not moving on.
    void onTouchEndChest();
    // `above`: he is above the rope segment (skate) rather than under it (hang);
    // `endPillarX`: grid x of the rope's end pillar.
    void onTouchRope(bool above, float endPillarX);
    // An obstacle of `type` was touched (codes in levels/ObstacleTypes.h). Pickups,
    // flags, birds and markers leave him as he is (what a pickup gives is the obstacle's
    // own doing; markers act only during an autorun); the booster sets `boosterOn`; an end
    // flag in the city sets `levelEndReached`; the bike and glider set or clear the bike
    // flags; anything else hits him (`touchObstacle`, off the ground).
    void onTouchObstacle(int type);
    void setTouchSpring(bool value) { touchSpring = value; }
    bool getTouchSpring() const { return touchSpring; }
    bool getRollforPlayer() const { return rollforPlayer; }

    // --- forms (rolling, rope) ---
    // Right-part touch or roll marker: to the rolling form (not on a rope).
    void RollPlayer();
    void RollPlayerWithOutBike();
    // Back to running unless a line or platform is 10 to 25 units above the ball.
    void StartRunningAfterRolling();
    // Each update on a rope: adds the hands once and shows the rope pose.
    void SwingPlayer();
    // The rope pose: hanging or skating, animated for the second character. Flag unused.
    void AnimationforPlayer2(bool unused);
    // Rope form back to running form, keeping the velocity.
    void StartRunningAfterSwing();

    // --- animations (frame ranges and seconds per frame in Player_Animation.cpp) ---
    void RunPlayerAnimation();
    void TranisitionRuntoHang();
    void Hang();
    void TransitionHangtoRun();
    void TransitionRuntoSkate();
    void Skate();
    void TranisitionSkatetoRun();
    // The first character's still running image; every action of `sprite` stopped.
    void StopActionforPlayer();
    // One puff of dust at the runner's feet, gone after 0.2 s.
    void EmitDustEffect();
    void DeleteDustEffect();

    // --- power-ups (Player_PowerUps.cpp) ---
    // The magnet pickup was taken: a ring round him for 2 · "MagnetUpgrade" + 5 s, pulsing
    // from 2 s before the end, while the obstacle manager pulls stars to him. A second one
    // restarts the time with a new ring (and no second warning).
    void StartMagnetEffect();
    // While set, the obstacle manager pulls stars to him.
    void SetMagnetTouched(bool value) { magnetTouched = value; }
    // From GameLayer::AutoRunClicked, which has spent an autorun and blocked the touches.
    void setAutoRun();
    // The spinning ring and "PowerUp.mp3"; the autorun's clock starts.
    void StartAutoRunEffect();
    // The end of an autorun: the right part released (a roll ends), the HUD's button and
    // the touches back, the ring gone. A second call in a row changes nothing.
    void finishAutorun();
    void removeAutoRunEffectFromPlayer();
    void removeMagnetEffectFromPlayer();
    // Every update: the effects follow him; the autorun's warning at 8 s gives the touches
    // back and its end at 10 s waits for a roll to end; the magnet's time runs out.
    void ExtraEffectsforPlayer(float dt);
    // Shows or hides the magnet and autorun rings (popups and the pause screen).
    void HideMagnetandAutoRun(bool visible);
    // While the booster runs, every update: up to 15 m/s for 180 frames of the program's
    // booster count, then down to no less than 10 m/s until frame 360; then it ends.
    void setSpeedWithBooster(float dt);
    void SetSpeedUp(float dt);
    void SetSpeedDown(float dt);
    // The booster's frame count, 1 to 361: one for the whole program, never reset by a
    // level or a new runner (a booster cut short by a death is continued by the next).
    static int getBoosterFrame() { return boosterFrame; }

    // --- bike (Player_Bike.cpp) ---
    // The update after a bike pickup: the bike body where he stands (ducked if he was
    // rolling), his velocity kept, and the exhaust's smoke.
    void setBikeForPlayer();
    // The riding bike with its centre (between the axles) at p, grid units.
    void CreatePlayerWithBike(eng::Point p);
    // The bike's roll: he ducks flat over the tank (rollSprite), low enough for what a
    // roll passes under; StartRunningAfterRolling sits him up again.
    void RollPlayerwithBike();
    // The riding frames, looping (tag 1), while the bike stands on something.
    void RunBikeAnimation();
    // A smoke trail from the exhaust, one for his time on bikes; it puffs while a bike
    // body exists and follows it every update.
    void EmitSmokefromBike();

    // --- the two ends of an attempt (updatePlayer starts each once, death first) ---
    // Hit: nobody behind his body's contacts any more, every fixture a sensor, flung up
    // (1000 N for one step: about 16.7 m/s), spinning at 20 rad/s, gravity times 5, the
    // game scene shaken (0.3 s, back where it was). The fall below the level then fails
    // the attempt (updatePlayer).
    void PlayerKilledAnimation();
    // Finish: touches off, he glides on at 0.95 of `v` without gravity; 0.3 s later
    // onLevelComplete. The wait runs on the game layer (his sprites may change or lose
    // their actions on the way).
    void PlayerLevelCompleteAnimation(b2Vec2 v);
    // The end of the glide: the body goes (his sprites stay until the level is unloaded)
    // and GameLayer::LevelComplete.
    void onLevelComplete();
    // From the start of the glide to onLevelComplete: the game must not pause meanwhile,
    // or the completion would be lost.
    bool isFinishing() const { return finishing; }

    // --- state ---
    // Lowest point of the first circle fixture (fixture list order), grid units. Without a
    // body (the warm-up frame, between forms, after the finish) the last position known:
    // the foot's lowest point the body had, or will have at the spawn point.
    eng::Point getPlayerPos() const;
    b2Body* getPlayerBody() const { return body; }
    eng::Sprite* getPlayerSprite() const { return sprite.get(); }
    eng::Sprite* getRollSprite() const { return rollSprite.get(); }
    eng::Sprite* getSprAutoRun() const { return autorunSprite.get(); }
    eng::Sprite* getDust() const { return dust.get(); }
    bool getMagnetTouched() const { return magnetTouched; }
    void setTouchObstacle(bool value) { touchObstacle = value; }
    bool getTouchObstacle() const { return touchObstacle; }
    void setStopCamera(bool value) { stopCamera = value; }
    bool getStopCamera() const { return stopCamera; }
    bool isLevelEndReached() const { return levelEndReached; }
    void setVisibilityforPlayer(bool visible);

    bool isOnGround() const { return onGround; }
    bool isOnRope() const { return onRope; }
    bool isSkating() const { return skating; }
    bool isJumpRequested() const { return jumpRequested; }
    bool isLeftHeld() const { return leftHeld; }
    bool isRightHeld() const { return rightHeld; }
    bool areHandsAdded() const { return handsAdded; }
    bool isRopeEndHandled() const { return ropeEndHandled; }
    bool isWarmedUp() const { return warmedUp; }
    bool isBikePending() const { return bikePending; }
    bool isBikeMode() const { return bikeMode; }
    // His body is a bike's, riding or ducked.
    bool isOnBike() const { return bikeBody; }
    eng::ParticleSystem* getBikeSmoke() const { return bikeSmoke.get(); }
    bool isBoosterOn() const { return boosterOn; }
    bool isAutorunOn() const { return autorunOn; }
    bool isAutorunWarned() const { return autorunWarned; }
    bool isAutorunEndPending() const { return autorunEndPending; }
    float getAutorunTime() const { return autorunTime; }
    bool isMagnetWarned() const { return magnetWarned; }
    float getMagnetTime() const { return magnetTime; }
    int getMagnetLevel() const { return magnetLevel; }
    bool isTapPending() const { return tapPending; }
    // The autorun still holds the touches (before its warning).
    bool isAutorunHoldingTouches() const { return autorunOn && !autorunWarned; }
    eng::Sprite* getMagnetSprite() const { return magnetSprite.get(); }
    float getRunSpeed() const { return runSpeed; }
    int getPlayerType() const { return playerType; }
    // The looping animation running on `sprite` (tag 1) and its frames, or null.
    eng::Action* getLoopAction() const { return loopAction.get(); }
    eng::Animation* getAnimation() const { return animation.get(); }

    // Tag of the looping animation on `sprite`.
    static constexpr int kLoopActionTag = 1;

    const char* kindName() const override { return "Player"; }

private:
    // Bike bodies and images (Player_Bike.cpp, Player_Animation.cpp).
    void createBikeBody(eng::Point centre, bool ducked);
    void createDuckedBike(eng::Point centre);
    // Off the bike (a glider was taken): the running body over where the wheels stood.
    void leaveBike();
    void placeSmoke();
    // Frame 1 to 8 of this character on the bike, riding or ducked.
    std::string bikeImage(int frame, bool ducked) const;
    void runBikeDuckAnimation();
    // A jump, roll or exit marker met: acts only during an autorun (inside the world step).
    void onAutorunMarker(int type);
    // One of his fixtures on `body`: density 0 (the unit mass is set after), his tag record.
    void addFixture(const b2Shape& shape, float friction);
    // Restores Box2D 2.3's 1 kg and no rotational inertia for zero-density fixtures.
    void restoreUnitMass();
    // How many of his circles touch ground lines or platforms now, `ending` left out.
    int groundContactCount(const b2Contact* ending = nullptr) const;
    // Remembers where the body is, then destroys it.
    void destroyBody();
    // The position getPlayerPos reports for the current body.
    eng::Point bodyPosition() const;
    // Whether this is the second character (any other value shows the first).
    bool secondCharacter() const { return playerType == 2; }
    // Starts `frames` as the looping animation (tag 1) or as a one-off animation.
    void runAnimation(eng::Animation* frames, bool forever);
    eng::Layer* unscaledLayer() const;

    LevelContext* gameLayer = nullptr; // owner, not owned
    b2World* world = nullptr;       // the game layer's
    b2Body* body = nullptr;         // owned; null while the runner has none
    eng::RefPtr<eng::Sprite> sprite;     // running and rope form, unscaled layer z 3
    eng::RefPtr<eng::Animation> animation; // frames of the current looping state
    eng::RefPtr<eng::Action> loopAction;   // the looping animation on `sprite`, tag 1
    eng::RefPtr<eng::Sprite> rollSprite;   // rolling form, unscaled layer z 3
    eng::RefPtr<eng::Sprite> magnetSprite;
    eng::RefPtr<eng::Sprite> autorunSprite;
    eng::RefPtr<eng::ParticleSystem> bikeSmoke;
    bool onGround = false;
    bool touchObstacle = false;
    bool jumpRequested = false;
    bool rollforPlayer = false;
    bool touchSpring = false;
    bool stopCamera = false;
    bool leftHeld = false;
    bool rightHeld = false;
    bool levelEndReached = false;
    bool onRope = false;
    bool handsAdded = false;
    bool bikePending = false;
    bool bikeMode = false;
    bool boosterOn = false;
    bool rollRequested = false;
    bool magnetTouched = false;
    bool magnetWarned = false;
    bool autorunWarned = false;
    bool autorunOn = false;
    bool autorunEndPending = false;
    float magnetTime = 0.0f;  // s
    float autorunTime = 0.0f; // s
    float runSpeed = 8.0f;    // m/s
    bool skating = false;
    bool warmedUp = false;
    bool ropeEndHandled = false;
    bool tapPending = false;
    int playerType = 1;
    eng::RefPtr<eng::Sprite> dust; // unscaled layer z 10
    int magnetLevel = 0;

    BodyTag bodyTag{this};  // user data of every body and fixture of the runner
    // What a body points at after a fatal hit: still "Player", but nobody's.
    BodyTag hitTag{nullptr};
    bool finishing = false; // the finish glide runs (PlayerLevelCompleteAnimation)
    bool bikeBody = false;  // the body is a bike's (riding or ducked)

    static int boosterFrame; // 1 when the program starts
    eng::Point spawnPoint;  // where the body goes when there is no sprite to place it
    eng::Point lastPosition; // what getPlayerPos reports while there is no body
};
