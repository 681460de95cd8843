// What the launcher writes for someone else (a recording, dumps, pictures) either reaches
// the file or is reported: each output sent to a full device gives status 1 and one
// message naming the file, and a disk that fills up in the middle of a run leaves the
// JSON-lines dump ending with a whole line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Launcher.h"
#include "LauncherProcess.h"
#include "ScopedEnv.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

using test::countOf;

TEST(OutputFiles, EachOutputToAFullDeviceIsOneMessageAndStatusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    struct Case {
        std::vector<std::string> args;
        std::string names; // the file the message names
        bool windowed = false;
    };
    const Case cases[] = {
        {{"--record", "/dev/full"}, "--record /dev/full"},
        {{"--dump", "/dev/full"}, "--dump /dev/full"},
        {{"--dump-every", "5", "--dump", "/dev/full"}, "--dump /dev/full"},
        {{"--screenshot", "/dev/full"}, "--screenshot /dev/full"},
        {{"--screenshot-every", "5", "{dir}/shots"}, "--screenshot-every {dir}/shots/frame-000010.png"},
        {{"--screenshot-window", "/dev/full"}, "--screenshot-window /dev/full", true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        // The tenth frame's picture goes to the full device; the fifth is an ordinary file.
        fs::create_directories(dir.file("shots"));
        fs::create_symlink("/dev/full", dir.file("shots/frame-000010.png"));
        std::vector<std::string> args = {"mirelock3", "--frames", "20", "--data-dir", dir.file("data"), "--mute"};
        if (!c.windowed) args.push_back("--headless");
        for (std::string a : c.args) {
            if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir.path());
            args.push_back(a);
        }
        std::string names = c.names;
        if (auto at = names.find("{dir}"); at != std::string::npos) names.replace(at, 5, dir.path());
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::optional<test::ScopedEnv> driver;
        if (c.windowed) driver.emplace("SDL_VIDEODRIVER", "dummy");

        testing::internal::CaptureStderr();
        const int status = desktop::runCommandLine(int(argv.size()), argv.data());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << names << "\n" << err;
        EXPECT_EQ(countOf(err, "mirelock3: " + names + ": "), 1u) << names << "\n" << err;
        EXPECT_EQ(countOf(err, "mirelock3: "), 1u) << names << ": one message\n" << err;
        EXPECT_NE(err.find("No space left on device"), std::string::npos) << names << "\n" << err;
    }
}

TEST(OutputFiles, ADiskThatFillsUpLeavesTheDumpLinesWhole) {
    if (!fs::exists(test::launcherBinary())) GTEST_SKIP() << "the game is not built";
    test::TempDir dir;
    test::LauncherProcess::Setup setup;
    setup.args = {"--headless", "--frames", "120", "--data-dir", dir.file("data"), "--dump-every", "1",
                  "--dump", dir.file("dump.jsonl")};
    setup.stderrFile = dir.file("stderr.txt");
    // Past 150 KB every file the game writes is refused (EFBIG), as on a full disk: a
    // few dozen snapshots fit, the 120 do not; the store stays far below it.
    setup.fileSizeLimit = 150 * 1024;
    test::LauncherProcess child(setup);
    ASSERT_TRUE(child.started());
    const int status = child.wait();
    const std::string err = test::TempDir::read(dir.file("stderr.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_EQ(countOf(err, "mirelock3: --dump " + dir.file("dump.jsonl") + ": cannot be written: "), 1u) << err;

    const std::string text = test::TempDir::read(dir.file("dump.jsonl"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the file ends with a whole line";
    std::istringstream in(text);
    std::string line;
    long frame = 0;
    while (std::getline(in, line)) {
        const auto snap = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(snap.is_discarded()) << "line " << frame + 1;
        EXPECT_EQ(long(snap["frame"]), ++frame) << "the lines that are there are the first ones, in order";
    }
    EXPECT_GT(frame, 5);
    EXPECT_LT(frame, 120);
}

} // namespace
