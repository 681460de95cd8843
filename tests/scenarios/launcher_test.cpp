// Every way the launcher ends a run early, from the command line as a player types it:
// the status, the one line that says why, and nothing left behind (store pointer, scenes,
// the run's audio and font backends), so the next run in the same process starts clean.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Launcher.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace {

// Replaces "{dir}" in each argument with the test's folder.
std::vector<std::string> expand(std::vector<std::string> args, const std::string& dir) {
    for (auto& a : args)
        if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir);
    return args;
}

int runCommandLine(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"mirelock3"};
    for (const auto& a : args) argv.push_back(a.c_str());
    return desktop::runCommandLine(int(argv.size()), argv.data());
}

TEST(Launcher, EveryEarlyExitSaysWhyAndLeavesNothingBehind) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says; // on stderr, or on stdout for help and version
        const char* videoDriver = nullptr;
    };
    const std::vector<std::string> run = {"--headless", "--frames", "3", "--data-dir", "{dir}/data", "--seed", "1"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = run;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--headless"},
        {{"--version"}, 0, "mirelock3 "},
        {{"--frames", "ten"}, 2, "--frames needs a whole number"},
        {with({"--set", "Life=lots"}), 2, "--set Life=lots: the value must be"},
        {with({"--resources", "{dir}/missing"}), 1, "--resources {dir}/missing: not a folder"},
        {with({"--input", "{dir}/missing.txt"}), 1, "{dir}/missing.txt: cannot be read"},
        {with({"--input", "{dir}/bad.txt"}), 1, "bad.txt:1: expected"},
        {with({"--record", "{dir}/plain/rec.txt"}), 1, "--record {dir}/plain/rec.txt: cannot be written"},
        {{"--frames", "3", "--data-dir", "{dir}/data"}, 1, "the window could not start", "no-such-driver"},
        {with({"--dump-every", "1", "--dump", "{dir}/plain/x.jsonl"}), 1, "--dump {dir}/plain/x.jsonl: cannot be written"},
        {with({"--dump", "{dir}/plain/x.json"}), 1, "--dump {dir}/plain/x.json: cannot be written"},
        {with({"--screenshot", "{dir}/plain/x.png"}), 1, "--screenshot {dir}/plain/x.png"},
    };
    const eng::AudioBackend* audioBefore = &eng::AudioEngine::getInstance().backend();
    const eng::FontBackend* fontsBefore = &eng::FontCache::getInstance().backend();
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("plain", "a file where a folder is expected");
        dir.write("bad.txt", "1 wiggle\n");
        const std::vector<std::string> args = expand(c.args, dir.path());
        const std::string says = expand({c.says}, dir.path())[0];
        const std::string label = args.back();
        std::optional<test::ScopedEnv> driver;
        if (c.videoDriver) driver.emplace("SDL_VIDEODRIVER", c.videoDriver);

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = runCommandLine(args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(status, c.status) << label;
        EXPECT_NE((c.status == 0 ? out : err).find(says), std::string::npos) << label << ": " << err;
        EXPECT_EQ(eng::UserDefault::getInstance(), nullptr) << label;
        EXPECT_FALSE(eng::Director::hasInstance()) << label;
        EXPECT_EQ(&eng::AudioEngine::getInstance().backend(), audioBefore) << label;
        EXPECT_EQ(&eng::FontCache::getInstance().backend(), fontsBefore) << label;
    }

    // And the process is fit for a normal run afterwards.
    test::TempDir dir;
    EXPECT_EQ(runCommandLine(expand(with({"--dump", "{dir}/out.json"}), dir.path())), 0);
    EXPECT_TRUE(std::ifstream(dir.file("out.json")).good());
}

// A player's run from the terminal: nothing on stdout, each notice once on stderr, and the
// log in the state folder; --verbose puts the log on the terminal instead of a file.
TEST(Launcher, APlayersRunKeepsTheTerminalQuiet) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        test::TempDir dir;
        dir.write("plain", "a file where a folder is expected");
        test::ScopedEnv state("XDG_STATE_HOME", dir.file("state").c_str());
        std::vector<std::string> args = {"--headless", "--frames=5", "--data-dir=" + dir.file("plain/data"), "--seed=1"};
        if (verbose) args.push_back("--verbose");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = runCommandLine(args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, "");
        const std::string notice = "progress is kept for this run only";
        size_t said = 0;
        for (size_t at = err.find(notice); at != std::string::npos; at = err.find(notice, at + 1)) ++said;
        const std::string file = test::TempDir::read(dir.file("state/mirelock3/mirelock3.log"));
        if (verbose) {
            EXPECT_GE(said, 1u) << err;
            EXPECT_EQ(file, "") << "no log file with --verbose";
        } else {
            EXPECT_EQ(said, 1u) << err;
            EXPECT_NE(file.find(notice), std::string::npos) << file;
        }
    }
}

// --help or --version into a full disk is an error the user hears of, not a silent 0.
TEST(Launcher, AnAnswerThatCannotBeWrittenIsAnError) {
    for (const char* option : {"--help", "-V"}) {
        SCOPED_TRACE(option);
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        const pid_t child = fork();
        if (child == 0) {
            const int full = open("/dev/full", O_WRONLY);
            if (full < 0) _exit(99);
            dup2(full, STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            _exit(runCommandLine({option}));
        }
        close(err[1]);
        std::string said;
        char buf[256];
        for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
        close(err[0]);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(said.find("cannot write to standard output"), std::string::npos) << said;
    }
}

} // namespace
