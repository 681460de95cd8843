// Sprite-sheet reading with damaged and hostile sheets: a sheet loads what it can, leaves
// out what it cannot, says so in one line, and never hangs or exhausts the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "assets/Texture.h"
#include "base/Log.h"

namespace {

// A sheet of a 64 x 64 texture with the given <key>/<dict> frame entries.
std::string sheet(const std::string& frames) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>)" +
           frames + R"(</dict>
  <key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>
)";
}

std::string frame(const std::string& name, const std::string& rect, bool rotated = false) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>rotated</key><" +
           (rotated ? "true" : "false") + "/></dict>";
}

class SpriteSheetTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        image("sheet.png", 64, 64);
    }
    eng::SpriteFrameCache& frames() { return director().getSpriteFrameCache(); }
};

TEST_F(SpriteSheetTest, BrokenFrameRectanglesAreLeftOutWithOneLine) {
    // Each of these once looped, read past the texture or gave a frame of infinite size.
    const std::vector<std::string> broken = {
        "{{-,246},{66,72}}", // a sign that starts no number
        "{{+.,-.},{1,1}}",
        "{{0,0},{1e30,4}}",
        "{{nan,0},{4,4}}",
        "{{0,0},{inf,4}}",
        "{{60,0},{8,8}}",  // reaches past the right edge
        "{{0,0},{8}}",     // three numbers
        "{{0,0},{8,8},{1,1}}",
        "{{-4,0},{8,8}}",
        "",
    };
    std::string entries = frame("good", "{{0,0},{30,20}}") + frame("turned", "{{50,0},{40,10}}", true);
    for (size_t i = 0; i < broken.size(); ++i) entries += frame("bad" + std::to_string(i), broken[i]);
    m_dir.write("sheet.plist", sheet(entries));

    eng::LogCapture log;
    ASSERT_TRUE(frames().addSpriteFramesWithFile("sheet.plist"));
    auto good = frames().getSpriteFrameByName("good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->rect.size.width, 30.0f);
    auto turned = frames().getSpriteFrameByName("turned");
    ASSERT_NE(turned, nullptr) << "a turned 40 x 10 frame occupies 10 x 40 of the texture";
    EXPECT_TRUE(turned->rotated);
    for (size_t i = 0; i < broken.size(); ++i)
        EXPECT_EQ(frames().getSpriteFrameByName("bad" + std::to_string(i)), nullptr) << broken[i];
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_NE(log.lines()[0].find("sheet: sheet.plist: " + std::to_string(broken.size()) + " frame(s)"),
              std::string::npos)
        << log.lines()[0];
}

TEST_F(SpriteSheetTest, DeepNestingIsRefusedWithoutRecursingIntoIt) {
    // A million nested dicts: building or destroying such a tree recursively overflows
    // the stack long before the end.
    std::string deep;
    deep.reserve(14'000'000);
    deep += "<plist><dict><key>frames</key><dict>" + frame("a", "{{0,0},{4,4}}") + "<key>x</key>";
    for (int i = 0; i < 1'000'000; ++i) deep += "<dict>";
    for (int i = 0; i < 1'000'000; ++i) deep += "</dict>";
    deep += "</dict></dict></plist>";
    m_dir.write("deep.plist", deep);

    eng::LogCapture log;
    EXPECT_FALSE(frames().addSpriteFramesWithFile("deep.plist"));
    EXPECT_EQ(frames().getSpriteFrameByName("a"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_NE(log.lines()[0].find("sheet: deep.plist: nested deeper than"), std::string::npos) << log.lines()[0];

    // The cache is still usable for a good sheet afterwards.
    m_dir.write("sheet.plist", sheet(frame("b", "{{0,0},{4,4}}")));
    EXPECT_TRUE(frames().addSpriteFramesWithFile("sheet.plist"));
    EXPECT_NE(frames().getSpriteFrameByName("b"), nullptr);
}

} // namespace
