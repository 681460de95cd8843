// Level files: any bytes as "LevelData1.xml" are read and played for a second by a real
// game scene (a city attempt, or a jungle run whose stages are that level), without an
// abort, a crash, a hang or memory out of proportion (libFuzzer's limits catch those).
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "assets/FileUtils.h"
#include "director/Director.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "storage/SettingsStore.h"
#include "levels/XmlParsing.h"
#include "levels/GroundTiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    static std::unique_ptr<eng::SettingsStore> store;
    if (!store) {
        store = eng::SettingsStore::openInMemory();
        eng::UserDefault::setInstance(store.get());
        eng::FileUtils::getInstance().setSearchRoots({fuzz::scratch(), MIRELOCK_SOURCE_DIR "/Resources"});
    }
    fuzz::writeScratch("LevelData1.xml", data, size);
    // Odd sizes play the endless run: every stage is read in save mode and chained.
    const int theme = size % 2 ? 2 : 1;
    store->setIntegerForKey("THEME_SELECTION", theme);
    store->setIntegerForKey("CurrentLevel", 1);
    store->setIntegerForKey("StoredLevel", 1);
    {
        auto scene = GameScene::create();
        auto* director = eng::Director::getInstance();
        director->runWithScene(scene.get());
        for (int frame = 0; frame < 60; ++frame) director->mainLoop(1.0f / 60.0f);
        GameLayer* layer = scene->getGameLayer();
        fuzz::require(layer != nullptr, "the game scene has its play layer");
        const eng::Point p = layer->getPlayerPos();
        fuzz::require(std::isfinite(p.x) && std::isfinite(p.y), "the runner stays at a finite place");
        fuzz::require(layer->getSpriteBatchNode()->getChildrenCount() <=
                          size_t(kMaxGroundTiles + 1) * size_t(levellimits::kMaxRecords),
                      "ground tiles stay within the caps");
    }
    eng::Director::purge();
    return 0;
}
