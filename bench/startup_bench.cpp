// Scene start-up to first frame, drawn with GL and with the software renderer: the main
// menu from the launch sequence (its first frame shows the splash; /menu_built is the frame
// that builds the menu behind it, three seconds later), and a jungle scene built from the
// running menu as its button builds it. That first frame (update and draw) is compared
// with the frames that follow it.
//
//   startup_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Counters: build_ms (the launch, or building the game scene), first_ms (its first frame),
// ordinary_ms (the median of the next 120 frames), first_ratio = first / ordinary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchLevels.h"
#include "director/Director.h"
#include "game/GameLayer.h"
#include "menus/MenuLayer.h"
#include "menus/MenuScene.h"

namespace {

using bench::Drawing;
using Clock = std::chrono::steady_clock;

constexpr int kOrdinaryFrames = 120;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bool menuBuilt() {
    auto* menu = dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene());
    return menu && menu->getMenuLayer() && menu->getMenuLayer()->isMenuLoaded();
}

enum class Start { Menu, MenuBuilt, Jungle };

void BM_FirstFrame(benchmark::State& state, Start start, Drawing drawing) {
    double build = 0, first = 0, ordinary = 0;
    std::string driver;
    for (auto _ : state) {
        auto t0 = Clock::now();
        bench::GameSession session(bench::menuConfig(bench::BenchLevel::Jungle, drawing));
        if (!session.error().empty()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        if (start == Start::Jungle) {
            for (int i = 0; i < 30; ++i) { // the menu settles
                session.update();
                session.draw();
            }
            t0 = Clock::now();
            if (!session.openJungle()) {
                state.SkipWithError("the game scene could not be opened");
                return;
            }
        }
        build = msSince(t0);
        for (;;) {
            t0 = Clock::now();
            session.update();
            session.draw();
            first = msSince(t0);
            if (start != Start::MenuBuilt || menuBuilt()) break;
            if (session.frames() > 600) {
                state.SkipWithError("the menu was not built");
                return;
            }
        }
        if (start == Start::Jungle && !session.gameLayer()) {
            state.SkipWithError("no game scene after its first frame");
            return;
        }
        std::vector<double> ms;
        for (int i = 0; i < kOrdinaryFrames; ++i) {
            t0 = Clock::now();
            session.update();
            session.draw();
            ms.push_back(msSince(t0));
        }
        std::nth_element(ms.begin(), ms.begin() + kOrdinaryFrames / 2, ms.end());
        ordinary = ms[kOrdinaryFrames / 2];
        driver = session.renderDriver();
    }
    state.counters["build_ms"] = build;
    state.counters["first_ms"] = first;
    state.counters["ordinary_ms"] = ordinary;
    state.counters["first_ratio"] = ordinary > 0 ? first / ordinary : 0;
    state.SetLabel(driver);
}

#define STARTUP_BENCH(name, start, drawing)                                                                           \
    BENCHMARK_CAPTURE(BM_FirstFrame, name, start, drawing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()

STARTUP_BENCH(gl_menu, Start::Menu, Drawing::Gl);
STARTUP_BENCH(gl_menu_built, Start::MenuBuilt, Drawing::Gl);
STARTUP_BENCH(gl_jungle, Start::Jungle, Drawing::Gl);
STARTUP_BENCH(software_menu, Start::Menu, Drawing::Software);
STARTUP_BENCH(software_menu_built, Start::MenuBuilt, Drawing::Software);
STARTUP_BENCH(software_jungle, Start::Jungle, Drawing::Software);

} // namespace

BENCHMARK_MAIN();
