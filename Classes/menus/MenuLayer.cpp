#include "menus/MenuLayer.h"

#include <cstdint>
#include <cstdio>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "game/GameScene.h"
#include "levels/LevelContext.h"
#include "services/InterfaceManager.h"
#include "menus/LevelSceneOne.h"
#include "menus/Shop.h"
#include "terrain/Physics.h"
#include "actions/Action.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

using eng::Point;
using eng::RefPtr;

namespace {

constexpr float kPointsPerMetre = 32.0f;
constexpr float kSlopeAngle = 0.05235988f; // 3 degrees; the slope rises to the right
constexpr int kRunAnimationTag = 1;
constexpr const char* kMenuMusic = "menu_tuneML2.mp3";

// The images the menu shows once LoadMainMenu has built it (the pressed looks with them),
// loaded with the scene so that they are made ready with it, behind the splash or before
// a later display's first frame: the frame that builds the menu then decodes none.
constexpr const char* kMenuImages[] = {
    "cityMenuBg.png", "1sound_normal.png", "1sound_normal_pressed.png", "1sound_active.png",
    "1sound_active_pressed.png", "shop_normal.png", "shop_active.png", "arcade_normal.png", "arcade_active.png",
    "campaign_normal.png", "campaign_active.png", "cityMenuRoller.png", "frame_2.png", "title.png", "flag_1.png",
    "flag_2.png", "run_10-ipad.png", "dirt_1.png",
};

eng::SettingsStore* store() { return eng::UserDefault::getInstance(); }

Point grid(float x, float y) { return Point(x * mXOffsetFactor, y * mYOffsetFactor); }

void click() { playGameEffect("sfx-click.mp3"); }

InterfaceManager* platform() { return InterfaceManagerInstance::getInstance()->getInterfaceManager(); }


// A menu item with both images; null (after the cache's log line) when the normal image is
// missing.
RefPtr<eng::MenuItemImage> item(const char* normal, const char* selected, eng::MenuItem::Callback cb,
                                Point at, float scaleX, float scaleY) {
    auto it = eng::MenuItemImage::create(normal, selected, std::move(cb));
    if (!it) return nullptr;
    it->setPosition(at);
    it->setScale(scaleX, scaleY);
    return it;
}

// Decoration: shown, never pressed; `spins` turns it +360 then -360 degrees, a second each.
RefPtr<eng::MenuItemImage> decoration(const char* file, Point at, float scaleX, float scaleY, bool spins) {
    auto it = item(file, file, nullptr, at, scaleX, scaleY);
    if (!it) return nullptr;
    it->setEnabled(false);
    if (spins)
        it->runAction(eng::RepeatForever::create(
                          eng::Sequence::create(eng::RotateBy::create(1, 360), eng::RotateBy::create(1, -360)).get())
                          .get());
    return it;
}

} // namespace

RefPtr<MenuLayer> MenuLayer::create() { return eng::makeRef<MenuLayer>(); }

MenuLayer::MenuLayer() {
    // Restarts from the beginning on every display of the menu.
    playGameMusic(kMenuMusic);
    for (const char* image : kMenuImages) eng::Director::getInstance()->getTextureCache().addImage(image);

    if (store()->getBoolForKey("COMMINGFROMGAMEAPP")) {
        store()->setBoolForKey("COMMINGFROMGAMEAPP", false);
        m_splash = eng::Sprite::create("Default-Landscape.png");
        if (m_splash) {
            m_splash->setPosition(grid(240, 160));
            addChild(m_splash.get());
        }
        runAction(eng::Sequence::create(eng::DelayTime::create(3), eng::CallFunc::create([this] { LoadMainMenu(); }))
                      .get());
    } else {
        // Runs at the next frame.
        runAction(eng::Sequence::create(eng::CallFunc::create([this] { LoadMainMenu(); })).get());
    }

    ScaleforAndroid();

    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](eng::KeyCode k, eng::Event* e) { onKeyPressed(k, e); };
    keys->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(keys.get(), this);
}

MenuLayer::~MenuLayer() {
    for (auto* sprite : {m_runnerSprite.get(), m_flagSprite.get(), m_dustSprite.get(), m_splash.get()}) {
        if (!sprite) continue;
        sprite->stopAllActions();
        sprite->removeFromParent();
    }
    if (m_world) {
        if (m_runnerBody) physics::destroyBody(*m_world, m_runnerBody);
        if (m_groundBody) physics::destroyBody(*m_world, m_groundBody);
    }
    m_runnerBody = nullptr;
    m_groundBody = nullptr;
    m_world.reset();
}

void MenuLayer::ScaleforAndroid() {
    // Design points, no layout factors. (112, 79) is the offset that centres a layout
    // shrunk to 0.79 about its bottom-left corner (1024 · 0.21 / 2, 768 · 0.21 / 2), so the
    // layer is anchored at that corner: shrunk about its centre, as layers are by default,
    // the same offset would push the sound and jungle buttons off the right edge.
    setAnchorPoint(Point(0, 0));
    setScale(0.79f);
    setPosition(Point(112, 79));
}

void MenuLayer::LoadMainMenu() {
    if (m_menu) return; // built once
    if (m_splash) m_splash->setVisible(false);

    // Every display counts; the first one ever asks for no interstitial.
    store()->setIntegerForKey("APPLAUNCH", store()->getIntegerForKey("APPLAUNCH") + 1);
    if (store()->getIntegerForKey("APPLAUNCH") > 2) platform()->showInterstitial(1);

    addMenuLabels();
    // The layer takes no touches of its own: the menu handles them.

    m_flagSprite = eng::Sprite::create("flag_2.png");
    if (m_flagSprite) {
        m_flagSprite->setPosition(grid(300, 108));
        m_flagSprite->setRotation(-2);
        addChild(m_flagSprite.get(), 10);
    }

    InitialisePhysics();
    CreatePlayerBody();
    schedule([this](float dt) { onUpdate(dt); }, 0.0f, "MenuLayer::onUpdate");
}

void MenuLayer::addMenuLabels() {
    if (auto background = eng::Sprite::create("cityMenuBg.png")) {
        background->setPosition(grid(240, 155));
        background->setScale(1.28f, 1.1f);
        addChild(background.get());
    }

    auto on = [this](void (MenuLayer::*handler)(eng::Ref*)) {
        return [this, handler](eng::Ref* sender) { (this->*handler)(sender); };
    };
    m_soundOn = item("1sound_normal.png", "1sound_normal_pressed.png", on(&MenuLayer::onSoundButton),
                     grid(490, 290), 1.4f, 1.4f);
    m_soundOff = item("1sound_active.png", "1sound_active_pressed.png", on(&MenuLayer::onSoundButton),
                      grid(490, 290), 1.4f, 1.4f);
    m_shopButton = item("shop_normal.png", "shop_active.png", on(&MenuLayer::onShopBtnClicked), grid(292, 36),
                        0.95f, 0.95f);
    auto jungle = item("arcade_normal.png", "arcade_active.png", on(&MenuLayer::onJungleMode), grid(500, 43), 0.7f,
                       1.12f);
    if (jungle) jungle->setRotation(-3);
    auto city = item("campaign_normal.png", "campaign_active.png", on(&MenuLayer::onCityMode), grid(-15, 28), 0.7f,
                     1.1f);
    if (city) {
        city->setRotation(-3);
        city->setFocusPreferred(true); // where the keyboard's focus starts
    }

    // The thirteen items in drawing order (a missing image leaves its item out).
    const std::vector<RefPtr<eng::MenuItem>> items = {
        decoration("cityMenuRoller.png", grid(500, 265), 1, 1, true),
        decoration("cityMenuRoller.png", grid(500, 80), 0.625f, 0.625f, true),
        decoration("cityMenuRoller.png", grid(-5, 60), 0.6f, 0.6f, true),
        decoration("frame_2.png", grid(240, 160), 1.28f, 1, false),
        decoration("cityMenuRoller.png", grid(45, 265), 0.45f, 0.45f, true),
        decoration("cityMenuRoller.png", grid(180, 290), 0.85f, 0.85f, true),
        decoration("cityMenuRoller.png", grid(350, 280), 0.6f, 0.6f, true),
        decoration("title.png", grid(240, 215), 1.3f, 1.3f, false),
        m_soundOn,
        m_soundOff,
        m_shopButton,
        jungle,
        city,
    };
    m_menu = eng::Menu::createWithArray(items);
    m_menu->setPosition(Point(0, 0));
    addChild(m_menu.get());

    const bool sound = store()->getBoolForKey("sound");
    if (m_soundOn) m_soundOn->setVisible(sound);
    if (m_soundOff) m_soundOff->setVisible(!sound);
}

void MenuLayer::onCityMode(eng::Ref* sender) {
    click();
    if (auto* button = dynamic_cast<eng::Node*>(sender))
        button->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                                eng::CallFunc::create([this] { CallLevelSelectionSceneOne(); }))
                              .get());
    else
        CallLevelSelectionSceneOne();
    store()->setIntegerForKey("THEME_SELECTION", kCity); // at once, before the scene changes
}

void MenuLayer::onJungleMode(eng::Ref*) {
    {
        eng::SettingsStore::Batch jungle(store());
        store()->setIntegerForKey("CurrentLevel", 1);
        store()->setBoolForKey("EnteredLevelFirstTime", false);
        store()->setBoolForKey("JungleFirstTime", false);
        store()->setIntegerForKey("THEME_SELECTION", kJungle);
    }
    playGameEffect("sfx-play_level.mp3");
    // The game scene replaces the menu at the next frame.
    runAction(eng::Sequence::create(eng::CallFunc::create([this] { CallGameScene(); })).get());
}

void MenuLayer::onShopBtnClicked(eng::Ref*) {
    click();
    eng::Director::getInstance()->replaceScene(Shop::create().get()); // no game layer: back leads here
}

void MenuLayer::onSoundButton(eng::Ref*) {
    eng::SettingsStore::Batch both(store()); // sound and music switch together
    if (store()->getBoolForKey("sound")) {
        click();
        eng::AudioEngine::getInstance().stopBackgroundMusic();
        store()->setBoolForKey("sound", false);
        store()->setBoolForKey("music", false);
        if (m_soundOff) m_soundOff->setVisible(true);
        if (m_soundOn) m_soundOn->setVisible(false);
    } else {
        // Switching on plays no click.
        store()->setBoolForKey("sound", true);
        store()->setBoolForKey("music", true);
        playGameMusic(kMenuMusic);
        if (m_soundOff) m_soundOff->setVisible(false);
        if (m_soundOn) m_soundOn->setVisible(true);
    }
}

void MenuLayer::CallLevelSelectionSceneOne() {
    eng::Director::getInstance()->replaceScene(LevelSceneOne::create().get());
}

void MenuLayer::CallGameScene() { eng::Director::getInstance()->replaceScene(GameScene::create().get()); }

void MenuLayer::onKeyPressed(eng::KeyCode, eng::Event*) {}

void MenuLayer::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::KEY_BACK) return;
    click();
    platform()->showExitPopUp();
}

// ---------------------------------------------------------------- the menu runner

void MenuLayer::InitialisePhysics() {
    m_world = std::make_unique<b2World>(b2Vec2(0, -15));
    m_world->SetAllowSleeping(false);
    m_world->SetContinuousPhysics(true);
}

void MenuLayer::CreatePlayerBody() {
    if (!m_world) return;
    m_runnerSprite = eng::Sprite::create("run_10-ipad.png");
    if (!m_runnerSprite) m_runnerSprite = eng::Sprite::create(); // the run still loops, unseen
    m_runnerSprite->setPosition(grid(-60, 90));
    addChild(m_runnerSprite.get(), 0);
    m_runnerSprite->setRotation(-7);
    m_runnerSprite->setScale(1.2f);

    if (!m_groundBody) {
        m_dustSprite = eng::Sprite::create("dirt_1.png");
        if (m_dustSprite) {
            m_dustSprite->setPosition(m_runnerSprite->getPosition());
            m_dustSprite->setColor(eng::Color3B::WHITE);
            addChild(m_dustSprite.get(), 10);
        }

        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(240 * mXOffsetFactor / kPointsPerMetre, 76 * mYOffsetFactor / kPointsPerMetre);
        def.userData = m_groundTag.bodyUserData();
        m_groundBody = physics::createBody(*m_world, def);
        if (m_groundBody) {
            b2PolygonShape box;
            box.SetAsBox(20, 0.05f);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.friction = 0.2f;
            fixture.density = 0;
            fixture.userData = m_groundTag.fixtureUserData();
            m_groundBody->CreateFixture(&fixture);
            m_groundBody->SetTransform(m_groundBody->GetPosition(), kSlopeAngle);
        }
    }

    b2BodyDef def;
    def.type = b2_dynamicBody;
    const Point at = m_runnerSprite->getPosition() / kPointsPerMetre;
    def.position.Set(at.x, at.y);
    def.angle = 0;
    def.fixedRotation = false;
    def.allowSleep = false;
    m_runnerTag.setClassName(bodytag::kPlayer);
    def.userData = m_runnerTag.bodyUserData();
    m_runnerBody = physics::createBody(*m_world, def);
    if (!m_runnerBody) return;

    b2PolygonShape torso;
    torso.SetAsBox(0.17f, 0.8f);
    b2FixtureDef torsoFixture;
    torsoFixture.shape = &torso;
    torsoFixture.friction = 0.2f;
    torsoFixture.density = 0;
    torsoFixture.userData = m_runnerTag.fixtureUserData();
    m_runnerBody->CreateFixture(&torsoFixture);

    b2CircleShape foot;
    foot.m_radius = 0.15625f;
    foot.m_p.Set(0, -0.9375f);
    b2FixtureDef footFixture;
    footFixture.shape = &foot;
    footFixture.friction = 0;
    footFixture.density = 0;
    footFixture.userData = m_runnerTag.fixtureUserData();
    m_runnerBody->CreateFixture(&footFixture);

    // Zero-density fixtures leave a body massless in this Box2D (it would ignore gravity
    // and the jump impulses): the runner weighs 1 kg and does not turn (inertia 0).
    physics::setUnitMass(*m_runnerBody);

    PlayerAnimation();
}

void MenuLayer::PlayerAnimation() {
    if (!m_runnerSprite) return;
    const bool first = store()->getIntegerForKey("PlayerType") == 1;
    m_runnerSprite->setScale(first ? 1.2f : 1.0f);
    m_runnerSprite->setAnchorPoint(first ? Point(0.5f, 0.5f) : Point(0.5f, 0.45f));

    auto animation = eng::Animation::create();
    const char* pattern = first ? "run_%d-ipad.png" : "run_%d.png";
    const int frames = first ? 14 : 31;
    for (int i = 1; i <= frames; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        animation->addSpriteFrameWithFile(name); // a missing frame is logged and left out
    }
    animation->setDelayPerUnit(first ? 0.043f : 0.018f);
    auto run = eng::RepeatForever::create(eng::Animate::create(animation.get()).get());
    run->setTag(kRunAnimationTag);
    m_runnerSprite->runAction(run.get());
}

void MenuLayer::onUpdate(float dt) {
    if (!m_world) return;
    m_world->Step(1.0f / 60.0f, 8, 1); // fixed, whatever dt is

    if (!m_runnerGone && m_runnerBody && m_runnerSprite) {
        const float x = m_runnerSprite->getPositionX();
        if (!m_firstJumpDone && x < -30 * mXOffsetFactor) {
            m_runnerSprite->stopAllActions();
            m_runnerBody->ApplyLinearImpulse(b2Vec2(0, 6.5f), b2Vec2(0, 0), true);
            m_firstJumpDone = true;
            m_runnerSprite->runAction(eng::Sequence::create(eng::DelayTime::create(0.9f),
                                                            eng::CallFunc::create([this] { PlayerAnimation(); }))
                                          .get());
        }
        if (!m_secondJumpDone && x > 440 * mXOffsetFactor) {
            m_runnerSprite->stopAllActions();
            m_runnerBody->ApplyLinearImpulse(b2Vec2(0, 7.5f), b2Vec2(0, 0), true);
            m_secondJumpDone = true;
            m_runnerSprite->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f),
                                                            eng::CallFunc::create([this] { SetPlayerPosition(); }))
                                          .get());
        }
        if (!m_flagPassed && m_flagSprite && x > m_flagSprite->getPositionX()) {
            m_flagPassed = true;
            m_flagSprite->setImageFile("flag_1.png");
        }
        m_runnerBody->SetLinearVelocity(b2Vec2(8, m_runnerBody->GetLinearVelocity().y));
        const b2Vec2 p = m_runnerBody->GetPosition();
        m_runnerSprite->setPosition(Point(p.x, p.y) * kPointsPerMetre);
    }

    // The timer runs while the flag is passed and no second jump is pending, so the 0.8 s
    // between the second jump and the runner leaving is not counted.
    if (m_flagPassed && !m_secondJumpDone) {
        m_loopTimer += dt;
        if (m_loopTimer > 3 && m_runnerGone && m_flagSprite) m_flagSprite->setImageFile("flag_2.png");
        if (m_loopTimer > 5) {
            m_loopTimer = 0;
            m_flagPassed = false;
            m_runnerGone = false;
            CreatePlayerBody();
        }
    }

    if (!m_dustActive) DustEffect();
}

void MenuLayer::DustEffect() {
    if (!m_runnerSprite || !m_dustSprite) return;
    const float x = m_runnerSprite->getPositionX();
    if (!(x > 99 * mXOffsetFactor && x < 365 * mXOffsetFactor)) return;
    m_dustActive = true;
    m_dustSprite->setOpacity(255);
    m_dustSprite->setPosition(m_runnerSprite->getPosition());
    m_dustSprite->runAction(
        eng::Sequence::create(eng::FadeOut::create(0.15f), eng::CallFunc::create([this] { DeleteDustEffect(); }))
            .get());
}

void MenuLayer::DeleteDustEffect() { m_dustActive = false; }

void MenuLayer::SetPlayerPosition() {
    m_runnerGone = true;
    m_firstJumpDone = false;
    m_secondJumpDone = false;
    if (m_runnerBody && m_world) physics::destroyBody(*m_world, m_runnerBody);
    m_runnerBody = nullptr;
    if (m_runnerSprite) {
        // Called from an action of the sprite itself: keep it alive until we are done.
        RefPtr<eng::Sprite> leaving = m_runnerSprite;
        m_runnerSprite.reset();
        leaving->removeFromParent();
    }
}
