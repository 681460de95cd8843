// What a level file may pack into one place, inside every limit the reader keeps, against
// the frame: the real game headless on a city level whose floor is a plain ground line and
// whose whole load sits at one spot overhead, where the runner passes under it without
// touching it. Each case writes its level, plays until the runner is near the load, then
// times the frames while the load is live around him (each kind comes alive at its own
// distance: rollers within 500 units, crates within 300, ropes when shown).
//
//   density_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Counters: frame_us (mean of the timed frames), max_us (the slowest one), over_budget
// (timed frames slower than the 16.7 ms of a 60 Hz frame: must be 0), bodies and nodes
// (the most bodies in the world and nodes in the scene in a timed frame), rss_mb
// (resident memory at the end). The wide-platforms case times 600 frames from the level's start, and its level
// opening in open_ms.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "GameSession.h"
#include "TempDir.h"
#include "director/Director.h"
#include "game/GameLayer.h"
#include "levels/XmlParsing.h"
#include "scene/Layer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetUs = 1e6 / 60.0;
constexpr float kLoadX = 1500;  // grid units, as written in the file
constexpr float kFloorY = 50;   // as written: the game adds 30
constexpr int kRecords = levellimits::kMaxRecords - 2; // the floor and the end flag besides

std::string asset(const char* kind, std::initializer_list<std::pair<const char*, double>> values, int type = 0) {
    std::string out = std::string("  <Asset AssetType=\"") + kind + "\"";
    if (type) out += " Type=\"" + std::to_string(type) + "\"";
    char buf[64];
    for (const auto& [name, v] : values) {
        std::snprintf(buf, sizeof buf, " %s=\"%.4f\"", name, v);
        out += buf;
    }
    return out + "/>\n";
}

// A level 20,000 units long on one ground line, with `load` added.
void writeLevel(const test::TempDir& dir, const std::function<std::string()>& load) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level>\n";
    body += asset("Line", {{"PosX1", -100}, {"PosY1", kFloorY}, {"PosX2", 20000}, {"PosY2", kFloorY}});
    body += asset("Obstacle", {{"PosX1", 19000}, {"PosY1", kFloorY + 17.5}}, 13);
    body += load();
    body += "</Level>\n";
    dir.write("LevelData2.xml", body);
}

// A platform high over his head carrying the load, from kLoadX - 200 to kLoadX + 200.
std::string shelf() {
    const double x0 = kLoadX - 200, x1 = kLoadX + 200, bottom = 170, top = 200;
    return asset("Rectangle", {{"PosX1", x0}, {"PosY1", bottom}, {"PosX2", x1}, {"PosY2", bottom},
                               {"PosX3", x1}, {"PosY3", top}, {"PosX4", x0}, {"PosY4", top}});
}

// `count` obstacles of `type` at (nearly) one spot: each a hundredth of a unit further on,
// since exact repeats are left out by the reader.
std::string pile(int type, int count, float y) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += asset("Obstacle", {{"PosX1", kLoadX + 0.01 * i}, {"PosY1", y}}, type);
    return out;
}

std::string ropes(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += asset("RopePillar", {{"PosX1", kLoadX - 400}, {"PosY1", 230 + 0.01 * i},
                                    {"PosX2", kLoadX + 400}, {"PosY2", 230}});
    return out;
}

std::string widePlatforms(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const double x0 = -100 + 0.5 * i, x1 = x0 + 65'536, bottom = -200 - i, top = bottom + 50;
        out += asset("Rectangle", {{"PosX1", x0}, {"PosY1", bottom}, {"PosX2", x1}, {"PosY2", bottom},
                                   {"PosX3", x1}, {"PosY3", top}, {"PosX4", x0}, {"PosY4", top}});
    }
    return out;
}

size_t countNodes(const eng::Node& node) {
    size_t n = 1;
    for (const auto& child : node.getChildren()) n += countNodes(*child);
    return n;
}

double residentMb() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void report(benchmark::State& state, GameLayer* layer, Clock::duration total, Clock::duration slowest, int frames,
            int over, int mostBodies) {
    state.counters["frame_us"] = std::chrono::duration<double, std::micro>(total).count() / std::max(frames, 1);
    state.counters["max_us"] = std::chrono::duration<double, std::micro>(slowest).count();
    state.counters["over_budget"] = over;
    state.counters["timed_frames"] = frames;
    state.counters["bodies"] = mostBodies;
    (void)layer;
    state.counters["rss_mb"] = residentMb();
}

// Plays up to `from` (runner x, grid units), then times frames until he is past `to`.
void BM_LoadAtOneSpot(benchmark::State& state, std::function<std::string()> load, float from, float to) {
    for (auto _ : state) {
        test::TempDir dir;
        writeLevel(dir, load);
        bench::SessionConfig config;
        config.resources = dir.path();
        config.cityLevel = 2;
        bench::GameSession session(config);
        if (!session.error().empty()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        GameLayer* layer = nullptr;
        for (int i = 0; i < 2000; ++i) {
            session.update();
            layer = session.gameLayer();
            if (layer && layer->getPlayerPos().x >= from) break;
        }
        if (!layer || layer->getPlayerPos().x < from) {
            state.SkipWithError("the runner never reached the load");
            return;
        }
        Clock::duration total{}, slowest{};
        int frames = 0, over = 0, mostBodies = 0;
        size_t mostNodes = 0;
        while (layer->getPlayerPos().x < to && frames < 2000 && !layer->getIsPaused()) {
            const auto t0 = Clock::now();
            session.update();
            const auto dt = Clock::now() - t0;
            total += dt;
            slowest = std::max(slowest, dt);
            ++frames;
            if (std::chrono::duration<double, std::micro>(dt).count() > kFrameBudgetUs) ++over;
            mostBodies = std::max(mostBodies, layer->getWorld()->GetBodyCount());
            mostNodes = std::max(mostNodes, countNodes(*eng::Director::getInstance()->getRunningScene()));
        }
        state.counters["nodes"] = double(mostNodes);
        if (layer->getIsPaused() || layer->getPlayerPos().x < to) {
            state.SkipWithError("the runner stopped under the load");
            return;
        }
        report(state, layer, total, slowest, frames, over, mostBodies);
    }
}

void BM_WidePlatforms(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir dir;
        writeLevel(dir, [] { return widePlatforms(kRecords); });
        bench::SessionConfig config;
        config.resources = dir.path();
        config.cityLevel = 2;
        const auto opening = Clock::now();
        bench::GameSession session(config);
        if (!session.error().empty()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        session.update(); // builds the level
        state.counters["open_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - opening).count();
        Clock::duration total{}, slowest{};
        int over = 0;
        constexpr int kFrames = 600;
        state.counters["nodes"] = double(countNodes(*eng::Director::getInstance()->getRunningScene()));
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = Clock::now();
            session.update();
            const auto dt = Clock::now() - t0;
            total += dt;
            slowest = std::max(slowest, dt);
            if (std::chrono::duration<double, std::micro>(dt).count() > kFrameBudgetUs) ++over;
        }
        GameLayer* layer = session.gameLayer();
        report(state, layer, total, slowest, kFrames, over, layer ? layer->getWorld()->GetBodyCount() : 0);
    }
}

// The load comes alive ahead of him and is gone 100 units behind him.
constexpr float kFrom = kLoadX - 700, kTo = kLoadX + 300;

BENCHMARK_CAPTURE(BM_LoadAtOneSpot, ropes100, [] { return ropes(100); }, kFrom, kTo)
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadAtOneSpot, ropesAtTheRecordLimit, [] { return ropes(kRecords); }, kFrom, kTo)
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadAtOneSpot, crates500, [] { return shelf() + pile(48, 500, 230); }, kFrom, kTo)
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadAtOneSpot, cratesAtTheRecordLimit, [] { return shelf() + pile(48, kRecords - 1, 230); },
                  kFrom, kTo)
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadAtOneSpot, rollersAtTheRecordLimit, [] { return shelf() + pile(1, kRecords - 1, 225); },
                  kFrom, kTo)
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WidePlatforms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
