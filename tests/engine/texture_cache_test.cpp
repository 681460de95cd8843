// The texture cache: one texture per image, asked for by name, under the resource roots
// of the moment.
#include <gtest/gtest.h>

#include "CoreFixtures.h"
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

} // namespace
