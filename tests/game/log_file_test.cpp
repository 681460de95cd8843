// The launcher's log file: traces stay out of the terminal, notices reach it once, what
// the game prints to standard output lands in the file, and the file stays small.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "LogFile.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "base/Log.h"

namespace {

namespace fs = std::filesystem;
using desktop::LogFile;

TEST(LogFile, TracesGoToTheFileNoticesToTheTerminalOnceAndStdoutIntoTheFile) {
    test::TempDir dir;
    const bool echoBefore = eng::Log::isEchoing();
    // Declared outside the block because the capture ends inside it, while the text is compared
    // only after the log has been destroyed and echoing is back to its earlier state.
    std::string err;
    {
        LogFile log;
        std::string error;
        ASSERT_TRUE(log.open(dir.file("state/mirelock3"), "mirelock3.log", &error)) << error;
        EXPECT_EQ(log.path(), dir.file("state/mirelock3/mirelock3.log"));
        testing::internal::CaptureStderr();
        eng::Log::resetRepeats();
        eng::Log::debug("onPauseBtnClicked");
        eng::Log::write("level: LevelData9.xml: not found; the level is empty");
        eng::Log::write("level: LevelData9.xml: not found; the level is empty");
        // The first of the nine lines goes out as written and the other eight are only counted,
        // which is where the "repeated 8 times" expected in the file comes from.
        for (int i = 0; i < 9; ++i) eng::Log::write("audio: x.mp3 not found; skipped"); // a flood, counted
        eng::Log::resetRepeats();
        eng::Log::write("level: LevelData9.xml: not found; the level is empty"); // after the window: still once
        std::printf("\n Show AD NOW\n");
        // The C library buffers standard output, so without this flush the printed text could
        // reach the file after the next debug line and break the order check at the end.
        std::fflush(stdout);
        eng::Log::debug("onResumeBtnClicked");
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(eng::Log::isEchoing(), echoBefore);
    const std::string file = test::TempDir::read(dir.file("state/mirelock3/mirelock3.log"));
    // An exact comparison: it also proves that neither debug line, nor the printed text, nor the
    // repeat count reached the terminal.
    EXPECT_EQ(err, "mirelock3: level: LevelData9.xml: not found; the level is empty\n"
                   "mirelock3: audio: x.mp3 not found; skipped\n");
    for (const char* line : {"onPauseBtnClicked", "LevelData9.xml: not found", "Show AD NOW", "onResumeBtnClicked",
                             "repeated 8 times: audio: x.mp3"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    EXPECT_LT(file.find("Show AD NOW"), file.find("onResumeBtnClicked")) << "in the order written";
}

TEST(LogFile, AFileGrownPastItsLimitIsRotatedAtOpeningAndWhileWriting) {
    test::TempDir dir;
    const std::string path = dir.file("mirelock3.log");
    // Ten bytes over the limit, so opening alone has to rotate it. The ".1" file written below
    // must give way to it.
    const std::string old(LogFile::kMaxBytes + 10, 'x');
    dir.write("mirelock3.log", old);
    dir.write("mirelock3.log.1", "the oldest");
    {
        LogFile log;
        ASSERT_TRUE(log.open(dir.path(), "mirelock3.log", nullptr));
        EXPECT_EQ(test::TempDir::read(path + ".1"), old) << "the old file kept once";
        EXPECT_EQ(fs::file_size(path), 0u);
        // Lines enough for three files' worth.
        const std::string line(400, 'y');
        // Only the 400 characters of the base line are counted, not the digits added to it, so
        // slightly more than three times the limit is written.
        for (std::uintmax_t written = 0; written < 3 * LogFile::kMaxBytes; written += line.size())
            eng::Log::debug(line + std::to_string(written)); // distinct, so none is counted as a repeat
    }
    EXPECT_LE(fs::file_size(path), LogFile::kMaxBytes);
    // The slack of 500 leaves room for one whole line, 400 characters and its number, that carries
    // the file past the limit before it is rotated.
    EXPECT_LE(fs::file_size(path + ".1"), LogFile::kMaxBytes + 500);
    EXPECT_FALSE(fs::exists(path + ".2"));
}

TEST(LogFile, ThePlaceFollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* dir;
    };
    // A relative XDG path is passed over in favour of the home directory, and with neither
    // variable the result is empty.
    const Case cases[] = {
        {"/x/state", "/home/p", "/x/state/mirelock3"},
        {"rel/state", "/home/p", "/home/p/.local/state/mirelock3"},
        {nullptr, "/home/p", "/home/p/.local/state/mirelock3"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        test::ScopedEnv xdg("XDG_STATE_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(LogFile::defaultDir("mirelock3"), c.dir) << (c.xdg ? c.xdg : "(none)");
    }
    LogFile log;
    std::string error;
    // The empty directory is what defaultDir gives when no place is known; open must refuse it and
    // name the variable that would help.
    EXPECT_FALSE(log.open("", "mirelock3.log", &error));
    EXPECT_NE(error.find("XDG_STATE_HOME"), std::string::npos) << error;
}

} // namespace
