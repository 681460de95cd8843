// The launch sequence as a player's store sees it: first launch, later launches, a store
// from before the gift keys existed, the sound preloads and the background round trip.
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "services/AdsPrioritywrapper.h"
#include "app/AppGlobals.h"
#include "services/DesktopInterfaceManager.h"
#include "app/GameApp.h"
#include "actions/Action.h"
#include "assets/FileUtils.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "scene/Layer.h"
#include "storage/SettingsStore.h"

namespace {

using Value = eng::SettingsStore::Value;

// Each test launches the app on an empty in-memory store. The director, the audio engine, the
// installed store and the ad clock are global and outlive a test, so SetUp and TearDown put them
// back. A later launch is played by purging the director and starting a second GameApp on the same
// store, which stands for what a player's device keeps.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = eng::SettingsStore::openInMemory();
        // Installs a plain pointer while the fixture keeps ownership, so TearDown has to take it
        // out again before the store is freed.
        eng::UserDefault::setInstance(store.get());
        eng::FileUtils::getInstance().setSearchRoots({MIRELOCK_SOURCE_DIR "/Resources"});
        // Drops the requests of earlier tests, so the list begins with this launch; the preload
        // test depends on that.
        eng::AudioEngine::getInstance().clearRequests();
        DesktopInterfaceManager::shared().clearCalls();
    }
    // The director is purged while the store is still installed, then the store's global pointer
    // is cleared, and only afterwards does the fixture free the store itself. Resetting the clock
    // undoes the fixed time set by the background test.
    void TearDown() override {
        eng::Director::purge();
        eng::UserDefault::setInstance(nullptr);
        AdsPrioritywrapper::setClock(nullptr);
    }
    // Copies the store into a map sorted by key, so the comparison does not depend on the order of
    // entries, and keeps the values in their stored types.
    std::map<std::string, Value> contents() const {
        std::map<std::string, Value> m;
        for (const auto& e : store->entries()) m[e.key] = e.value;
        return m;
    }
    std::unique_ptr<eng::SettingsStore> store;
    // Declared after the store and so destroyed before it.
    GameApp app;
};

TEST_F(LaunchTest, FreshStoreGetsExactlyTheFirstLaunchValues) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // The map is compared as a whole, so a key too many fails just like a missing one: a new
    // first-launch default must be added here. Note that isFirstLaunch is true once the first
    // launch is done.
    const std::map<std::string, Value> expected{
        {"JungleFirstTime", false},  {"Gift", false},          {"Giftchased", true},
        {"isFirstUpdateLaunch", true}, {"NewStarCount", 0},    {"StoredLevel", 0},
        {"EasyCount", 4},            {"MediumCount1", 3},      {"HardCount1", 3},
        {"ShowAds", false},          {"isFirstLaunch", true},  {"sound", true},
        {"music", true},             {"Life", 3},              {"Star", 0},
        {"level", 1},                {"levelSet2", 32},        {"MagnetUpgrade", 0},
        {"AutorunUpgrade", 0},       {"PlayerType", 1},        {"AutoRunCount", 3},
        {"APPLAUNCH", 1},
    };
    // Same keys, same values and the same types (an int written as a bool would differ).
    // "COMMINGFROMGAMEAPP" is the main menu's to clear once it has shown its splash.
    auto got = contents();
    // erase() returns how many entries it removed, so this line both proves that the key was
    // written and keeps it out of the comparison.
    EXPECT_EQ(got.erase("COMMINGFROMGAMEAPP"), 1u);
    EXPECT_EQ(got, expected);
    // The key is not among the expected ones, so this 0 is the store's answer for a key that was
    // never written.
    EXPECT_EQ(store->getIntegerForKey("CurrentLevel"), 0) << "no mode chosen yet";
}

TEST_F(LaunchTest, LaterLaunchKeepsProgress) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // None of these values equals its first-launch default (Star 0, Life 3, APPLAUNCH 1), so a
    // launch that wrote the defaults again would be noticed.
    store->setIntegerForKey("Star", 57);
    store->setIntegerForKey("Life", 1);
    store->setIntegerForKey("APPLAUNCH", 6);
    // The one progress flag that a launch does reset. The jungle scene sets it to true once it has
    // measured the stages, and each launch puts it back to false.
    store->setBoolForKey("JungleFirstTime", true);
    store->setBoolForKey("COMMINGFROMGAMEAPP", false);
    // Ends the first run; only the store is carried over to the next.
    eng::Director::purge();

    GameApp again;
    ASSERT_TRUE(again.applicationDidFinishLaunching());
    EXPECT_EQ(store->getIntegerForKey("Star"), 57);
    EXPECT_EQ(store->getIntegerForKey("Life"), 1);
    EXPECT_EQ(store->getIntegerForKey("APPLAUNCH"), 6);
    EXPECT_FALSE(store->getBoolForKey("JungleFirstTime"));
}

TEST_F(LaunchTest, StoreFromBeforeTheGiftKeysGetsThemOnceAndKeepsProgress) {
    // This flag alone makes the launch count as a later one. With the gift keys absent, that is
    // the store of a player who updated.
    store->setBoolForKey("isFirstLaunch", true);
    store->setIntegerForKey("Star", 57);
    store->setIntegerForKey("Life", 1);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(store->getBoolForKey("Gift"));
    EXPECT_TRUE(store->getBoolForKey("Giftchased"));
    EXPECT_TRUE(store->getBoolForKey("isFirstUpdateLaunch"));
    EXPECT_EQ(store->getIntegerForKey("Star"), 57);
    EXPECT_EQ(store->getIntegerForKey("Life"), 1);
    // NewStarCount is written by a first launch and was not set above, so its absence shows that
    // the block of defaults was skipped as a whole.
    EXPECT_FALSE(store->hasKey("NewStarCount")) << "first-launch defaults must not be rewritten";

    // Once set, a later launch leaves the gift keys alone.
    store->setBoolForKey("Giftchased", false);
    eng::Director::purge();
    GameApp again;
    again.applicationDidFinishLaunching();
    EXPECT_FALSE(store->getBoolForKey("Giftchased"));
}

TEST_F(LaunchTest, PreloadsTheFirstTwentySoundsInCatalogueOrder) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Pairs of request kind and file, in order. Music and effects are preloaded by different
    // requests, so a file moved to the wrong kind fails even if its name is right.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"preload-effect", "ml2_Achment.mp3"},       {"preload-effect", "ML2Jump_New.mp3"},
        {"preload-effect", "ML2Level_Fail_New.mp3"}, {"preload-music", "GT1.mp3"},
        {"preload-music", "GT2.mp3"},                {"preload-music", "GT3.mp3"},
        {"preload-music", "menu_tuneML2.mp3"},       {"preload-effect", "sfx-checkpost.mp3"},
        {"preload-effect", "sfx-click.mp3"},         {"preload-effect", "sfx-jump1.mp3"},
        {"preload-effect", "sfx-level_completed.mp3"}, {"preload-effect", "sfx-level_failed1.mp3"},
        {"preload-effect", "sfx-life (heart).mp3"},  {"preload-effect", "sfx-play_level.mp3"},
        {"preload-effect", "sfx-spring.mp3"},        {"preload-effect", "sfx-star collection.mp3"},
        {"preload-effect", "PowerUp.mp3"},           {"preload-effect", "Boxfallnew.mp3"},
        {"preload-effect", "Lighteningnew.mp3"},     {"preload-effect", "Birdflying.mp3"},
    };
    // The first requests of the run; the main menu's music may follow them.
    std::vector<std::pair<std::string, std::string>> got;
    // Collects no more than twenty requests. If fewer were made, the lists differ in length and
    // the comparison still fails.
    for (const auto& r : eng::AudioEngine::getInstance().requests())
        if (got.size() < expected.size()) got.emplace_back(r.kind, r.file);
    EXPECT_EQ(got, expected);
}

TEST_F(LaunchTest, SetsSurfaceFactorsAndRunsTheMainMenu) {
    // A value other than 0, so the last check proves that the launch resets it.
    m_iShowAd = 5;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto* director = eng::Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "Mirelock3");
    EXPECT_EQ(director->getWinSize(), eng::Size(1024, 768));
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    // The factors scale a 480 by 320 design to the window: 1024 / 480 = 2.1333334 and 768 / 320 =
    // 2.4. They are compared exactly, so a different way of computing them may fail in the last
    // digit.
    EXPECT_EQ(mXOffsetFactor, 2.1333334f);
    EXPECT_EQ(mYOffsetFactor, 2.4f);
    EXPECT_EQ(xOff, mXOffsetFactor);
    EXPECT_EQ(yOff, mYOffsetFactor);
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_STREQ(director->getRunningScene()->kindName(), "MenuScene");
    EXPECT_EQ(m_iShowAd, 0);
}

TEST_F(LaunchTest, BackgroundStopsTheFrameLoopAndForegroundRestartsTheAdInterval) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto* director = eng::Director::getInstance();
    auto probe = eng::Node::create();
    director->getRunningScene()->addChild(probe.get());
    // The probe moves 60 units in one second, about one per frame, so a single frame that runs or
    // does not run can be told from its position.
    probe->runAction(eng::MoveBy::create(1.0f, eng::Vec2(60, 0)).get());
    const eng::Scene* scene = director->getRunningScene();

    director->mainLoop(1.0f / 60);
    const float before = probe->getPositionX();
    app.applicationDidEnterBackground();
    // Ten frames would carry the probe some ten units further if the loop were still running.
    for (int i = 0; i < 10; ++i) director->mainLoop(1.0f / 60);
    EXPECT_EQ(probe->getPositionX(), before) << "nothing runs in the background";
    EXPECT_FALSE(store->hasKey("LAUNCHADSTARTTIME")) << "going to the background writes nothing";

    // A fixed clock makes the stored start time exact.
    AdsPrioritywrapper::setClock([] { return 4321; });
    app.applicationWillEnterForeground();
    EXPECT_EQ(store->getIntegerForKey("LAUNCHADSTARTTIME"), 4321);
    director->mainLoop(1.0f / 60);
    EXPECT_GT(probe->getPositionX(), before) << "the frame loop runs again";
    // Compares the scene's address, so a new scene of the same kind would not pass.
    EXPECT_EQ(director->getRunningScene(), scene) << "returning opens no screen";
}

} // namespace
