// The whole game frame against the bare world step, in the same run: the real game
// headless on generated levels (6,000, 80,000 and 800,000 units of ground, and a jungle
// run over 24 stages). Each repetition starts the level afresh, lets 60 frames pass and
// then times 1,200 frames (20 s of play; the jungle 9,000 frames, which chain the second
// stage); the step's own time comes from Box2D's profile of the same steps.
//
//   frame_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
//
// Counters: step_us and frame_us per frame, outside_us = frame − step, ratio = frame / step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>

#include "BenchLevels.h"
#include "game/GameLayer.h"
#include "runner/Player.h"

namespace {

using bench::BenchLevel;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 60;
constexpr int kCityFrames = 1200;
constexpr int kJungleFrames = 9000;

void BM_GameFrame(benchmark::State& state, BenchLevel level) {
    bench::GameSession session(bench::levelConfig(level));
    if (!session.error().empty()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    for (int i = 0; i < kWarmUp; ++i) session.update();
    GameLayer* layer = session.gameLayer();
    if (!layer) {
        state.SkipWithError("no game scene");
        return;
    }
    const b2World* world = layer->getWorld();
    double stepMs = 0;
    Clock::duration frameTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        session.update();
        frameTime += Clock::now() - t0;
        stepMs += double(world->GetProfile().step);
    }
    if (layer->getIsPaused()) {
        state.SkipWithError("the runner stopped before the timed frames ended");
        return;
    }
    const double n = double(state.iterations());
    const double frameUs = std::chrono::duration<double, std::micro>(frameTime).count() / n;
    const double stepUs = stepMs * 1000.0 / n;
    state.counters["step_us"] = stepUs;
    state.counters["frame_us"] = frameUs;
    state.counters["outside_us"] = frameUs - stepUs;
    state.counters["ratio"] = stepUs > 0 ? frameUs / stepUs : 0;
    state.counters["runner_x"] = layer->getPlayerPos().x;
}

#define FRAME_BENCH(name, level, frames)                                                                              \
    BENCHMARK_CAPTURE(BM_GameFrame, name, level)->Iterations(frames)->Unit(benchmark::kMicrosecond)->UseRealTime()

FRAME_BENCH(city6000, BenchLevel::City6k, kCityFrames);
FRAME_BENCH(city80000, BenchLevel::City80k, kCityFrames);
FRAME_BENCH(city800000, BenchLevel::City800k, kCityFrames);
FRAME_BENCH(jungle24, BenchLevel::Jungle, kJungleFrames);

} // namespace

BENCHMARK_MAIN();
