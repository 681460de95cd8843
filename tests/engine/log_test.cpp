// The log under floods: long lines are cut, repeats are counted instead of written.
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"

namespace {

using eng::Log;

// Echo goes back to true after a test, not to whatever it was before, so a test here should not
// rely on another setting.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    void TearDown() override { Log::setEcho(true); }
};

TEST_F(LogTest, AHugeLineIsCutAtACharacterBoundaryEverywhereItIsKept) {
    eng::LogCapture log;
    // Two-byte characters after an odd prefix: a cut at byte 497 lands inside one.
    const std::string huge = "level: x: " + std::string(1, 'a') + [] {
        std::string s;
        // Five million two-byte characters, about 10 MB in one line.
        for (int i = 0; i < 5'000'000; ++i) s += "\xC3\xA9";
        return s;
    }();
    Log::write(huge);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_LE(line.size(), Log::kMaxLineBytes);
    // The ellipsis takes three bytes and backing off to a whole two-byte character costs at most
    // one more; a much shorter line would mean too much was cut.
    EXPECT_GE(line.size(), Log::kMaxLineBytes - 4);
    EXPECT_EQ(line.rfind("level: x: a\xC3\xA9", 0), 0u);
    EXPECT_EQ(line.substr(line.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(line.substr(line.size() - 5, 2), "\xC3\xA9") << "no character is split before the ellipsis";
    EXPECT_EQ(Log::lines().back(), line) << "the kept lines (and so the snapshot) hold the cut line";
}

TEST_F(LogTest, AlternatingFloodIsCountedNotWritten) {
    eng::LogCapture log;
    // The two lines take turns, so comparing a line with just the one before it would never find a
    // repeat.
    for (int i = 0; i < 2000; ++i) {
        Log::write("settings: could not save \"Life\" (database or disk is full)");
        Log::write("settings: writes succeed again");
    }
    Log::flushRepeats();
    // Each line once, then its count at 10, 100 and 1000 repeats and at the end.
    EXPECT_EQ(log.lines().size(), 10u) << ::testing::PrintToString(log.lines());
    // count() matches part of a line, so this is the line itself plus its four reports: at 10,
    // 100, 1000 and finally 1999 repeats. Two such lines make the 10 above.
    EXPECT_EQ(log.count("could not save"), 5u);
    EXPECT_EQ(log.lines().back(), "\xE2\x80\xA6 repeated 1999 times: settings: writes succeed again");
    Log::flushRepeats();
    EXPECT_EQ(log.lines().size(), 10u) << "nothing new to report";
}

TEST_F(LogTest, ALineIsWrittenAgainOnceOtherLinesPushedItOut) {
    eng::LogCapture log;
    Log::write("audio: a.mp3 not found; skipped");
    Log::write("audio: a.mp3 not found; skipped");
    // The numbers make these lines differ, so none counts as a repeat and together they fill the
    // recent list.
    for (size_t i = 0; i < Log::kRecentLines; ++i) Log::write("other " + std::to_string(i));
    Log::write("audio: a.mp3 not found; skipped");
    // Three matches: the first writing, the report that quotes the line as it is pushed out, and
    // the new writing. The second write was just counted.
    EXPECT_EQ(log.count("audio: a.mp3 not found; skipped"), 3u) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("\xE2\x80\xA6 repeated 1 times: audio: a.mp3")) << "its count left with it";
}

} // namespace
