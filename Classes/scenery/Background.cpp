#include "scenery/Background.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "levels/LevelContext.h"
#include "actions/Action.h"
#include "base/Log.h"
#include "director/Director.h"
#include "scene/ParticleSystem.h"
#include "storage/SettingsStore.h"

namespace {

// UpdateCamera calls between effect events (the counter starts at 1).
constexpr int kCityEventCount = 300;
constexpr int kJungleEventCount = 500;
// Jungle events: rain starts on the fourth event after the last start and stops on the
// second event after it started.
constexpr int kEventsBeforeRain = 4;
constexpr int kEventsOfRain = 2;
constexpr int kRainTag = 99;
// The screen flash and the rain are drawn in the heads-up layer, over the whole game
// world, but below every item of the heads-up display (its lowest sit at z 0): scenery
// passes behind the pause button, the counts and the captions, never over them.
constexpr int kHudZWeather = -1;

// Seconds.
constexpr float kOpeningBlink = 0.2f;
constexpr float kLightningBlink = 0.07f;
constexpr float kFirstFlash = 0.05f;
constexpr float kThunderGap = 0.04f;
constexpr float kSecondFlash = 0.05f;
constexpr float kCrossing = 3.0f;
constexpr float kWaitAfterCrossing = 3.0f;

// The game's own draws: the C library's generator, so the launcher's seed fixes them.
int randomDraw(int n) { return int(random() % n); }

// k runs from 1 to 3 here; such a name takes 17 bytes with its terminator, so 32 are enough.
std::string flashImage(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "lightening_%d.png", k);
    return name;
}

} // namespace

eng::RefPtr<Background> Background::create() { return eng::makeRef<Background>(); }

Background::Background() {
    if (auto* store = eng::UserDefault::getInstance()) m_theme = store->getIntegerForKey("THEME_SELECTION", kCity);
    m_effectsCount = 1;

    m_lightening = eng::Sprite::create("lightening_1.png");
    if (!m_lightening) m_lightening = eng::Sprite::create(); // logged; an empty sprite keeps the chain safe
    m_lightening->setPosition(-3200 * mXOffsetFactor, 320 * mYOffsetFactor);
    m_lightening->setVisible(false);
    m_lightening->setAnchorPoint(eng::Vec2(0, 1));
    addChild(m_lightening.get(), 3);

    // Lightning belongs to the jungle: the city's levels and the level selection (the
    // city's scenery) never flash, not even at the start.
    if (m_theme == kJungle) InitialLighteningEffect();
}

// The waiting call-backs of the train and the plane point at this object, so their actions are
// stopped before the layer that holds them goes.
Background::~Background() {
    if (m_layer1) removeChild(m_layer1.get(), true);
    if (m_layer2) removeChild(m_layer2.get(), true);
    if (m_layer3) removeChild(m_layer3.get(), true);
    if (m_effectsLayer) {
        if (m_train) {
            m_train->stopAllActions();
            m_effectsLayer->removeChild(m_train.get(), true);
        }
        if (m_plane) {
            m_plane->stopAllActions();
            m_effectsLayer->removeChild(m_plane.get(), true);
        }
        removeChild(m_effectsLayer.get(), true);
    }
}

// ------------------------------------------------------------------ set-up

eng::Node* Background::hudLayer() const {
    return m_gameLayer ? m_gameLayer->getHudLayer() : nullptr;
}

void Background::InitialiseGameLayer(LevelContext* gameLayer, bool levelSelectionLayout) {
    // A second call replaces the first set of bands instead of stacking another on it.
    RemoveTrainSprite();
    RemovePlaneSprite();
    for (auto* layer : {&m_layer1, &m_layer2, &m_layer3, &m_layer4, &m_effectsLayer}) {
        if (*layer) removeChild(layer->get(), true);
        layer->reset();
    }
    if (m_screenFlash) m_screenFlash->removeFromParentAndCleanup(true);
    m_screenFlash.reset();

    m_gameLayer = gameLayer;

    m_layer1 = ScrollingLayer::create();
    addChild(m_layer1.get(), 1);
    m_effectsLayer = ScrollingLayer::create();
    addChild(m_effectsLayer.get(), 2);
    m_layer2 = ScrollingLayer::create();
    addChild(m_layer2.get(), 3);
    m_layer3 = ScrollingLayer::create();
    addChild(m_layer3.get(), 5);
    m_layer4 = ScrollingLayer::create();
    addChild(m_layer4.get(), 4);

    if (eng::Node* hud = hudLayer()) {
        m_screenFlash = eng::Sprite::create("lightening_1.png");
        if (m_screenFlash) {
            m_screenFlash->setPosition(240 * mXOffsetFactor, 160 * mYOffsetFactor);
            m_screenFlash->setVisible(false);
            hud->addChild(m_screenFlash.get(), kHudZWeather);
        }
    }

    const bool stretch = levelSelectionLayout;
    if (m_theme == kJungle) {
        m_layer1->setStartPos(eng::Point(0, 160 * yOff));
        m_layer1->addSprite("forest1ax.png", stretch);
        m_layer1->addSprite("forest1bx.png", stretch);
        m_layer1->setScrollingSpeed(0.25f);
        m_layer2->setStartPos(eng::Point(0, 160 * yOff));
        m_layer2->addSprite("forest3aax.png", stretch);
        m_layer2->addSprite("forest3bbx.png", stretch);
        m_layer2->setScrollingSpeed(0.75f);
    } else {
        m_layer1->setStartPos(eng::Point(0, 160 * yOff));
        m_layer1->addSprite("newCity1ax.png", stretch);
        m_layer1->addSprite("newCity1bx.png", stretch);
        m_layer1->setScrollingSpeed(0.25f);
        m_layer2->setStartPos(eng::Point(0, 160.2f * yOff));
        m_layer2->addSprite("2-D.png", stretch);
        m_layer2->addSprite("2-E.png", stretch);
        m_layer2->setScrollingSpeed(0.75f);
    }

    if (levelSelectionLayout) ScaleforAndroid();
}

void Background::ScaleforAndroid() {
    // The whole node shrinks, so bands, trains, planes and the sky flash keep their places
    // relative to one another; what hangs on the HUD layer is not affected.
    setScale(0.79f, 0.79f);
    setPosition(-140, 79);
}

// The argument is ignored: the count restarts at 1, so the next event comes on the 300th or 500th
// call from here.
void Background::setEffectsCount(int) { m_effectsCount = 1; }

// Passes the flag straight on: true shows the birds, false hides them.
void Background::DisableBirds(bool visible) {
    for (auto& bird : m_birds) bird->setVisible(visible);
}

// ------------------------------------------------------------------ per frame

void Background::UpdateCamera(eng::Point delta) {
    if (m_theme == kJungle) {
        if (m_effectsCount == kJungleEventCount) {
            ++m_rainCount;
            if (!m_raining && m_rainCount == kEventsBeforeRain) {
                m_raining = true;
                m_rainCount = 0;
                RainEffect();
            } else if (m_raining && m_rainCount == kEventsOfRain) {
                if (m_rain) m_rain->removeFromParentAndCleanup(true);
                m_rain.reset();
                m_raining = false; // the rain counter keeps counting from here
            }
            m_effectsCount = 1;
            LighteningEffect();
        }
        ++m_effectsCount;
        if (m_layer1) m_layer1->UpdateCamera(delta);
        if (m_layer2) m_layer2->UpdateCamera(delta);
        return;
    }

    if (m_layer1) m_layer1->UpdateCamera(delta);
    if (m_layer2) m_layer2->UpdateCamera(delta);
    if (m_effectsCount == kCityEventCount) {
        m_effectsCount = 1;
        switch (randomDraw(3) + 1) {
        case 1: showRunningTrain(); break;
        case 3: showPlaneEffect(); break;
        default: break; // an empty event: about one in three shows nothing
        }
    }
    ++m_effectsCount;
}

// ------------------------------------------------------------------ city

void Background::showRunningTrain() {
    if (!m_effectsLayer) return; // bands not built yet: nowhere to cross
    // The last train can still be there: 299 calls take about 5 s at 60 a second, while a train
    // stays for 3 + 3 = 6 s. Its pending call-back must go with it, or it would remove the new
    // train.
    if (m_train) RemoveTrainSprite();
    const float y = 193 * mYOffsetFactor;
    eng::Point from, to;
    bool flip = false;
    if (randomDraw(2) + 1 == 1) { // right to left
        from = eng::Point(1024 * mXOffsetFactor, y);
        to = eng::Point(-550 * mXOffsetFactor, y);
    } else { // left to right, facing right
        from = eng::Point(-550 * mXOffsetFactor, y);
        to = eng::Point(1024 * mXOffsetFactor, y);
        // The train's image faces left as drawn and is mirrored for this direction; the plane's
        // faces right, so there the other direction is mirrored.
        flip = true;
    }
    m_train = eng::Sprite::create("newTrain.png");
    if (!m_train) return;
    m_train->setFlippedX(flip);
    m_train->setPosition(from);
    m_effectsLayer->addChild(m_train.get());
    m_train->runAction(eng::Sequence::create(eng::MoveTo::create(kCrossing, to),
                                             eng::DelayTime::create(kWaitAfterCrossing),
                                             eng::CallFunc::create([this] { RemoveTrainSprite(); })));
}

void Background::showPlaneEffect() {
    if (!m_effectsLayer) return;
    if (m_plane) RemovePlaneSprite();
    // The plane's height is scaled by the horizontal factor, which puts it high in the sky.
    const float y = 290 * mXOffsetFactor;
    eng::Point from, to;
    bool flip = false;
    if (randomDraw(2) + 1 == 1) { // right to left, facing left
        from = eng::Point(600 * mXOffsetFactor, y);
        to = eng::Point(-130 * mXOffsetFactor, y);
        flip = true;
    } else {
        from = eng::Point(-100 * mXOffsetFactor, y);
        to = eng::Point(600 * mXOffsetFactor, y);
    }
    m_plane = eng::Sprite::create("plane.png");
    if (!m_plane) return;
    m_plane->setFlippedX(flip);
    m_plane->setPosition(from);
    m_effectsLayer->addChild(m_plane.get());
    // The plane covers 700 or 730 design units in 3 s, about 240 a second, less than half the
    // train's 525 (1574 / 3).
    m_plane->runAction(eng::Sequence::create(eng::MoveTo::create(kCrossing, to),
                                             eng::DelayTime::create(kWaitAfterCrossing),
                                             eng::CallFunc::create([this] { RemovePlaneSprite(); })));
}

void Background::RemoveTrainSprite() {
    if (!m_train) return;
    auto train = m_train; // keeps it alive while its own call-back removes it
    m_train.reset();
    // Needed when the train is replaced or the bands are rebuilt before its own call-back has run.
    train->stopAllActions();
    train->removeFromParentAndCleanup(true);
}

void Background::RemovePlaneSprite() {
    if (!m_plane) return;
    auto plane = m_plane;
    m_plane.reset();
    plane->stopAllActions();
    plane->removeFromParentAndCleanup(true);
}

// ------------------------------------------------------------------ jungle

void Background::showImage(eng::Sprite* sprite, const char* file) {
    if (sprite) sprite->setImageFile(file); // a missing image is logged once by the cache
}

void Background::playSmallThunder() {
    // Drawn whether or not sound is on, so muting never changes what is seen later.
    const bool second = randomDraw(2) == 1;
    playGameEffect(second ? "Lightningsmall2.mp3" : "Lightningsmallnew.mp3");
}

// Two draws in three blink the sky flash for 0.07 s. The third starts a double flash of 0.05 +
// 0.04 + 0.05 = 0.14 s, through DisableLightening2, DisableLightening and DisableLightening1.
// m_lightening needs no null test, as the constructor puts an empty sprite there when the image is
// missing.
void Background::LighteningEffect() {
    const int n = randomDraw(3) + 1;
    m_lightening->setVisible(true);
    if (n == 1 || n == 2) {
        playSmallThunder();
        showImage(m_lightening.get(), n == 1 ? "lightening_4.png" : "lightening_2.png");
        m_lightening->runAction(eng::Sequence::create(eng::Blink::create(kLightningBlink, 2),
                                                      eng::CallFunc::create([this] { DisableLightening1(); })));
        return;
    }
    // A double flash over the whole screen; the sky flash stays lit meanwhile.
    if (m_screenFlash) m_screenFlash->setVisible(true);
    // Remembered so that DisableLightening can choose a different image.
    m_lastFlashImage = randomDraw(3) + 1;
    showImage(m_screenFlash.get(), flashImage(m_lastFlashImage).c_str());
    // Runs on this node rather than on the flash sprite, so the chain still reaches
    // DisableLightening1 and hides the sky flash when there is no screen flash.
    runAction(eng::Sequence::create(eng::DelayTime::create(kFirstFlash),
                                    eng::CallFunc::create([this] { DisableLightening2(); })));
}

// Hides nothing: the first image stays up while the thunder starts, 0.05 s after the flash, and
// the second image follows 0.04 s later.
void Background::DisableLightening2() {
    playGameEffect("NewLightning.mp3");
    runAction(eng::Sequence::create(eng::DelayTime::create(kThunderGap),
                                    eng::CallFunc::create([this] { DisableLightening(); })));
}

void Background::DisableLightening() {
    // The second image of a double flash never repeats the first.
    int j = randomDraw(3) + 1;
    // Steps to the next image, with 3 going back to 1. After a first image 1, draws of 1 and 2
    // both give 2 and a draw of 3 gives 3, so the two remaining images are not equally likely.
    if (j == m_lastFlashImage) j = j % 3 + 1;
    showImage(m_screenFlash.get(), flashImage(j).c_str());
    runAction(eng::Sequence::create(eng::DelayTime::create(kSecondFlash),
                                    eng::CallFunc::create([this] { DisableLightening1(); })));
}

// Common end of the single and the double flash.
void Background::DisableLightening1() {
    m_lightening->setVisible(false);
    if (m_screenFlash) m_screenFlash->setVisible(false);
}

void Background::RainEffect() {
    auto rain = eng::ParticleSystem::createExplosion(500);
    rain->setTotalParticles(100);
    auto texture = eng::Director::getInstance()->getTextureCache().addImage("Rain.png");
    if (texture) rain->setTexture(texture.get());
    rain->setEmissionRate(166);
    rain->setAngle(253);
    rain->setAngleVar(0);
    rain->setDuration(eng::ParticleSystem::kDurationInfinity);
    rain->setEmitterMode(eng::ParticleSystem::Mode::Gravity);
    rain->setGravity(eng::Vec2(0, -162));
    rain->setSpeed(813);
    rain->setSpeedVar(400);
    rain->setRadialAccel(0);
    rain->setRadialAccelVar(0);
    rain->setTangentialAccel(0);
    rain->setTangentialAccelVar(0);
    rain->setStartColor(eng::Color4F(1, 1, 1, 0.56f));
    rain->setStartColorVar(eng::Color4F(0, 0, 0, 0));
    rain->setEndColor(eng::Color4F(1, 1, 1, 0.6f));
    rain->setEndColorVar(eng::Color4F(0, 0, 0, 0));
    rain->setStartSize(37);
    rain->setStartSizeVar(6);
    rain->setEndSize(26);
    rain->setEndSizeVar(0);
    rain->setLife(2.039f);
    rain->setLifeVar(1.118f);
    rain->setStartSpin(27);
    rain->setStartSpinVar(0);
    rain->setEndSpin(27);
    rain->setEndSpinVar(0);
    rain->setPosition(322 * mXOffsetFactor, 384 * mYOffsetFactor);
    rain->setPosVar(eng::Vec2(302 * mXOffsetFactor, 0));
    rain->setTag(kRainTag);
    rain->setAutoRemoveOnFinish(true);
    rain->setBlendAdditive(true);
    m_rain = rain;
    if (eng::Node* hud = hudLayer()) hud->addChild(rain.get(), kHudZWeather, kRainTag);
}

// ------------------------------------------------------------------ opening flash

void Background::InitialLighteningEffect() {
    // First of five steps, each started by the call-back of the one before: images 1 to 4 blink
    // for 0.2 s each, 0.8 s in all, then Fifth hides the sprite. At 60 calls a second this is over
    // long before the first jungle event, which uses the same sprite.
    m_lightening->runAction(eng::Sequence::create(eng::Blink::create(kOpeningBlink, 2),
                                                  eng::CallFunc::create([this] { SecondEffect(); })));
}

void Background::SecondEffect() {
    showImage(m_lightening.get(), "lightening_2.png");
    m_lightening->runAction(eng::Sequence::create(eng::Blink::create(kOpeningBlink, 2),
                                                  eng::CallFunc::create([this] { ThirdEffect(); })));
}

void Background::ThirdEffect() {
    showImage(m_lightening.get(), "lightening_3.png");
    m_lightening->runAction(eng::Sequence::create(eng::Blink::create(kOpeningBlink, 2),
                                                  eng::CallFunc::create([this] { FourthEffect(); })));
}

// The move at the end applies at once, while the blink begun just before is still running. It is
// not undone, so the flashes of LighteningEffect appear in that corner too.
void Background::FourthEffect() {
    showImage(m_lightening.get(), "lightening_4.png");
    m_lightening->runAction(eng::Sequence::create(eng::Blink::create(kOpeningBlink, 2),
                                                  eng::CallFunc::create([this] { Fifth(); })));
    // Until now the flashes were far off to the left; the last one lights the top-left corner.
    m_lightening->setPosition(0, 320 * mYOffsetFactor);
}

// The sprite then stays hidden until LighteningEffect shows it again, which happens only in the
// jungle.
void Background::Fifth() { m_lightening->setVisible(false); }
