// Fonts: how a name finds its file, and how a label gets its size from the installed
// font backend, or from the null twin's estimate when there is no rasteriser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreFixtures.h"
#include "assets/Font.h"
#include "base/Log.h"
#include "scene/Label.h"

using namespace eng;

namespace {

// Each test starts from an empty font cache with a null backend. The backend that was there before
// waits in m_previous, because the cache is a singleton and would carry a change over into later
// tests.
class FontTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        FontCache::getInstance().clear();
        m_previous = FontCache::getInstance().setBackend(nullptr);
    }
    void TearDown() override {
        // Goes in before the base class tears down, and the cache is cleared again so that no name
        // resolved in this test's directory is remembered.
        FontCache::getInstance().setBackend(std::move(m_previous));
        FontCache::getInstance().clear();
        CoreTest::TearDown();
    }
    static Size sizeOf(const std::string& text, float points) {
        return Label::createWithTTF(text, "any.ttf", points)->getContentSize();
    }

private:
    std::unique_ptr<FontBackend> m_previous;
};

TEST_F(FontTest, WithoutARasteriserLabelsGetDeterministicPlausibleSizes) {
    const Size four = sizeOf("Play", 40), eight = sizeOf("PlayPlay", 40);
    // The estimate is held to a range, not a number: four characters at 40 points must come out
    // between 48 and 160 wide.
    EXPECT_GT(four.width, 40 * 4 * 0.3f);
    EXPECT_LT(four.width, 40 * 4 * 1.0f);
    EXPECT_FLOAT_EQ(eight.width, 2 * four.width) << "width grows with the characters";
    // Both words have five characters, but the first takes seven bytes in UTF-8, so an estimate
    // made from size() would differ.
    EXPECT_EQ(sizeOf("Größe", 40).width, sizeOf("Grxxe", 40).width) << "characters, not UTF-8 bytes";
    EXPECT_EQ(sizeOf("", 40).width, 0);

    EXPECT_GT(four.height, 40);
    EXPECT_LT(four.height, 60);
    EXPECT_EQ(sizeOf("", 40).height, four.height) << "a line is as high without text";
    EXPECT_FLOAT_EQ(sizeOf("Play", 80).height, 2 * four.height);
    // 39.6 rounds to 40, so both the width and the height must match exactly.
    EXPECT_EQ(sizeOf("Play", 39.6f), four) << "whole points, as a rasteriser measures";
    EXPECT_EQ(sizeOf("Play", 40), four) << "the same every time";
}

TEST_F(FontTest, LabelsAreMeasuredByTheInstalledBackend) {
    // Answers 7 points a byte and a fixed height of 11, so "abc" gives 21 x 11, and notes the path
    // and size it was asked for.
    struct Fake : FontBackend {
        Size measure(const std::string& path, int points, const std::string& text) override {
            asked.emplace_back(path, points);
            return Size(float(7 * text.size()), 11);
        }
        std::vector<std::pair<std::string, int>> asked;
    };
    m_dir.write("fonts/Shown.ttf", "x"); // any file will do: the fake opens nothing
    auto fake = std::make_unique<Fake>();
    // Taken before the move, since the cache owns the fake from then on. It is valid until
    // setBackend(nullptr) below hands the fake back and the discarded pointer deletes it.
    Fake& seen = *fake;
    auto previous = FontCache::getInstance().setBackend(std::move(fake));
    ASSERT_TRUE(dynamic_cast<NullFontBackend*>(previous.get())) << "the null twin was in place";

    auto label = Label::createWithTTF("abc", "Shown.ttf", 35.6f);
    EXPECT_EQ(label->getContentSize(), Size(21, 11));
    label->setString("abcd");
    EXPECT_EQ(label->getContentSize(), Size(28, 11));
    // One measurement for creating the label and one for setString; reading the size asks for
    // nothing more. The 35.6 points reach the backend as 36.
    ASSERT_EQ(seen.asked.size(), 2u);
    EXPECT_EQ(seen.asked[0], std::make_pair(m_dir.file("fonts/Shown.ttf"), 36));

    FontCache::getInstance().setBackend(nullptr);
    EXPECT_NE(Label::createWithTTF("abc", "Shown.ttf", 36)->getContentSize(), Size(21, 11))
        << "null puts the estimate back";
}

TEST_F(FontTest, ANameFindsItsFileOrTheFallbackWithOneLogLine) {
    m_dir.write(FontCache::kAliasFile, "# requested\tshipped\narial.ttf\tfonts/Stand-in.ttf\n");
    m_dir.write("fonts/Stand-in.ttf", "x");
    m_dir.write("fonts/Plain.ttf", "x");
    m_dir.write("Top.ttf", "x");
    m_dir.write(FontCache::kFallbackFont, "x");
    const std::string fallback = m_dir.file(FontCache::kFallbackFont);
    struct Case {
        const char* name;
        std::string path;
        bool logged;
    };
    // In turn: a name the alias file maps, a file at the top, a file found under fonts/, and one
    // that is nowhere.
    const Case cases[] = {
        {"arial.ttf", m_dir.file("fonts/Stand-in.ttf"), false},
        {"Top.ttf", m_dir.file("Top.ttf"), false},
        {"Plain.ttf", m_dir.file("fonts/Plain.ttf"), false},
        {"Missing.ttf", fallback, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(FontCache::getInstance().resolve(c.name), c.path);
        // The second lookup must give the same path without logging again, which the counts below
        // check.
        EXPECT_EQ(FontCache::getInstance().resolve(c.name), c.path);
        const std::string line = std::string("font: ") + c.name + ": not found; using " + FontCache::kFallbackFont;
        EXPECT_EQ(log.count(line), c.logged ? 1u : 0u);
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
    }
}

} // namespace
