// Settings writes as the game makes them (a star picked up writes the wallet and the
// level's stars), into a store on disk: 5,000 writes, each timed alone. A write is
// committed when it returns, so it survives the process being killed right after.
// BM_SettingsWrites/flood makes them back to back; /paced two at a time with 8 ms between,
// still four times the pace of stars picked up one after another every frame.
//
//   settings_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Counters: p50_us, p99_us, p999_us and max_us of the 5,000 writes; wal_kb, the write-ahead log's
// size after them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "base/Log.h"
#include "storage/SettingsStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWrites = 5000;

void BM_SettingsWrites(benchmark::State& state, bool paced) {
    eng::Log::setEcho(false);
    std::vector<double> us;
    double walKb = 0;
    for (auto _ : state) {
        test::TempDir dir;
        auto store = eng::SettingsStore::open(dir.path());
        if (!store->isPersistent()) {
            state.SkipWithError("the store could not be kept on disk");
            return;
        }
        us.clear();
        us.reserve(kWrites);
        for (int i = 0; i < kWrites; ++i) {
            const auto t0 = Clock::now();
            const bool saved = store->setIntegerForKey(i % 2 ? "NewStarCount" : "Star", i);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            if (!saved) {
                state.SkipWithError("a write was not saved");
                return;
            }
            if (paced && i % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        std::error_code ec;
        const auto wal = std::filesystem::file_size(store->path() + "-wal", ec);
        walKb = ec ? 0 : double(wal) / 1024.0;
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["p999_us"] = us[us.size() * 999 / 1000];
    state.counters["max_us"] = us.back();
    state.counters["wal_kb"] = walKb;
}

BENCHMARK_CAPTURE(BM_SettingsWrites, flood, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SettingsWrites, paced, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
