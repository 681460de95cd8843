#pragma once
// A game scene under test: a fresh director, an in-memory settings store, the layout
// factors GameApp would set, and resource roots that put a per-test folder first (level
// files a test writes), then the small stage fixtures, then the game's resources.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "runner/Player.h"
#include "scene/Menu.h"
#include "TempDir.h"
#include "assets/FileUtils.h"
#include "base/Log.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace gametest {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kFx = 1024.0f / 480.0f;
inline constexpr float kFy = 768.0f / 320.0f;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        mXOffsetFactor = xOff = kFx;
        mYOffsetFactor = yOff = kFy;
        m_iShowAd = 0;
        mEnteredBackGround = false;
        mifPopupExists = false;
        store = eng::SettingsStore::openInMemory();
        eng::UserDefault::setInstance(store.get());
        savedRoots = eng::FileUtils::getInstance().searchRoots();
        eng::FileUtils::getInstance().setSearchRoots(
            {dir.path(), MIRELOCK_TEST_DIR "/game/fixtures", MIRELOCK_SOURCE_DIR "/Resources"});
        eng::Log::setEcho(false);
    }
    void TearDown() override {
        scene.reset();
        eng::Director::purge();
        eng::UserDefault::setInstance(nullptr);
        eng::FileUtils::getInstance().setSearchRoots(savedRoots);
        eng::Log::setEcho(true);
    }

    // Writes the settings a menu would write, builds the scene and makes it the running
    // one (it enters on the next frame).
    GameScene& open(int theme, int level = 1) {
        store->setIntegerForKey("THEME_SELECTION", theme);
        store->setIntegerForKey("CurrentLevel", level);
        scene = GameScene::create();
        eng::Director::getInstance()->runWithScene(scene.get());
        return *scene;
    }
    GameLayer& layer() const { return *scene->getGameLayer(); }
    Player& runner() const { return *layer().getPlayerObject(); }
    b2World& world() const { return *layer().getWorld(); }

    static void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(dt);
    }

    // A tap (down and up in one frame) where `node` is drawn, as the launcher delivers it.
    static void tap(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Rect box = node->getWorldBoundingBox();
        const eng::Point p(box.getMidX(), box.getMidY());
        auto* d = eng::Director::getInstance();
        d->queueInput({eng::InputEvent::Type::TouchDown, 1, p});
        d->queueInput({eng::InputEvent::Type::TouchUp, 1, p});
        frames(1);
    }
    // The item of `menu` showing `image`, or null.
    static eng::MenuItem* item(eng::Node* menu, const std::string& image) {
        if (!menu) return nullptr;
        for (const auto& child : menu->getChildren())
            if (child->describeImage() == image) return dynamic_cast<eng::MenuItem*>(child.get());
        return nullptr;
    }
    // The text a label or label item shows ("" for none).
    static std::string text(eng::Node* node) {
        std::string s;
        if (node) node->describeText(s);
        return s;
    }

    // Writes "LevelData<n>.xml" with `assets` (Asset elements) into the per-test folder.
    void writeLevel(int n, const std::string& assets) const {
        dir.write("LevelData" + std::to_string(n) + ".xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level>\n" + assets + "</Level>\n");
    }

    // Places the runner's body so that his foot's lowest point is at `foot` (grid units),
    // still, with gravity and all.
    void placeRunner(eng::Point foot) const {
        b2Body* body = runner().getPlayerBody();
        ASSERT_NE(body, nullptr);
        const float footDrop = 0.375f + 0.1578125f; // metres from the centre to the foot's bottom
        body->SetTransform(b2Vec2(foot.x / 32.0f, foot.y / 32.0f + footDrop), 0.0f);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }

    // Frames until `done` holds, `limit` at the most; how many that took (a failure when
    // it never holds).
    template <class Pred>
    int framesUntil(Pred done, int limit = 2000) {
        int n = 0;
        while (!done() && n < limit) {
            frames(1);
            ++n;
        }
        EXPECT_TRUE(done()) << "not within " << limit << " frames";
        return n;
    }

    // Level `level` of the theme made of `assets` (which must hold ground at y 80 there),
    // the runner standing on it at x 100 when this returns.
    void openStanding(int theme, int level, const std::string& assets) {
        writeLevel(level, assets);
        if (theme == kJungle) store->setIntegerForKey("StoredLevel", level);
        open(theme, level);
        frames(1);
        ASSERT_NE(runner().getPlayerBody(), nullptr);
        placeRunner({100, 80});
        for (int i = 0; i < 10 && !runner().isOnGround(); ++i) frames(1);
        ASSERT_TRUE(runner().isOnGround());
    }

    test::TempDir dir;
    std::unique_ptr<eng::SettingsStore> store;
    eng::RefPtr<GameScene> scene;
    std::vector<std::string> savedRoots;
};

} // namespace gametest
