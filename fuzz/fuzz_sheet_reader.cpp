// Sprite sheets: any bytes as a ".plist" load or are refused, quickly, and every frame that
// loads lies inside its texture and can be shown.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "assets/FileUtils.h"
#include "assets/Texture.h"
#include "director/Director.h"
#include "scene/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    static bool rooted = false;
    if (!rooted) {
        // The sheet beside the game's own images, so its texture names resolve.
        eng::FileUtils::getInstance().setSearchRoots({fuzz::scratch(), MIRELOCK_SOURCE_DIR "/Resources"});
        rooted = true;
    }
    fuzz::writeScratch("fuzz.plist", data, size);
    auto& frames = eng::Director::getInstance()->getSpriteFrameCache();
    frames.removeAll();
    if (!frames.addSpriteFramesWithFile("fuzz.plist")) return 0;
    int shown = 0;
    for (const auto& [name, frame] : frames.frames()) {
        const eng::Rect& r = frame->rect;
        const float w = frame->rotated ? r.size.height : r.size.width;
        const float h = frame->rotated ? r.size.width : r.size.height;
        fuzz::require(r.origin.x >= 0 && r.origin.y >= 0 && w >= 0 && h >= 0 &&
                          r.origin.x + w <= float(frame->texture->pixelsWide()) &&
                          r.origin.y + h <= float(frame->texture->pixelsHigh()),
                      "a frame lies inside its texture");
        if (shown++ < 8) {
            auto sprite = eng::Sprite::createWithSpriteFrame(frame.get());
            fuzz::require(sprite != nullptr, "a loaded frame can be shown");
            const eng::Rect box = sprite->getBoundingBox();
            fuzz::require(std::isfinite(box.size.width) && std::isfinite(box.size.height), "a finite sprite");
        }
    }
    return 0;
}
