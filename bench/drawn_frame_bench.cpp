// The drawn game frame (update, draw off-screen, wait for the pixels) on the generated
// levels of frame_bench, with SDL's opengl driver (Mesa) and its software renderer.
// Each repetition starts the level afresh and draws 60 frames before the timed ones, so
// every image the level shows at its start is decoded before timing. The jungle run is
// first played undrawn for 7,600 frames: the timed frames then see the second stage
// being chained and the rain.
//
//   drawn_frame_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Counters: frame_ms per frame; p95_ms the 95th percentile of the timed frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchLevels.h"
#include "game/GameLayer.h"

namespace {

using bench::BenchLevel;
using bench::Drawing;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 60;
constexpr int kJungleLead = 7600;

void BM_DrawnFrame(benchmark::State& state, BenchLevel level, Drawing drawing) {
    bench::GameSession session(bench::levelConfig(level, drawing));
    if (!session.error().empty()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    if (level == BenchLevel::Jungle)
        for (int i = 0; i < kJungleLead; ++i) session.update();
    for (int i = 0; i < kWarmUp; ++i) {
        session.update();
        session.draw();
    }
    GameLayer* layer = session.gameLayer();
    if (!layer) {
        state.SkipWithError("no game scene");
        return;
    }
    std::vector<double> ms;
    ms.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        session.update();
        session.draw();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (layer->getIsPaused()) {
        state.SkipWithError("the runner stopped before the timed frames ended");
        return;
    }
    double sum = 0;
    for (double m : ms) sum += m;
    std::sort(ms.begin(), ms.end());
    state.counters["frame_ms"] = sum / double(ms.size());
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.SetLabel(session.renderDriver());
}

#define DRAWN_BENCH(name, level, drawing, frames)                                                                     \
    BENCHMARK_CAPTURE(BM_DrawnFrame, name, level, drawing)                                                            \
        ->Iterations(frames)                                                                                          \
        ->Unit(benchmark::kMillisecond)                                                                               \
        ->UseRealTime()

DRAWN_BENCH(gl_city6000, BenchLevel::City6k, Drawing::Gl, 600);
DRAWN_BENCH(gl_city80000, BenchLevel::City80k, Drawing::Gl, 600);
DRAWN_BENCH(gl_city800000, BenchLevel::City800k, Drawing::Gl, 600);
DRAWN_BENCH(gl_jungle24, BenchLevel::Jungle, Drawing::Gl, 600);
DRAWN_BENCH(software_city6000, BenchLevel::City6k, Drawing::Software, 300);
DRAWN_BENCH(software_city80000, BenchLevel::City80k, Drawing::Software, 300);
DRAWN_BENCH(software_city800000, BenchLevel::City800k, Drawing::Software, 300);
DRAWN_BENCH(software_jungle24, BenchLevel::Jungle, Drawing::Software, 300);

} // namespace

BENCHMARK_MAIN();
