#pragma once
// The runner: one dynamic body and the sprites that show him, placed in the game layer's
// unscaled layer. He runs by himself: while his feet rest on ground his horizontal speed
// is forced to `runSpeed` every frame.
//
// Units: positions in grid units (480 x 320 authoring grid), the body in metres (grid / 32),
// `runSpeed` in m/s, times in seconds. The body has zero-density fixtures; its mass is set
// to 1 kg with no rotational inertia, so an impulse in N·s is the change of velocity in m/s.
//
// Ownership: the GameLayer's reference keeps the runner alive; he is never added to the
// scene. He owns his body (destroyed with him or by DestroyPlayer) and removes his sprites
// from the unscaled layer when he goes.
//
// Contacts (MyContactListener) call the onTouch* operations inside the world step: they
// only set flags and velocities; body changes wait for updatePlayer after the step.
//
// Callers depend on the method names as spelled here (getRollforPlayer,
// setVisibilityforPlayer, TranisitionRuntoHang and the other legacy spellings).
//
// This is the running body and what the game scene needs of the runner. Jumping, rolling,
// the rope forms, the animations, power-ups and the death and finish sequences are not
// built yet; their members are here so that work adds operations, not a new class.
#include <box2d/box2d.h>

#include "BodyTags.h"
#include "actions/Action.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

class GameLayer;

class Player : public eng::Layer {
public:
    // Reads "MagnetUpgrade" and "PlayerType"; runSpeed 8; the world of `layer`.
    explicit Player(GameLayer* layer);
    static eng::RefPtr<Player> create(GameLayer* layer) { return eng::makeRef<Player>(layer); }
    ~Player() override;

    // --- bodies ---
    // DestroyPlayer, then CreatePlayerSprite(p): the body follows on the next action update
    // the first time (warm-up), at once afterwards.
    void CreatePlayerBody(eng::Point p);
    void CreatePlayerSprite(eng::Point p, bool unused);
    // The running body: chest box 0.17 x 0.4 m half-size, foot circle r 0.1578125 m at
    // (0, -0.375) m, both density 0; mass 1 kg, no inertia; tagged "Player".
    void CreateActualBody();
    void DestroyPlayer();

    // Every frame after the world step.
    void updatePlayer(float dt);

    // --- contacts (inside the world step) ---
    void onTouchGround();
    void onTouchEndGround();
    void onTouchEndChest();
    // `above`: the runner is above the rope segment; `endPillarX`: x of the rope's end pillar.
    void onTouchRope(bool above, float endPillarX);
    // An obstacle of `type` was touched; the per-type reaction comes with the death
    // sequence. For now nothing changes.
    void onTouchObstacle(int type);
    void setTouchSpring(bool value) { touchSpring = value; }
    bool getTouchSpring() const { return touchSpring; }
    bool getRollforPlayer() const { return rollforPlayer; }

    // --- state ---
    // Lowest point of the first circle fixture (fixture list order), grid units; (0, 0)
    // while there is no body.
    eng::Point getPlayerPos() const;
    b2Body* getPlayerBody() const { return body; }
    eng::Sprite* getPlayerSprite() const { return sprite.get(); }
    eng::Sprite* getRollSprite() const { return rollSprite.get(); }
    eng::Sprite* getSprAutoRun() const { return autorunSprite.get(); }
    bool getMagnetTouched() const { return magnetTouched; }
    void setTouchObstacle(bool value) { touchObstacle = value; }
    bool getTouchObstacle() const { return touchObstacle; }
    void setStopCamera(bool value) { stopCamera = value; }
    void setVisibilityforPlayer(bool visible);

    bool isOnGround() const { return onGround; }
    bool isOnRope() const { return onRope; }
    bool isSkating() const { return skating; }
    float getRunSpeed() const { return runSpeed; }
    int getPlayerType() const { return playerType; }

    const char* kindName() const override { return "Player"; }

private:
    // Restores Box2D 2.3's 1 kg and no rotational inertia for zero-density fixtures.
    void restoreUnitMass();
    // How many entries of the body's contact list touch ground lines or platforms.
    int groundContactCount() const;

    GameLayer* gameLayer = nullptr; // owner, not owned
    b2World* world = nullptr;       // the game layer's
    b2Body* body = nullptr;         // owned; null while the runner has none
    eng::RefPtr<eng::Sprite> sprite;
    eng::RefPtr<eng::Animation> animation;
    eng::RefPtr<eng::Action> loopAction; // the looping animation on `sprite`, tag 1
    eng::RefPtr<eng::Sprite> rollSprite;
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
    eng::RefPtr<eng::Sprite> dust;
    int magnetLevel = 0;

    BodyTag bodyTag{this};       // user data of every body and fixture of the runner
    eng::Point spawnPoint;       // where the body goes when there is no sprite to place it
};
