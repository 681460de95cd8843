#pragma once
// A fixture for tests that build a game screen and drive it frame by frame: an in-memory
// settings store, the shipped resources, the layout factors GameApp would set, and taps,
// keys and frames fed through the director as the launcher feeds them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/AppGlobals.h"
#include "services/DesktopInterfaceManager.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace test {

class ScreenTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        store = eng::SettingsStore::openInMemory();
        eng::UserDefault::setInstance(store.get());
        eng::FileUtils::getInstance().setSearchRoots({MIRELOCK_SOURCE_DIR "/Resources"});
        eng::FontCache::getInstance().clear();
        mXOffsetFactor = xOff = 1024.0f / 480.0f;
        mYOffsetFactor = yOff = 768.0f / 320.0f;
        eng::AudioEngine::getInstance().clearRequests();
        DesktopInterfaceManager::shared().clearCalls();
    }
    void TearDown() override {
        eng::Director::purge();
        eng::UserDefault::setInstance(nullptr);
    }

    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(kFrame);
    }
    static void tapAt(eng::Point p) {
        auto* d = eng::Director::getInstance();
        d->queueInput({eng::InputEvent::Type::TouchDown, 1, p});
        d->queueInput({eng::InputEvent::Type::TouchUp, 1, p});
        frames();
    }
    static eng::Point centre(eng::Node* node) {
        const eng::Rect box = node->getWorldBoundingBox();
        return eng::Point(box.getMidX(), box.getMidY());
    }
    static void tap(eng::Node* node) {
        ASSERT_TRUE(node);
        tapAt(centre(node));
    }
    static void key(eng::KeyCode k) {
        auto* d = eng::Director::getInstance();
        d->queueInput({eng::InputEvent::Type::KeyDown, 0, {}, k});
        d->queueInput({eng::InputEvent::Type::KeyUp, 0, {}, k});
        frames();
    }
    static void backKey() { key(eng::KeyCode::KEY_BACK); }
    // Effects of this file requested so far.
    static size_t effects(const std::string& file) {
        size_t n = 0;
        for (const auto& r : eng::AudioEngine::getInstance().requests())
            if (r.kind == "effect" && r.file == file) ++n;
        return n;
    }
    static size_t clicks() { return effects("sfx-click.mp3"); }
    std::map<std::string, eng::SettingsStore::Value> contents() const {
        std::map<std::string, eng::SettingsStore::Value> m;
        for (const auto& e : store->entries()) m[e.key] = e.value;
        return m;
    }

    std::unique_ptr<eng::SettingsStore> store;
};

} // namespace test
