// The texture cache: one texture per image, asked for by name, under the resource roots
// of the moment.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "CoreFixtures.h"
#include "base/Log.h"
#include "assets/FileUtils.h"
#include "assets/Texture.h"

namespace {

using TextureCacheTest = test::CoreTest;

// An image asked for by name again is the same texture; once the resource roots change, the
// name is looked up again and may be another file.
TEST_F(TextureCacheTest, ATextureByNameIsTheSameUntilTheRootsChange) {
    image("tile.png", 64, 64);
    auto& textures = director().getTextureCache();
    const auto a = textures.addImage("tile.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(textures.addImage("tile.png"), a);
    EXPECT_EQ(textures.getTextureForKey("tile.png"), a);
    test::TempDir patch;
    test::writePng(patch.file("tile.png"), 16, 8);
    eng::FileUtils::getInstance().addSearchRoot(patch.path(), /*front=*/true);
    const auto b = textures.addImage("tile.png");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->pixelsWide(), 16);
    EXPECT_EQ(textures.getTextureForKey("tile.png"), b);
    textures.removeAllTextures();
    EXPECT_EQ(textures.getTextureForKey("tile.png"), nullptr);
}

// A PNG's signature and header chunk claiming a size, and nothing to decode after them:
// the header alone must decide.
void writePngHeader(const std::string& path, uint32_t width, uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xff);
    bytes += std::string("\x08\x06\0\0\0", 5); // 8-bit RGBA
    bytes += std::string(4, '\0');             // CRC
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(TextureCacheTest, AnImageLargerThanTheLimitIsRefusedFromItsHeaderWithOneLine) {
    constexpr int kMax = eng::TextureCache::kMaxImageSide;
    struct Case {
        const char* name;
        uint32_t width, height;
        bool loaded;
    };
    const Case cases[] = {
        {"huge.png", 100000, 100000, false},   // 40 GB of pixels if decoded
        {"wide.png", kMax + 1, 1, false},
        {"tall.png", 1, kMax + 1, false},
        {"top_bit.png", 0x80000001u, 2, false}, // not a PNG size at all
        {"at_the_limit.png", kMax, kMax, true},
    };
    auto& textures = director().getTextureCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePngHeader(m_dir.file(c.name), c.width, c.height);
        eng::LogCapture log;
        EXPECT_EQ(textures.addImage(c.name) != nullptr, c.loaded);
        EXPECT_EQ(textures.addImage(c.name) != nullptr, c.loaded) << "asked for again";
        EXPECT_EQ(log.lines().size(), c.loaded ? 0u : 1u);
    }
    textures.removeAllTextures();
}

} // namespace
