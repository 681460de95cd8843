// Player: the frame animations of the runner sprite and the running dust.
//
// Every animation is built from single image files, one per frame, played in order.
// Looping ones repeat forever as the sprite's action with tag 1 (`loopAction`, frames in
// `animation`); one-off transitions play once without a tag. Only the second character
// has animated rope moves; the first shows still poses (Player_Forms.cpp).
//
// | animation              | images                              | frames | s/frame | plays   |
// |------------------------|-------------------------------------|--------|---------|---------|
// | RunPlayerAnimation     | run_%d-ipad.png (first character)   | 1-14   | 0.038   | forever |
// |                        | 2run/2run%d.png (second character)  | 0-30   | 0.017   | forever |
// | TranisitionRuntoHang   | 2runtohang/2runtoHang%d.png         | 0-9    | 0.02    | once    |
// | Hang                   | 2hang/2Hang%d.png                   | 1-25   | 0.025   | forever |
// | TransitionHangtoRun    | 2hangtorun/2HangtoRun%d.png         | 1-10   | 0.02    | once    |
// | TransitionRuntoSkate   | 2runtoskate/2runtoSkate%d.png       | 1-15   | 0.018   | once    |
// | Skate                  | 2skate/2Skate%d.png                 | 0-35   | 0.025   | forever |
// | TranisitionSkatetoRun  | 2skatetorun/2SkatetoRun%d.png       | 1-10   | 0.02    | once    |
// | RunBikeAnimation       | bike_%d-ipad.png / 2bike/2bike%d.png | 1-8   | 0.04    | forever |
// | (ducked on the bike)   | bikeDuck_%d-ipad.png /              | 1-8    | 0.04    | forever |
// |                        | 2bike/2bikeDuck%d.png (rollSprite)  |        |         |         |
//
// A missing image loses its frame (the texture cache logs it once); an animation with
// no frame left is not run.
#include <cstdio>
#include <string>

#include "app/AppGlobals.h"
#include "levels/LevelContext.h"
#include "runner/Player.h"
#include "director/Director.h"

namespace {

constexpr int kDustZ = 10;
constexpr float kDustLife = 0.2f; // s

struct FrameRange {
    const char* pattern; // printf pattern with one %d
    int first, last;     // inclusive
    float secondsPerFrame;
};

constexpr FrameRange kRunFirst{"run_%d-ipad.png", 1, 14, 0.038f};
constexpr FrameRange kRunSecond{"2run/2run%d.png", 0, 30, 0.017f};
constexpr FrameRange kRunToHang{"2runtohang/2runtoHang%d.png", 0, 9, 0.02f};
constexpr FrameRange kHang{"2hang/2Hang%d.png", 1, 25, 0.025f};
constexpr FrameRange kHangToRun{"2hangtorun/2HangtoRun%d.png", 1, 10, 0.02f};
constexpr FrameRange kRunToSkate{"2runtoskate/2runtoSkate%d.png", 1, 15, 0.018f};
constexpr FrameRange kSkate{"2skate/2Skate%d.png", 0, 35, 0.025f};
constexpr FrameRange kSkateToRun{"2skatetorun/2SkatetoRun%d.png", 1, 10, 0.02f};
constexpr FrameRange kBikeFirst{"bike_%d-ipad.png", 1, 8, 0.04f};
constexpr FrameRange kBikeSecond{"2bike/2bike%d.png", 1, 8, 0.04f};
constexpr FrameRange kDuckFirst{"bikeDuck_%d-ipad.png", 1, 8, 0.04f};
constexpr FrameRange kDuckSecond{"2bike/2bikeDuck%d.png", 1, 8, 0.04f};

eng::RefPtr<eng::Animation> build(const FrameRange& range) {
    auto frames = eng::Animation::create();
    char name[96];
    for (int i = range.first; i <= range.last; ++i) {
        std::snprintf(name, sizeof name, range.pattern, i);
        frames->addSpriteFrameWithFile(name);
    }
    frames->setDelayPerUnit(range.secondsPerFrame);
    return frames;
}

} // namespace

void Player::runAnimation(eng::Animation* frames, bool forever) {
    if (!sprite || !frames || frames->frames().empty()) return;
    auto play = eng::Animate::create(frames);
    if (!forever) {
        sprite->runAction(play.get());
        return;
    }
    auto loop = eng::RepeatForever::create(play.get());
    loop->setTag(kLoopActionTag);
    animation = frames;
    loopAction = loop;
    sprite->runAction(loop.get());
}

void Player::RunPlayerAnimation() {
    if (!onGround || !sprite) return;
    if (sprite->getActionByTag(kLoopActionTag)) sprite->stopActionByTag(kLoopActionTag);
    runAnimation(build(secondCharacter() ? kRunSecond : kRunFirst).get(), true);
}

void Player::TranisitionRuntoHang() { runAnimation(build(kRunToHang).get(), false); }

void Player::Hang() {
    if (!sprite) return;
    // One looping animation at a time: the hang replaces whatever loop was running.
    if (sprite->getActionByTag(kLoopActionTag)) sprite->stopActionByTag(kLoopActionTag);
    runAnimation(build(kHang).get(), true);
}

void Player::TransitionHangtoRun() {
    if (skating || !secondCharacter() || !sprite) return;
    sprite->stopActionByTag(kLoopActionTag);
    runAnimation(build(kHangToRun).get(), false);
}

void Player::TransitionRuntoSkate() {
    if (!sprite) return;
    sprite->stopActionByTag(kLoopActionTag);
    runAnimation(build(kRunToSkate).get(), false);
}

void Player::Skate() {
    if (!sprite) return;
    if (sprite->getActionByTag(kLoopActionTag)) sprite->stopActionByTag(kLoopActionTag);
    runAnimation(build(kSkate).get(), true);
}

void Player::TranisitionSkatetoRun() {
    if (!sprite || !secondCharacter()) return;
    sprite->stopActionByTag(kLoopActionTag);
    runAnimation(build(kSkateToRun).get(), false);
}

std::string Player::bikeImage(int frame, bool ducked) const {
    const FrameRange& range = ducked ? (secondCharacter() ? kDuckSecond : kDuckFirst)
                                     : (secondCharacter() ? kBikeSecond : kBikeFirst);
    char name[96];
    std::snprintf(name, sizeof name, range.pattern, frame);
    return name;
}

void Player::RunBikeAnimation() {
    if (!onGround || !sprite || !bikeBody) return;
    if (sprite->getActionByTag(kLoopActionTag)) sprite->stopActionByTag(kLoopActionTag);
    runAnimation(build(secondCharacter() ? kBikeSecond : kBikeFirst).get(), true);
}

void Player::runBikeDuckAnimation() {
    if (!rollSprite) return;
    auto frames = build(secondCharacter() ? kDuckSecond : kDuckFirst);
    if (frames->frames().empty()) return;
    // Untagged: the duck's sprite is his alone and goes, with its action, when he sits up.
    rollSprite->runAction(eng::RepeatForever::create(eng::Animate::create(frames.get()).get()).get());
}

void Player::StopActionforPlayer() {
    if (!sprite) return;
    if (!secondCharacter()) {
        if (auto tex = eng::Director::getInstance()->getTextureCache().addImage("run_10-ipad.png")) {
            sprite->setTexture(tex.get());
            sprite->setTextureRect(eng::Rect(0, 0, float(tex->pixelsWide()), float(tex->pixelsHigh())));
        }
    }
    sprite->stopAllActions();
}

void Player::EmitDustEffect() {
    if (!sprite) return;
    dust = eng::Sprite::create("dirt.png");
    if (!dust) return;
    dust->setPosition(sprite->getPosition());
    dust->setColor(eng::Color3B::WHITE);
    if (auto* layer = unscaledLayer()) layer->addChild(dust.get(), kDustZ);
    dust->runAction(eng::Sequence::create(eng::DelayTime::create(kDustLife),
                                          eng::CallFunc::create([this] { DeleteDustEffect(); })));
}

void Player::DeleteDustEffect() {
    if (!dust) return;
    // Keeps the sprite alive until its own action, which calls this, has returned.
    eng::RefPtr<eng::Sprite> gone = dust;
    dust.reset();
    gone->removeFromParentAndCleanup(true);
}
