// The launcher ended from outside, as a terminal (Ctrl-C, a closed terminal) or a service
// manager ends it: the real binary runs as a child, its --dump-every lines are read from
// a pipe as it writes them, the signal goes out once some frames have played, and then
// the run must end by itself at the end of a frame with status 0, its last snapshot
// written, its recording whole and its settings stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <string>

#include "LauncherProcess.h"
#include "TempDir.h"
#include "storage/SettingsStore.h"

namespace {

using nlohmann::json;

TEST(Signals, EachStopSignalEndsTheRunCleanlyInBothModes) {
    if (!std::filesystem::exists(test::launcherBinary())) GTEST_SKIP() << "the game is not built";
    struct Case {
        int signal;
        const char* name;
        bool windowed;
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", false}, {SIGINT, "SIGINT", false}, {SIGHUP, "SIGHUP", false},
        {SIGQUIT, "SIGQUIT", false}, {SIGTERM, "SIGTERM", true}, {SIGINT, "SIGINT", true},
        {SIGHUP, "SIGHUP", true},    {SIGQUIT, "SIGQUIT", true},
    };
    constexpr int kEvery = 3;
    for (const Case& c : cases) {
        const std::string label = std::string(c.name) + (c.windowed ? ", windowed" : ", headless");
        test::TempDir dir;
        // Taps on an empty corner of the menu, early and late: the recording must hold
        // those played before the end, and lines only.
        dir.write("taps.txt", "2 down 1 5 5\n3 up 1 5 5\n100000 down 1 5 5\n");
        test::LauncherProcess::Setup setup;
        setup.args = {"--data-dir", dir.file("data"), "--seed", "1", "--mute", "--input", dir.file("taps.txt"),
                      "--record", dir.file("rec.txt"), "--dump-every", std::to_string(kEvery), "--dump", "/dev/fd/3",
                      "--set", "SignalCheck=57"};
        if (!c.windowed) setup.args.push_back("--headless");
        setup.env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        setup.stderrFile = dir.file("stderr.txt");
        setup.pipeOnFd3 = true;
        test::LauncherProcess child(setup);
        ASSERT_TRUE(child.started()) << label;

        // The run must end within a frame of the signal; a run that plays on is stopped
        // after a few more snapshots rather than waited for.
        constexpr size_t kSignalAt = 4, kGivingUp = kSignalAt + 20;
        std::string line;
        std::vector<json> snaps;
        while (snaps.size() < kGivingUp && child.readLine(line)) {
            snaps.push_back(json::parse(line, nullptr, false));
            if (snaps.size() == kSignalAt) child.signal(c.signal);
        }
        if (snaps.size() == kGivingUp) child.signal(SIGKILL);
        const int status = child.wait();
        const std::string err = test::TempDir::read(dir.file("stderr.txt"));
        ASSERT_TRUE(WIFEXITED(status)) << label << ": ended by signal " << WTERMSIG(status) << "\n" << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << label << "\n" << err;

        // Every line whole; the last one is the end-of-run snapshot of the frame the run
        // stopped after, and it says why.
        ASSERT_GT(snaps.size(), 4u) << label;
        for (const json& s : snaps) ASSERT_FALSE(s.is_discarded()) << label;
        const json& last = snaps.back();
        const long lastFrame = last["frame"];
        EXPECT_EQ(long(snaps[snaps.size() - 2]["frame"]), (lastFrame - 1) / kEvery * kEvery) << label;
        const std::string says = std::string("run: ") + c.name + ": ending after frame " + std::to_string(lastFrame - 1);
        EXPECT_NE(last["log"].dump().find(says), std::string::npos) << label << ": " << last["log"].dump();

        const std::string rec = test::TempDir::read(dir.file("rec.txt"));
        EXPECT_EQ(rec, "# mirelock3 input recording\n2 down 1 5 5\n3 up 1 5 5\n") << label;

        auto store = eng::SettingsStore::open(dir.file("data"));
        ASSERT_TRUE(store) << label;
        EXPECT_EQ(store->getIntegerForKey("SignalCheck"), 57) << label;
        EXPECT_EQ(store->getIntegerForKey("Life"), 3) << label << ": the first-launch defaults are stored";
    }
}

// Started under nohup, the game keeps ignoring the hang-up and still ends on SIGTERM.
TEST(Signals, ASignalIgnoredAtStartStaysIgnored) {
    if (!std::filesystem::exists(test::launcherBinary())) GTEST_SKIP() << "the game is not built";
    test::TempDir dir;
    test::LauncherProcess::Setup setup;
    setup.args = {"--headless", "--data-dir", dir.file("data"), "--dump-every", "1", "--dump", "/dev/fd/3"};
    setup.stderrFile = dir.file("stderr.txt");
    setup.pipeOnFd3 = true;
    setup.ignoredSignals = {SIGHUP};
    test::LauncherProcess child(setup);
    ASSERT_TRUE(child.started());
    std::string line;
    json last;
    size_t lines = 0;
    while (lines < 200 && child.readLine(line)) {
        last = json::parse(line, nullptr, false);
        if (++lines == 3) child.signal(SIGHUP);
        if (lines == 30) child.signal(SIGTERM); // well past the hang-up: the run went on
    }
    if (lines == 200) child.signal(SIGKILL);
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << test::TempDir::read(dir.file("stderr.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(lines, 30u);
    const std::string log = last["log"].dump();
    EXPECT_NE(log.find("run: SIGTERM: ending after frame"), std::string::npos) << log;
    EXPECT_EQ(log.find("SIGHUP"), std::string::npos) << log;
}

} // namespace
