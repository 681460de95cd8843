#pragma once
// One obstacle or pickup of a level: a hazard, a star, a heart, a power-up, a flag, a
// spring, a booster or an invisible autorun marker. The type code (ObstacleTypes.h)
// selects the image, the body and the behaviour from the catalogue in Obstacle.cpp.
//
// Two steps: the sprite is made at construction; the body only when the manager first
// shows the obstacle near the runner (UnHideObstacle). An obstacle without a sprite (type
// 44, codes outside 1 to 48, birds in the city, a missing image) never gets a body and
// stays inert until the runner has passed it.
//
// Units: the position and the blade's path end are grid units; the body is in metres
// (grid / 32); the sprite sits in the game layer's unscaled layer in design points (grid
// × xOff, yOff); sprite angles are degrees clockwise, body angles radians.
//
// Ownership: the ObstacleManager's array holds the only reference. The obstacle owns its
// body and its sprite; its destructor stops the sprite's actions, removes it with
// clean-up and destroys the body, so it must go while the world exists and never during
// the world step.
//
// Contacts (MyContactListener) call onCollisionWithPlayer and VibrateSpring inside the
// world step: they set flags, write the store and start actions, and change no body.
//
// Callers depend on the method names as spelled here (CreatePolyGonBody, getObsSprite,
// getIsRemove, UpdateObstacleBodywithHingeandBlade, setObsPosWhenMagnetCollected).
#include <box2d/box2d.h>

#include "terrain/BodyTags.h"
#include "actions/Action.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

class LevelContext;

class Obstacle : public eng::Ref, public ObstacleContact {
public:
    // a: the obstacle's position; c: the far end of the moving blade's path, kept only
    // when storePathEnd (the manager sets it for the blade, type 31). Grid units.
    Obstacle(LevelContext* layer, eng::Point a, eng::Point c, int type, bool storePathEnd);
    ~Obstacle() override;

    // --- construction ---
    // The catalogue's sprite, placed in the unscaled layer at z 5 (once, by the
    // constructor). Checkpoint and city end flags stand 2.5 units lower than their record.
    void CreateObstacleSprite();
    // The catalogue's body and the animation it starts; at most once. Not during the step.
    void CreateObstacleBody();
    // The arm of a hinge: a kinematic body whose origin is the pivot, a box 0.15 x 1.25 m
    // and the ball, r 0.5625 m, 2.1875 m below (hanging) or above (standing) the pivot.
    void CreateHingeBody(bool hanging);
    // kind: 1 static, 2 dynamic, 3 kinematic, anything else static. Half-extents in
    // metres; the fixture keeps Box2D's defaults (friction 0.2, density 0).
    void CreatePolyGonBody(int kind, b2Vec2 halfExtents, bool fixedRotation, bool sensor);
    // radius in grid units; material: friction 1, restitution 0, density 1.
    void CreateCircularBody(int kind, float radius, bool material, bool fixedRotation, bool sensor);

    // --- the runner's touch (inside the world step) ---
    int getObstacleType() const override { return type; }
    // Pickups count themselves and ask to be removed; a checkpoint flag records the
    // checkpoint on every touch; the city end flag turns green.
    void onCollisionWithPlayer() override;
    // The spring squashes and springs back in 0.2 s, its pad with it.
    void VibrateSpring() override;

    // --- driven by the manager every frame near the runner ---
    // Rollers: roll towards the runner at 3 m/s, turning at 4 rad/s; the sprite follows.
    void DynamicObstacleRotation();
    // Birds: fly up and back at 3, 4 or 5 m/s drawn anew each frame; the sprite follows.
    void CallBirdAnimation();
    // Hanging hinge and blade: the body follows the sprite's actions.
    void UpdateObstacleBodywithHingeandBlade();
    // Crate: the sprite follows the body (without turning).
    void updatePositionofBody();
    // The sprite goes invisible; the body is left as it is.
    void HideObstacle();
    // The sprite shows (markers never), and the body is made on the first showing.
    void UnHideObstacle();
    // One step of the magnet's pull: body and sprite to `target` (grid units). Without a
    // body nothing moves.
    void setObsPosWhenMagnetCollected(eng::Point target);

    // --- looping animations on the sprite ---
    void AnimateHinge();
    void AnimateHalfRoller();
    void AnimateHeart();
    void AnimateBlade();
    // Frame animations, repeated forever with their tag (star and bird 1, flag 2); each
    // call replaces the one it built before.
    void AnimateStar();
    void AnimateBird();
    void AnimateFlag();

    // --- state ---
    b2Body* getObstacleBody() const { return body; }
    eng::Point getObsPosition() const { return position; }
    eng::Sprite* getObsSprite() const { return sprite.get(); }
    void setRemoveObstacle(bool remove) { removeFlag = remove; }
    bool getIsRemove() const { return removeFlag; }
    eng::Point getPathEnd() const { return pathEnd; }
    // Where the checkpoint flag's sprite stood when last touched, unscaled-layer points.
    eng::Point getCheckpointPosition() const { return checkpointPosition; }
    eng::Animation* getStarAnimation() const { return starAnimation.get(); }
    eng::Animation* getBirdAnimation() const { return birdAnimation.get(); }
    eng::Animation* getFlagAnimation() const { return flagAnimation.get(); }

    // The stage the obstacle belongs to: the level whose records brought it and the x
    // offset they were shifted by (endless mode; the first stage has offset 0). A
    // checkpoint flag hands them on, so an attempt from it starts in its own stage even
    // when later stages have been chained since.
    void setStage(int level, float offset) {
        stageLevel = level;
        stageOffset = offset;
    }
    int getStageLevel() const { return stageLevel; }
    float getStageOffset() const { return stageOffset; }

    // Action tags of the frame animations.
    static constexpr int kStarBirdTag = 1;
    static constexpr int kFlagTag = 2;

private:
    // A frame animation of image files `pattern` first..last, `secondsPerFrame` each,
    // repeated forever with `tag` on the sprite; `slot` keeps its frames.
    void runFrameLoop(eng::RefPtr<eng::Animation>& slot, const char* pattern, int first, int last,
                      float secondsPerFrame, int tag);
    // Body definition shared by the helpers: kind, position / 32, this obstacle as user data.
    b2Body* makeBody(int kind, bool fixedRotation);
    // The throw-away sprite that loads an animation's images before the level starts.
    void warmUp(const char* frameName, void (Obstacle::*animate)());
    eng::Layer* unscaledLayer() const;

    // Members in the order the obstacle's description gives them.
    LevelContext* gameLayer = nullptr; // not owned
    eng::RefPtr<eng::Sprite> sprite; // unscaled layer z 5; null when the type has none
    b2Body* body = nullptr;          // owned; null until CreateObstacleBody
    b2World* world = nullptr;        // the game layer's
    int type = 0;
    eng::RefPtr<eng::Animation> starAnimation;
    eng::RefPtr<eng::Animation> birdAnimation;
    eng::RefPtr<eng::Animation> flagAnimation;
    eng::Point position;           // grid units
    eng::Point checkpointPosition; // unscaled-layer points
    bool removeFlag = false;       // set once, never cleared: the manager drops it next update
    eng::Point pathEnd;            // grid units; (0, 0) unless the blade's

    int stageLevel = 0;
    float stageOffset = 0.0f; // grid units
    BodyTag bodyTag{this};    // user data of the body and its fixtures
};
