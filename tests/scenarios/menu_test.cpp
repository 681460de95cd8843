// The main menu as a player and the store see it: the launch splash, the display count
// and its interstitials, the thirteen items, the sound switch, the mode and shop buttons,
// the back key with the desktop's quit prompt, and the menu runner in his own stepped
// world. Screens are built and driven frame by frame through the engine's real dispatch;
// the exit prompt is also checked through whole launcher runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "app/AppGlobals.h"
#include "services/DesktopInterfaceManager.h"
#include "ExitPrompt.h"
#include "Launcher.h"
#include "menus/MenuScene.h"
#include "TempDir.h"
#include "actions/Action.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "ScreenTest.h"
#include "storage/SettingsStore.h"

namespace {

using eng::InputEvent;
using eng::KeyCode;
using eng::Point;
using nlohmann::json;

const float fx = 1024.0f / 480.0f;
const float fy = 768.0f / 320.0f;

class MenuTest : public test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A store as the launch sequence leaves it.
        store->setBoolForKey("sound", true);
        store->setBoolForKey("music", true);
        store->setIntegerForKey("APPLAUNCH", 5);
        store->setIntegerForKey("PlayerType", 1);
        store->setBoolForKey("COMMINGFROMGAMEAPP", false);
        DesktopInterfaceManager::shared().setExitHandler([] { desktop::ExitPrompt::show(); });
    }
    void TearDown() override {
        ScreenTest::TearDown();
        DesktopInterfaceManager::shared().setExitHandler(nullptr);
    }

    // Opens a new main menu as every caller does; with `build`, runs the frame that builds it.
    MenuLayer* openMenu(bool build = true) {
        auto scene = MenuScene::create();
        auto* d = eng::Director::getInstance();
        if (d->getRunningScene())
            d->replaceScene(scene.get());
        else
            d->runWithScene(scene.get());
        layer = scene->getMenuLayer();
        if (build) frames();
        return layer;
    }
    static size_t audio(const std::string& kind, const std::string& file) {
        size_t n = 0;
        for (const auto& r : eng::AudioEngine::getInstance().requests())
            if (r.kind == kind && (file.empty() || r.file == file)) ++n;
        return n;
    }
    static size_t platformCalls(const std::string& name) {
        size_t n = 0;
        for (const auto& c : DesktopInterfaceManager::shared().calls())
            if (c.name == name) ++n;
        return n;
    }
    static std::string runningScene() {
        auto* s = eng::Director::getInstance()->getRunningScene();
        return s ? s->kindName() : "";
    }
    // The menu item showing `image` (its normal image).
    eng::MenuItem* item(const std::string& image, int nth = 0) const {
        for (auto* child : layer->getMenu()->childrenInDrawOrder())
            if (auto* it = dynamic_cast<eng::MenuItemSprite*>(child))
                if (it->getNormalImage() && it->getNormalImage()->describeImage() == image && nth-- == 0) return it;
        ADD_FAILURE() << "no item " << image;
        return nullptr;
    }

    MenuLayer* layer = nullptr;
};

TEST_F(MenuTest, SplashStaysThreeSecondsOnTheFirstDisplayOnly) {
    store->setBoolForKey("COMMINGFROMGAMEAPP", true);
    openMenu(false);
    EXPECT_FALSE(store->getBoolForKey("COMMINGFROMGAMEAPP")) << "taken at once";
    ASSERT_TRUE(layer->getSplash());
    EXPECT_EQ(layer->getSplash()->imageName(), "Default-Landscape.png");
    EXPECT_EQ(layer->getSplash()->getPosition(), Point(240 * fx, 160 * fy));
    frames(178);
    EXPECT_TRUE(layer->getSplash()->isEffectivelyVisible());
    EXPECT_FALSE(layer->isMenuLoaded()) << "2.97 s";
    frames(4);
    EXPECT_TRUE(layer->isMenuLoaded()) << "3.03 s";
    EXPECT_FALSE(layer->getSplash()->isVisible());

    // Any later display: no splash, the menu is built at the next frame.
    openMenu(false);
    frames(1); // the scene change
    EXPECT_EQ(layer->getSplash(), nullptr);
    EXPECT_TRUE(layer->isMenuLoaded());
}

// A renderer that remembers what it was asked to get ready, and names what it is asked to
// draw without having been.
class PreparedOnlyRenderer : public eng::NullRenderer {
public:
    void prepareTexture(const eng::Texture& texture) override { m_prepared.insert(texture.fullPath()); }
    void drawTriangles(const eng::Texture& texture, const eng::Vertex* v, size_t count, eng::BlendMode blend) override {
        if (!m_prepared.count(texture.fullPath())) unprepared.insert(texture.name());
        NullRenderer::drawTriangles(texture, v, count, blend);
    }
    std::set<std::string> unprepared;

private:
    std::set<std::string> m_prepared;
};

// The images the menu shows once it is built were made ready with its scene, behind the
// splash or before a later display: the frame that builds it decodes none of them.
TEST_F(MenuTest, TheFrameThatBuildsTheMenuFindsItsImagesReady) {
    PreparedOnlyRenderer renderer;
    auto* d = eng::Director::getInstance();
    d->setRenderer(&renderer);
    for (bool splash : {true, false}) {
        SCOPED_TRACE(splash ? "behind the splash" : "a later display");
        store->setBoolForKey("COMMINGFROMGAMEAPP", splash);
        openMenu(false);
        for (int i = 0; i < 200 && !layer->isMenuLoaded(); ++i) {
            frames(1);
            d->drawScene(renderer);
        }
        ASSERT_TRUE(layer->isMenuLoaded());
        std::string names;
        for (const auto& n : renderer.unprepared) names += n + " ";
        EXPECT_TRUE(renderer.unprepared.empty()) << names;
        renderer.unprepared.clear();
        d->getTextureCache().removeUnusedTextures(); // as the level selection does when it goes
    }
    d->setRenderer(nullptr);
}

TEST_F(MenuTest, EachDisplayCountsAndOnlyTheFirstEverAsksForNoInterstitial) {
    store->setIntegerForKey("APPLAUNCH", 1); // the first-launch value
    struct Step { int stored; size_t interstitials; };
    const Step steps[] = {{2, 0}, {3, 1}, {4, 2}, {5, 3}};
    for (const auto& s : steps) {
        openMenu();
        frames();
        EXPECT_EQ(store->getIntegerForKey("APPLAUNCH"), s.stored);
        EXPECT_EQ(platformCalls("showInterstitial"), s.interstitials) << "display " << s.stored - 1;
    }
    for (const auto& c : DesktopInterfaceManager::shared().calls()) {
        if (c.name == "showInterstitial") {
            EXPECT_EQ(std::get<int>(c.args.at(0)), 1);
        }
    }
}

TEST_F(MenuTest, ANewMenuRestartsTheInterstitialCounter) {
    m_iShowAd = 3;
    openMenu(false);
    EXPECT_EQ(m_iShowAd, 0);
}

// The layer is shrunk to 0.79 from its corner and placed at (112, 79): the layout sits in
// the middle of the screen and every button a player can press is whole on it.
TEST_F(MenuTest, TheShrunkLayoutIsCentredAndEveryButtonIsWholeOnScreen) {
    openMenu();
    const eng::Rect screen(0, 0, 1024, 768);
    const eng::Rect frame = layer->getMenu()->childrenInDrawOrder().at(3)->getWorldBoundingBox();
    EXPECT_NEAR(frame.getMidX(), 512, 8);
    EXPECT_NEAR(frame.getMidY(), 384, 8);
    for (eng::Node* item : layer->getMenu()->childrenInDrawOrder()) {
        auto* button = dynamic_cast<eng::MenuItem*>(item);
        if (!button || !button->isEnabled()) continue;
        const eng::Rect box = button->getWorldBoundingBox();
        EXPECT_TRUE(screen.containsPoint(box.origin) && screen.containsPoint(Point(box.getMaxX(), box.getMaxY())))
            << button->describeImage() << " at " << box.origin.x << "," << box.origin.y << " size "
            << box.size.width << "x" << box.size.height;
    }
}

TEST_F(MenuTest, TheThirteenItemsInOrderWithOneSoundButtonShown) {
    openMenu();
    EXPECT_EQ(layer->getScale(), 0.79f);
    EXPECT_EQ(layer->getPosition(), Point(112, 79));
    EXPECT_EQ(layer->getLocalZOrder(), 1);

    struct Row { const char* image; float x, y, sx, sy, rotation; bool enabled, spins; };
    const Row rows[] = {
        {"cityMenuRoller.png", 500, 265, 1, 1, 0, false, true},
        {"cityMenuRoller.png", 500, 80, 0.625f, 0.625f, 0, false, true},
        {"cityMenuRoller.png", -5, 60, 0.6f, 0.6f, 0, false, true},
        {"frame_2.png", 240, 160, 1.28f, 1, 0, false, false},
        {"cityMenuRoller.png", 45, 265, 0.45f, 0.45f, 0, false, true},
        {"cityMenuRoller.png", 180, 290, 0.85f, 0.85f, 0, false, true},
        {"cityMenuRoller.png", 350, 280, 0.6f, 0.6f, 0, false, true},
        {"title.png", 240, 215, 1.3f, 1.3f, 0, false, false},
        {"1sound_normal.png", 490, 290, 1.4f, 1.4f, 0, true, false},
        {"1sound_active.png", 490, 290, 1.4f, 1.4f, 0, true, false},
        {"shop_normal.png", 292, 36, 0.95f, 0.95f, 0, true, false},
        {"arcade_normal.png", 500, 43, 0.7f, 1.12f, -3, true, false},
        {"campaign_normal.png", -15, 28, 0.7f, 1.1f, -3, true, false},
    };
    const auto items = layer->getMenu()->childrenInDrawOrder();
    ASSERT_EQ(items.size(), std::size(rows));
    frames(30); // half a turn for the rollers
    for (size_t i = 0; i < items.size(); ++i) {
        const Row& r = rows[i];
        auto* it = dynamic_cast<eng::MenuItemSprite*>(items[i]);
        ASSERT_TRUE(it) << i;
        EXPECT_EQ(it->getNormalImage()->describeImage(), r.image) << i;
        EXPECT_NEAR(it->getPositionX(), r.x * fx, 1e-3) << i;
        EXPECT_NEAR(it->getPositionY(), r.y * fy, 1e-3) << i;
        EXPECT_FLOAT_EQ(it->getScaleX(), r.sx) << i;
        EXPECT_FLOAT_EQ(it->getScaleY(), r.sy) << i;
        EXPECT_EQ(it->isEnabled(), r.enabled) << i;
        if (r.spins) {
            EXPECT_NEAR(it->getRotation(), 180, 7) << i << " turns +360 in the first second";
        } else {
            EXPECT_EQ(it->getRotation(), r.rotation) << i;
        }
    }
    frames(60);
    EXPECT_NEAR(items[0]->getRotation(), 180, 7) << "and back -360 in the next";

    EXPECT_TRUE(layer->getSoundOnButton()->isVisible());
    EXPECT_FALSE(layer->getSoundOffButton()->isVisible());
    ASSERT_TRUE(layer->getFlagSprite());
    EXPECT_EQ(layer->getFlagSprite()->getLocalZOrder(), 10);
    EXPECT_EQ(layer->getFlagSprite()->getRotation(), -2);
}

TEST_F(MenuTest, SoundSwitchTurnsEffectsAndMusicTogetherWithNoClickWhenSwitchingOn) {
    store->setBoolForKey("sound", false);
    store->setBoolForKey("music", false);
    openMenu();
    EXPECT_EQ(audio("music", ""), 0u) << "no music while it is off";
    EXPECT_TRUE(layer->getSoundOffButton()->isVisible());
    EXPECT_FALSE(layer->getSoundOnButton()->isVisible());

    tap(layer->getSoundOffButton());
    EXPECT_TRUE(store->getBoolForKey("sound"));
    EXPECT_TRUE(store->getBoolForKey("music"));
    EXPECT_EQ(audio("music", "menu_tuneML2.mp3"), 1u);
    EXPECT_EQ(audio("effect", ""), 0u) << "no click when switching on";
    EXPECT_TRUE(layer->getSoundOnButton()->isVisible());
    EXPECT_FALSE(layer->getSoundOffButton()->isVisible());

    tap(layer->getSoundOnButton());
    EXPECT_FALSE(store->getBoolForKey("sound"));
    EXPECT_FALSE(store->getBoolForKey("music"));
    EXPECT_EQ(audio("effect", "sfx-click.mp3"), 1u) << "the click comes before the switch";
    EXPECT_EQ(audio("stop-music", ""), 1u);
    EXPECT_TRUE(layer->getSoundOffButton()->isVisible());
}

TEST_F(MenuTest, MusicStartsOnEveryDisplayWhenOn) {
    openMenu();
    openMenu();
    frames();
    EXPECT_EQ(audio("music", "menu_tuneML2.mp3"), 2u);
}

TEST_F(MenuTest, CityButtonWritesTheThemeAtOnceAndShowsTheLevelSelectionAfterAFifthOfASecond) {
    openMenu();
    tap(item("campaign_normal.png"));
    EXPECT_EQ(store->getIntegerForKey("THEME_SELECTION"), 1);
    EXPECT_EQ(audio("effect", "sfx-click.mp3"), 1u);
    frames(9);
    EXPECT_EQ(runningScene(), "MenuScene") << "0.17 s";
    frames(4);
    EXPECT_EQ(runningScene(), "LevelSceneOne") << "0.23 s";
}

TEST_F(MenuTest, JungleButtonWritesTheJungleStartAndOpensTheGameSceneAtTheNextFrame) {
    store->setBoolForKey("EnteredLevelFirstTime", true);
    store->setBoolForKey("JungleFirstTime", true);
    store->setIntegerForKey("CurrentLevel", 9);
    openMenu();
    // The handler's writes, before the game scene (built in the same frame) rewrites its own.
    layer->onJungleMode(item("arcade_normal.png"));
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 1);
    EXPECT_EQ(store->getIntegerForKey("THEME_SELECTION"), 2);
    EXPECT_FALSE(store->getBoolForKey("EnteredLevelFirstTime"));
    EXPECT_FALSE(store->getBoolForKey("JungleFirstTime"));
    EXPECT_EQ(audio("effect", "sfx-play_level.mp3"), 1u);
    EXPECT_EQ(audio("effect", "sfx-click.mp3"), 0u) << "no click, the play sound instead";
    EXPECT_EQ(runningScene(), "MenuScene");
    frames(2);
    EXPECT_EQ(runningScene(), "GameScene");

    // The same through a tap where the button is drawn.
    store->setIntegerForKey("CurrentLevel", 9);
    store->setIntegerForKey("THEME_SELECTION", 1);
    openMenu();
    frames();
    tap(item("arcade_normal.png"));
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 1);
    EXPECT_EQ(runningScene(), "MenuScene");
    frames();
    EXPECT_EQ(runningScene(), "GameScene");
    EXPECT_EQ(store->getIntegerForKey("THEME_SELECTION"), 2);
}

TEST_F(MenuTest, ShopButtonOpensTheShop) {
    openMenu();
    tap(layer->getShopButton());
    EXPECT_EQ(audio("effect", "sfx-click.mp3"), 1u);
    frames();
    EXPECT_EQ(runningScene(), "Shop");
}

TEST_F(MenuTest, BackKeyAsksForTheExitDialogAndThePromptAnswersIt) {
    openMenu();
    key(KeyCode::KEY_SPACE);
    EXPECT_EQ(platformCalls("showExitPopUp"), 0u) << "other keys do nothing";
    EXPECT_EQ(audio("effect", ""), 0u);

    key(KeyCode::KEY_BACK);
    EXPECT_EQ(platformCalls("showExitPopUp"), 1u);
    EXPECT_EQ(audio("effect", "sfx-click.mp3"), 1u);
    desktop::ExitPrompt* prompt = desktop::ExitPrompt::current();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(eng::Director::getInstance()->getNotificationNode(), prompt);

    // While it shows, the menu below takes neither touches nor keys.
    tap(layer->getShopButton());
    key(KeyCode::KEY_SPACE);
    frames(2);
    EXPECT_EQ(runningScene(), "MenuScene");
    EXPECT_EQ(desktop::ExitPrompt::current(), prompt);

    // The back key closes it without reaching the menu (no second dialog, no click).
    key(KeyCode::KEY_BACK);
    EXPECT_EQ(desktop::ExitPrompt::current(), nullptr);
    EXPECT_EQ(platformCalls("showExitPopUp"), 1u);
    EXPECT_EQ(audio("effect", "sfx-click.mp3"), 1u);
    EXPECT_FALSE(eng::Director::getInstance()->isQuitRequested());

    // No closes it too; the menu reacts again.
    key(KeyCode::KEY_BACK);
    ASSERT_TRUE(desktop::ExitPrompt::current());
    const eng::Rect no = desktop::ExitPrompt::current()->noButtonRect();
    tapAt(Point(no.getMidX(), no.getMidY()));
    EXPECT_EQ(desktop::ExitPrompt::current(), nullptr);
    EXPECT_FALSE(eng::Director::getInstance()->isQuitRequested());
    tap(layer->getShopButton());
    frames();
    EXPECT_EQ(runningScene(), "Shop");
}

TEST_F(MenuTest, YesOnThePromptEndsTheGame) {
    openMenu();
    key(KeyCode::KEY_BACK);
    ASSERT_TRUE(desktop::ExitPrompt::current());
    const eng::Rect yes = desktop::ExitPrompt::current()->yesButtonRect();
    // A touch that leaves the button before lifting answers nothing.
    auto* d = eng::Director::getInstance();
    d->queueInput({InputEvent::Type::TouchDown, 1, Point(yes.getMidX(), yes.getMidY())});
    d->queueInput({InputEvent::Type::TouchUp, 1, Point(yes.getMidX(), yes.getMaxY() + 40)});
    frames();
    EXPECT_FALSE(d->isQuitRequested());
    tapAt(Point(yes.getMidX(), yes.getMidY()));
    EXPECT_TRUE(d->isQuitRequested());
}

// ---------------------------------------------------------------- the menu runner

TEST_F(MenuTest, RunnerIsOneKilogramAndRunsTheWholeLoop) {
    openMenu();
    b2World* world = layer->getWorld();
    ASSERT_TRUE(world);
    ASSERT_TRUE(layer->getRunnerBody());
    EXPECT_FLOAT_EQ(layer->getRunnerBody()->GetMass(), 1.0f) << "zero-density fixtures, 1 kg restored";
    EXPECT_EQ(layer->getRunnerBody()->GetInertia(), 0.0f);
    EXPECT_STREQ(getClassName(layer->getRunnerBody()), bodytag::kPlayer);
    EXPECT_EQ(bodyOwner<MenuLayer>(layer->getRunnerBody()), layer) << "the layer is the bodies' user data";
    EXPECT_EQ(bodyOwner<MenuLayer>(layer->getGroundBody()), layer);
    const b2Vec2 centre = layer->getRunnerBody()->GetLocalCenter();
    EXPECT_EQ(centre.x, 0.0f) << "mass at the body's origin";
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_FLOAT_EQ(world->GetGravity().y, -15.0f);
    EXPECT_FALSE(world->GetAllowSleeping());
    b2Body* ground = layer->getGroundBody();
    ASSERT_TRUE(ground);
    EXPECT_NEAR(ground->GetAngle(), 0.05235988f, 1e-6);
    EXPECT_NEAR(ground->GetPosition().x, 240 * fx / 32, 1e-4);
    EXPECT_NEAR(ground->GetPosition().y, 76 * fy / 32, 1e-4);

    // The first frame gives the left jump.
    EXPECT_TRUE(layer->isFirstJumpDone());
    EXPECT_GT(layer->getRunnerBody()->GetLinearVelocity().y, 5.0f);

    // Follow one loop frame by frame.
    int frame = 1, flagAt = -1, secondJumpAt = -1, goneAt = -1, flagBackAt = -1, againAt = -1;
    float lowestAboveSlope = 1e9f;
    for (; frame < 60 * 12 && againAt < 0; ++frame) {
        frames();
        b2Body* body = layer->getRunnerBody();
        ASSERT_LE(world->GetBodyCount(), 2);
        if (body && layer->isFirstJumpDone()) { // a runner made this frame has not run yet
            const b2Vec2 p = body->GetPosition();
            EXPECT_NEAR(layer->getRunnerSprite()->getPositionX(), p.x * 32, 1e-3);
            EXPECT_NEAR(body->GetLinearVelocity().x, 8.0f, 1e-4);
            // Height of the foot above the slope line (the slope: through the ground
            // body's centre at 3 degrees).
            if (p.x > ground->GetPosition().x - 19 && secondJumpAt < 0 && frame > 60) {
                const float slopeY = ground->GetPosition().y + std::tan(0.05235988f) * (p.x - ground->GetPosition().x);
                lowestAboveSlope = std::min(lowestAboveSlope, p.y - slopeY);
            }
        }
        if (flagAt < 0 && layer->isFlagPassed()) {
            flagAt = frame;
            EXPECT_EQ(layer->getFlagSprite()->imageName(), "flag_1.png");
            EXPECT_GT(layer->getRunnerSprite()->getPositionX(), layer->getFlagSprite()->getPositionX());
        }
        if (secondJumpAt < 0 && layer->isSecondJumpDone()) {
            secondJumpAt = frame;
            EXPECT_GT(layer->getRunnerBody()->GetLinearVelocity().y, 5.0f);
        }
        if (goneAt < 0 && layer->isRunnerGone()) {
            goneAt = frame;
            EXPECT_EQ(layer->getRunnerBody(), nullptr);
            EXPECT_EQ(layer->getRunnerSprite(), nullptr);
            EXPECT_EQ(world->GetBodyCount(), 1) << "only the ground";
        }
        if (goneAt > 0 && flagBackAt < 0 && layer->getFlagSprite()->imageName() == "flag_2.png") flagBackAt = frame;
        if (goneAt > 0 && againAt < 0 && !layer->isRunnerGone()) againAt = frame;
    }
    ASSERT_GT(flagAt, 0);
    ASSERT_GT(secondJumpAt, flagAt);
    ASSERT_GT(goneAt, secondJumpAt);
    EXPECT_NEAR(goneAt - secondJumpAt, 48, 1) << "0.8 s after the second jump";
    EXPECT_GT(lowestAboveSlope, 0.9f) << "stands on the slope (foot 1.09 m below his centre)";
    EXPECT_LT(lowestAboveSlope, 1.2f);
    // The loop timer counts from the flag, without the 0.8 s between jump and removal.
    const int counted = (secondJumpAt - flagAt) + (againAt - goneAt);
    ASSERT_GT(flagBackAt, 0);
    EXPECT_NEAR((secondJumpAt - flagAt) + (flagBackAt - goneAt), 180, 2) << "flag back after 3 s";
    EXPECT_NEAR(counted, 300, 2) << "a new runner after 5 s";
    EXPECT_EQ(world->GetBodyCount(), 2);
    EXPECT_FALSE(layer->isFlagPassed());
    EXPECT_EQ(layer->getFlagSprite()->imageName(), "flag_2.png");
}

TEST_F(MenuTest, LeftForMinutesTheWorldHoldsOneGroundAndAtMostOneRunner) {
    openMenu();
    b2World* world = layer->getWorld();
    int loops = 0;
    bool wasGone = false;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        frames();
        int dynamicBodies = 0, staticBodies = 0;
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            (b->GetType() == b2_staticBody ? staticBodies : dynamicBodies)++;
        ASSERT_EQ(staticBodies, 1) << "frame " << frame;
        ASSERT_LE(dynamicBodies, 1) << "frame " << frame;
        if (wasGone && !layer->isRunnerGone()) ++loops;
        wasGone = layer->isRunnerGone();
    }
    EXPECT_GE(loops, 5) << "the loop keeps starting again";
}

TEST_F(MenuTest, DustPuffsOnlyWhileTheRunnerCrossesTheMiddleOfTheSlope) {
    openMenu();
    eng::Sprite* dust = layer->getDustSprite();
    ASSERT_TRUE(dust);
    EXPECT_EQ(dust->getLocalZOrder(), 10);
    int puffs = 0;
    float lastOpacity = dust->getOpacity();
    for (int frame = 0; frame < 60 * 4; ++frame) {
        frames();
        const float opacity = dust->getOpacity();
        if (opacity > lastOpacity) { // a new puff (the first one starts from 255 and is not seen)
            ++puffs;
            ASSERT_TRUE(layer->getRunnerSprite());
            EXPECT_EQ(dust->getPosition(), layer->getRunnerSprite()->getPosition());
            const float x = layer->getRunnerSprite()->getPositionX();
            EXPECT_GT(x, 99 * fx);
            EXPECT_LT(x, 365 * fx);
        }
        lastOpacity = opacity;
    }
    // Grid x 99..365 at 8 m/s is 2.2 s: a puff every 0.15 s (plus the frame that starts it).
    EXPECT_GE(puffs, 12);
    EXPECT_LE(puffs, 16);
}

TEST_F(MenuTest, RunAnimationFollowsThePlayerType) {
    struct Case { int type; const char* frame; float scale, anchorY; size_t frames; };
    const Case cases[] = {
        {1, "run_1-ipad.png", 1.2f, 0.5f, 14},
        {2, "run_1.png", 1.0f, 0.45f, 31},
        {7, "run_1.png", 1.0f, 0.45f, 31}, // any other type runs like type 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("PlayerType " + std::to_string(c.type));
        store->setIntegerForKey("PlayerType", c.type);
        openMenu();
        eng::Sprite* runner = layer->getRunnerSprite();
        ASSERT_TRUE(runner);
        frames(60); // past the 0.9 s pause after the first jump
        auto* run = dynamic_cast<eng::RepeatForever*>(runner->getActionByTag(1));
        ASSERT_TRUE(run) << "the run cycle carries action tag 1";
        EXPECT_FLOAT_EQ(runner->getScale(), c.scale);
        EXPECT_FLOAT_EQ(runner->getAnchorPoint().y, c.anchorY);
        // The cycle shows each frame for its delay: sample the frames shown.
        std::set<std::string> shown;
        for (int f = 0; f < 60; ++f) {
            frames();
            shown.insert(runner->imageName());
        }
        std::set<std::string> expected;
        for (size_t i = 1; i <= c.frames; ++i) {
            std::string name = c.frame;
            name.replace(name.find('1'), 1, std::to_string(i));
            expected.insert(name);
        }
        // A second covers the whole cycle (14 x 0.043 s or 31 x 0.018 s), every frame shown.
        EXPECT_EQ(shown, expected);
        eng::Director::purge();
    }
}

// ---------------------------------------------------------------- whole runs

json run(const test::TempDir& dir, long frames, const std::string& script) {
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dir.file("data");
    o.seed = 1;
    o.dumpFile = dir.file("out.json");
    if (!script.empty()) o.inputFile = dir.write("in.txt", script);
    EXPECT_EQ(desktop::runGame(o), 0);
    std::ifstream in(dir.file("out.json"));
    return json::parse(in);
}

TEST(MenuRun, FirstLaunchShowsTheSplashThenTheMenuAndEscapeLetsThePlayerLeave) {
    test::TempDir dir;
    json early = run(dir, 170, "");
    bool splash = false, menu = false;
    for (const auto& n : early["nodes"]) {
        if (n["image"] == "Default-Landscape.png" && n["visible"] == true) splash = true;
        if (n["kind"] == "Menu") menu = true;
    }
    EXPECT_TRUE(splash) << "2.8 s into the first launch";
    EXPECT_FALSE(menu);
    EXPECT_EQ(early["settings"]["COMMINGFROMGAMEAPP"], false);
    EXPECT_EQ(early["settings"]["APPLAUNCH"], 1) << "the menu is not built yet";

    // Escape on the menu, then Escape again (no): the run goes on to its last frame.
    json stays = run(dir, 120, "60 back\n80 back\n");
    EXPECT_EQ(stays["frame"], 120);
    EXPECT_EQ(stays["scene"], "MenuScene");

    // Escape, then Yes on the prompt: the game ends there.
    eng::Rect yes;
    yes = eng::makeRef<desktop::ExitPrompt>()->yesButtonRect(); // to tap where Yes is drawn
    eng::Director::purge();
    const std::string at = std::to_string(yes.getMidX()) + " " + std::to_string(yes.getMidY());
    json quits = run(dir, 600, "60 back\n90 down 1 " + at + "\n91 up 1 " + at + "\n");
    EXPECT_EQ(quits["frame"], 92) << "ended in the frame of the tap";
    int dialogs = 0;
    for (const auto& call : quits["platform"])
        if (call["call"] == "showExitPopUp") ++dialogs;
    EXPECT_EQ(dialogs, 1);
}

} // namespace
