/*
 * Builds the level selection screen in its constructor and from then on only reacts to taps, keys
 * and the frame tick. Progress comes from the settings store and is read while the buttons are
 * made, so a screen already open does not follow later changes. The choice travels the same way:
 * onLoadLevel stores the level, then callGameScene stores the theme and replaces the scene. The
 * callbacks hold a plain pointer to the scene, so they must not run once it is gone.
 */
#include "menus/LevelSceneOne.h"

#include <algorithm>

#include <cstdio>
#include <string>

#include "app/AppGlobals.h"
#include "app/AudioCatalogue.h"
#include "game/GameScene.h"
#include "levels/LevelContext.h"
#include "menus/MenuScene.h"
#include "actions/Action.h"
#include "director/Director.h"
#include "scene/Label.h"
#include "storage/SettingsStore.h"

using eng::Point;
using eng::RefPtr;

namespace {

eng::SettingsStore* store() { return eng::UserDefault::getInstance(); }

// A looping run cycle from numbered image files; frames that are missing are left out
// (each named once in the log), so a partial set still animates.
RefPtr<eng::Action> runCycle(const char* pattern, int last, float secondsPerFrame) {
    auto animation = eng::Animation::create();
    for (int i = 1; i <= last; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        animation->addSpriteFrameWithFile(name);
    }
    animation->setDelayPerUnit(secondsPerFrame);
    return eng::RepeatForever::create(eng::Animate::create(animation.get()).get());
}

} // namespace

RefPtr<LevelSceneOne> LevelSceneOne::create() { return eng::makeRef<LevelSceneOne>(); }

LevelSceneOne::LevelSceneOne() {
    // The scenery has to exist before addBackGrounds, which initialises it. Draw order in this
    // scene: scenery -1, frame 0, grid 1, title 4.
    m_background = Background::create();
    if (m_background) addChild(m_background.get(), -1);
    addBackGrounds();
    addMenuButtons(); // ends with onEnterTransitionDidFinish1
    CreatePlayerAnimation();

    schedule([this](float dt) { onUpdate(dt); }, 0.0f, "LevelSceneOne::onUpdate");
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](eng::KeyCode k, eng::Event* e) { onKeyPressed(k, e); };
    keys->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(keys.get(), this);
}

LevelSceneOne::~LevelSceneOne() {
    // The home button's callback, the level buttons and the grid's page indicator were given this
    // scene's pointer, so both are detached while its members still exist. m_grid is null when the
    // grid could not be made.
    if (m_homeMenu) m_homeMenu->removeFromParent();
    if (m_grid) m_grid->removeFromParent();
}

void LevelSceneOne::addBackGrounds() {
    if (m_background) m_background->InitialiseGameLayer(nullptr, true);

    if (auto title = eng::Sprite::create("campaign_normal.png")) {
        title->setPosition(Point(240 * mXOffsetFactor, 300 * mYOffsetFactor));
        title->setScale(0.8f);
        addChild(title.get(), 4);
    }
    if (auto frame = eng::Sprite::create("levelframe.png")) {
        frame->setPosition(Point(240 * mXOffsetFactor, 160 * mYOffsetFactor));
        addChild(frame.get(), 0);
    }
    for (int k = 0; k < 2; ++k) {
        m_pageDots[k] = eng::Sprite::create("scrollingButton.png");
        if (!m_pageDots[k]) continue;
        m_pageDots[k]->setPosition(Point(float(219 + 22 * k) * mXOffsetFactor, 18 * mYOffsetFactor));
        m_pageDots[k]->setVisible(false);
        addChild(m_pageDots[k].get());
    }
}

void LevelSceneOne::addMenuButtons() {
    m_homeMenu = eng::Menu::create();
    m_homeMenu->setPosition(Point(0, 0));
    if (auto home = eng::MenuItemImage::create("home1.png", "home2.png",
                                               [this](eng::Ref* sender) { onHomeBtnClicked(sender); })) {
        home->setTag(1);
        home->setScale(0.7f);
        home->setPosition(Point(30 * mXOffsetFactor, 292 * mYOffsetFactor));
        m_homeMenu->addChild(home.get());
    }
    addChild(m_homeMenu.get());
    onEnterTransitionDidFinish1();
}

// Whether a button can start a level is settled here: only the unlocked branch passes a callback.
// With highestLevel 5, buttons 1 to 5 start a level and 6 to 24 do nothing when pressed.
RefPtr<eng::MenuItemSprite> LevelSceneOne::makeLevelButton(int level, int highestLevel) {
    const std::string number = std::to_string(level);
    if (highestLevel >= level) {
        auto button = eng::MenuItemImage::create("LevelBase1.png", "LevelBase1.png",
                                                 [this](eng::Ref* sender) { onLoadLevel(sender); });
        if (!button) return nullptr;
        button->setScale(0.72f);
        const eng::Size size = button->getContentSize();
        if (auto label = eng::Label::createWithTTF(number, "Stencil Cargo Army.ttf", 63)) {
            label->setAnchorPoint(Point(0.5f, 0.5f));
            // Scales multiply down the tree: 1.5 inside a button at 0.72 shows the number at 1.08.
            label->setScale(1.5f);
            label->setRotation(-5);
            label->setColor(eng::Color3B::WHITE);
            label->setPosition(Point(size.width / 2, size.height / 2));
            button->addChild(label.get());
        }
        // Best number of checkpoint flags passed; anything above 2 shows all three marks.
        int flags = store()->getIntegerForKey("FlagsinEachLevel" + number);
        if (flags > 2) flags = 3;
        for (int j = 0; j < 3; ++j) {
            auto mark = eng::Sprite::create("points.png");
            // All three marks use the same image, so once it fails the others are not tried.
            if (!mark) break;
            mark->setPosition(Point(float(42 + 25 * j) * mXOffsetFactor, float(25 + 3 * j) * mYOffsetFactor));
            mark->setScale(0.8f);
            if (j < flags) {
                mark->setColor(eng::Color3B::GREEN);
            } else {
                mark->setColor(eng::Color3B::RED);
                mark->setOpacity(155);
            }
            button->addChild(mark.get());
        }
        return button;
    }

    auto button = eng::MenuItemImage::create("LevelBase1.png", "LevelBase1.png");
    if (!button) return nullptr;
    button->setScale(0.72f);
    if (auto label = eng::Label::createWithTTF(number, "Stark.ttf", 63)) {
        label->setColor(eng::Color3B::WHITE);
        label->setAnchorPoint(Point(0.5f, 0.5f));
        label->setPosition(Point(50 * xOff, 45 * yOff));
        label->setVisible(false);
        button->addChild(label.get());
    }
    if (auto lock = eng::MenuItemImage::create("levelLockButton.png", "levelLockButton.png")) {
        lock->setEnabled(false);
        lock->setColor(eng::Color3B::WHITE);
        lock->setPosition(Point(50 * xOff, 50 * yOff));
        button->addChild(lock.get());
    }
    return button;
}

// Called from addMenuButtons while the scene is being constructed. Meant to run once: a second
// call would add another grid beside the first.
void LevelSceneOne::onEnterTransitionDidFinish1() {
    const int highestLevel = store()->getIntegerForKey("level");
    SlidingMenuGrid::Items buttons;
    // A button that could not be made stays in the list as null, so level n is at index n - 1
    // throughout.
    for (int i = 1; i <= 24; ++i) buttons.push_back(makeLevelButton(i, highestLevel));
    // 4 by 2 makes 8 buttons a page, so the 24 fill three pages.
    m_grid = SlidingMenuGrid::menuWithArray(buttons, 4, 2, Point(90 * mXOffsetFactor, 190 * mYOffsetFactor),
                                            Point(100 * mXOffsetFactor, 90 * mYOffsetFactor));
    if (!m_grid) return;
    m_grid->setLevelPageIndicator(this);
    m_grid->setRotation(-3);
    // Pages sliding in and out show only over the frame's dark panel (levelframe.png:
    // 860 x 500 about (537, 349), turned 3°): an upright rectangle inside it that holds
    // every page's buttons at rest.
    m_grid->setClipRect(eng::Rect(125, 121, 824, 456));
    // The keyboard's focus starts on the newest level open.
    const int newest = std::min(highestLevel, 24);
    // The test for 1 comes before the cast: with no level open, newest - 1 would turn into a huge
    // index. A stored 30 is cut to 24 and picks index 23.
    if (newest >= 1 && size_t(newest) <= buttons.size() && buttons[size_t(newest - 1)])
        buttons[size_t(newest - 1)]->setFocusPreferred(true);
    addChild(m_grid.get(), 1);
}

void LevelSceneOne::CreatePlayerAnimation() {
    m_runner = eng::Sprite::create("run_1.png");
    if (!m_runner) return;
    // The figure stays at this spot; the moving scenery makes it seem to run.
    m_runner->setPosition(Point(48 * mXOffsetFactor, 57.5f * mYOffsetFactor));
    m_runner->setRotation(-7);
    addChild(m_runner.get());
    // Fewer frames are held longer, so both figures run at about the same rate: 14 x 0.043 is 0.60
    // s a cycle, 31 x 0.018 is 0.56 s.
    if (store()->getIntegerForKey("PlayerType") == 1)
        m_runner->runAction(runCycle("run_%d-ipad.png", 14, 0.043f).get());
    else
        m_runner->runAction(runCycle("run_%d.png", 31, 0.018f).get());
}

// The elapsed time is ignored, so the pace follows the frame rate: 60 frames move the near band
// 135 points.
void LevelSceneOne::onUpdate(float) {
    // A constant pace: the far band moves 0.75 and the near band 2.25 points a frame.
    if (m_background) m_background->UpdateCamera(Point(3, 0));
}

void LevelSceneOne::onLoadLevel(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    playGameEffect("sfx-play_level.mp3");
    // The tag is the level number (the grid numbers its buttons from 1), not the place on
    // the page.
    store()->setIntegerForKey("CurrentLevel", button->getTag());
    // The two scalings take 0.05 s each, so callGameScene runs 0.1 s from here, with the level
    // already stored.
    button->runAction(eng::Sequence::create(eng::ScaleTo::create(0.05f, 0.5f), eng::ScaleTo::create(0.05f, 1.0f),
                                            eng::CallFunc::create([this] { callGameScene(); }))
                          .get());
}

void LevelSceneOne::onHomeBtnClicked(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    playGameEffect("sfx-click.mp3");
    // The delay needs a node to run on; without one the scene changes at once.
    if (!button) {
        callMenuScene();
        return;
    }
    button->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([this] { callMenuScene(); })).get());
}

void LevelSceneOne::callGameScene() {
    // Written before GameScene::create on the next line, so the theme is in place while that scene
    // is built.
    store()->setIntegerForKey("THEME_SELECTION", kCity);
    eng::Director::getInstance()->replaceScene(GameScene::create().get());
}

// Only a temporary holds the new scene, so replaceScene has to take its own reference before the
// statement ends.
void LevelSceneOne::callMenuScene() { eng::Director::getInstance()->replaceScene(MenuScene::create().get()); }

void LevelSceneOne::setPageNumber(int page) {
    m_page = page;
    for (auto& dot : m_pageDots)
        if (dot) dot->setVisible(false);
}

// Empty because the back key acts on release, so holding it down changes nothing yet.
void LevelSceneOne::onKeyPressed(eng::KeyCode, eng::Event*) {}

void LevelSceneOne::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::KEY_BACK) callMenuScene();
}
