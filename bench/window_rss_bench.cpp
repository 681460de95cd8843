// Resident memory of the windowed game, drawn with GL and with the software renderer: on
// the main menu and in city level 1, 300 frames (five seconds) in. Each run is a process
// of its own (a fork), so one renderer's libraries never count for the other. Needs a
// display (xvfb-run -a, or tests/support/with-xvfb.sh, with SDL_VIDEODRIVER=x11).
//
//   window_rss_bench
//
// Counters: rss_mb (VmRSS at frame 300), gl_libraries (GL, EGL and DRI objects mapped).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Launcher.h"
#include "TempDir.h"

namespace {

constexpr long kFrame = 300;

struct Reading {
    long rssKb = -1;
    long glLibraries = 0;
};

Reading readSelf() {
    Reading r;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) r.rssKb = std::atol(line.c_str() + 6);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libGL") != std::string::npos || line.find("libEGL") != std::string::npos ||
            line.find("_dri.so") != std::string::npos)
            ++r.glLibraries;
    return r;
}

// The child's reading, through a pipe; rssKb -1 when the run failed.
Reading measure(bool software, int level) {
    const test::TempDir dir; // the child's store; removed by the parent
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        desktop::Options o;
        o.mute = true;
        o.software = software;
        o.level = level;
        o.seed = 1;
        o.dataDir = dir.file("data");
        Reading r;
        desktop::RunHooks hooks;
        hooks.beforeFrame = [](long frame, std::vector<desktop::ScriptEvent>&) { return frame <= kFrame; };
        hooks.afterFrame = [&r](long frame, eng::Platform&) {
            if (frame == kFrame) r = readSelf();
        };
        desktop::runGame(o, &hooks);
        const ssize_t n = write(fds[1], &r, sizeof r);
        _exit(n == ssize_t(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    Reading r;
    if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) r = {};
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return r;
}

void BM_WindowRss(benchmark::State& state) {
    const bool software = state.range(0) != 0;
    const int level = int(state.range(1));
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (xvfb-run -a, SDL_VIDEODRIVER=x11)");
        return;
    }
    Reading r;
    for (auto _ : state) r = measure(software, level);
    if (r.rssKb < 0) {
        state.SkipWithError("the windowed run failed");
        return;
    }
    state.counters["rss_mb"] = double(r.rssKb) / 1024.0;
    state.counters["gl_libraries"] = double(r.glLibraries);
    state.SetLabel(std::string(software ? "software" : "gl") + (level ? ", level 1" : ", menu"));
}
BENCHMARK(BM_WindowRss)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
