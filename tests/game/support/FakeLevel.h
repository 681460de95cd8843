#pragma once
// A level for tests of the objects that live in one: a bare b2World with the game's gravity
// and the game's contact dispatcher, an unscaled layer, the level's flag rule (FlagLock),
// and every report recorded in order. The runner, obstacles, platforms and managers are
// built on it in a few lines and stepped without a scene, a HUD or level files.
//
// Units as in LevelContext: grid units, the unscaled layer in points.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "game/MyContactListener.h"
#include "levels/FlagLock.h"
#include "levels/LevelContext.h"
#include "runner/Player.h"
#include "assets/FileUtils.h"
#include "base/Log.h"
#include "director/Director.h"
#include "scene/Layer.h"
#include "storage/SettingsStore.h"

namespace leveltest {

inline constexpr float kFrame = 1.0f / 60.0f;

class FakeLevel : public LevelContext {
public:
    FakeLevel() {
        m_world->SetAllowSleeping(false);
        m_world->SetContinuousPhysics(true);
        m_world->SetContactListener(&m_dispatcher);
    }
    ~FakeLevel() override { runner.reset(); }

    // A runner whose body is centred at `centre` (grid units), standing still. His body
    // is made at once: the level's first-runner warm-up (actions on his sprite) is not run.
    Player& addRunner(eng::Point centre) {
        runner = Player::create(this);
        runner->CreatePlayerBody(centre);
        runner->CreateActualBody();
        return *runner;
    }
    b2World& world() { return *m_world; }
    // One world step of the level's frame, then the frame's end for the flag rule. The
    // runner's own update is left to the test.
    void step() {
        m_world->Step(kFrame, 8, 1);
        flagLock.frameEnded();
    }
    size_t count(const std::string& report) const {
        size_t n = 0;
        for (const auto& r : reports) n += r == report;
        return n;
    }

    // --- what the objects use ---
    b2World* getWorld() const override { return m_world.get(); }
    eng::Layer* getUnScalelayer() const override { return unscaled.get(); }
    eng::SpriteBatchNode* getSpriteBatchNode() const override { return nullptr; }
    const eng::Rect& getGroundView() const override { return m_groundView; }
    eng::Layer* getHudLayer() const override { return nullptr; }
    Player* getPlayerObject() const override { return runner.get(); }
    eng::Point getPlayerPos() const override { return runner ? runner->getPlayerPos() : playerPos; }
    bool getMagnetTouched() const override { return runner && runner->getMagnetTouched(); }
    int getThemeNumber() const override { return theme; }
    int getInfiniteLevel() const override { return stageLevel; }
    bool getIsPaused() const override { return paused; }
    eng::Point getResetGamePos() const override { return resetPos; }
    bool CheckPosisInArray(eng::Point p) const override {
        for (const auto& q : collected)
            if (q.x == p.x && q.y == p.y) return true;
        return false;
    }
    bool getFirstTouch() const override { return firstTouch; }
    eng::Node* getShakeNode() const override { return nullptr; }
    eng::Node* getLevelNode() override { return unscaled.get(); }

    // --- what they report ---
    void setStarStatus(int n) override { record("setStarStatus", n); }
    void setLifeStatus(int n) override { record("setLifeStatus", n); }
    void setFlagCollected(int n) override {
        record("setFlagCollected", n);
        if (flagLock.take()) flagsCollected += n;
    }
    void setPlayerWithFlagPos(eng::Point, int level, float) override { record("setPlayerWithFlagPos", level); }
    void AddCollectedPostoArray(eng::Point p) override {
        reports.push_back("AddCollectedPostoArray");
        collected.push_back(p);
    }
    void SetStarCount1(int n) override { record("SetStarCount1", n); }
    void SetStarCount(int n) override { record("SetStarCount", n); }
    void SetHeartCount(int n) override { record("SetHeartCount", n); }
    void setAutoRunCount(int n) override { record("setAutoRunCount", n); }
    void AutoRunClicked(bool fromButton) override { record("AutoRunClicked", fromButton); }
    void EnableAutoRunBtn(bool enable) override { record("EnableAutoRunBtn", enable); }
    void setInputBlocked(bool blocked) override { record("setInputBlocked", blocked); }
    void SetFirstTouch(bool value) override {
        record("SetFirstTouch", value);
        firstTouch = value;
    }
    void onGameRestart() override { reports.push_back("onGameRestart"); }
    void LevelComplete() override { reports.push_back("LevelComplete"); }
    void StopCameraWhenLevelComplete() override { reports.push_back("StopCameraWhenLevelComplete"); }
    void SetCountforItems() override { reports.push_back("SetCountforItems"); }
    void CallBackFromShopScene() override { reports.push_back("CallBackFromShopScene"); }

    // Every report as "name value" ("name" for those without one), in order.
    std::vector<std::string> reports;
    int theme = kCity;
    int stageLevel = 0;
    bool paused = false;
    bool firstTouch = false;
    eng::Point resetPos;
    eng::Point playerPos; // where the runner is said to be while there is none
    std::vector<eng::Point> collected;
    FlagLock flagLock; // the level's rule for flags, as the game layer applies it
    int flagsCollected = 0;

private:
    void record(const char* name, int value) { reports.push_back(std::string(name) + " " + std::to_string(value)); }

    std::unique_ptr<b2World> m_world = std::make_unique<b2World>(b2Vec2(0.0f, -15.0f));
    MyContactListener m_dispatcher{this};
    eng::Rect m_groundView;

public:
    // Declared after the world: they go first.
    eng::RefPtr<eng::Layer> unscaled = eng::Layer::create();
    eng::RefPtr<Player> runner;
};

// The process state a level's objects read: an in-memory store, the layout factors, the
// game's resources (the obstacle sprite sheet loaded), a quiet log.
class LevelObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        mXOffsetFactor = 1024.0f / 480.0f;
        mYOffsetFactor = 768.0f / 320.0f;
        store = eng::SettingsStore::openInMemory();
        eng::UserDefault::setInstance(store.get());
        savedRoots = eng::FileUtils::getInstance().searchRoots();
        eng::FileUtils::getInstance().setSearchRoots({MIRELOCK_SOURCE_DIR "/Resources"});
        eng::Director::getInstance()->getSpriteFrameCache().addSpriteFramesWithFile("Hurdle.plist");
        eng::Log::setEcho(false);
    }
    void TearDown() override {
        level.reset();
        eng::Director::purge();
        eng::UserDefault::setInstance(nullptr);
        eng::FileUtils::getInstance().setSearchRoots(savedRoots);
        eng::Log::setEcho(true);
    }

    std::unique_ptr<eng::SettingsStore> store;
    std::vector<std::string> savedRoots;
    std::unique_ptr<FakeLevel> level = std::make_unique<FakeLevel>();
};

} // namespace leveltest
