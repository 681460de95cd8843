// One frame of the action manager and the scheduler with 1,000 nodes, each running
// RepeatForever(Sequence(MoveBy, RotateBy, CallFunc)) and a scheduled update.
//
//   actions_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <vector>

#include "actions/Action.h"
#include "director/Director.h"
#include "scene/Layer.h"
#include "scene/Node.h"

namespace {

class Runner : public eng::Node {
public:
    void update(float dt) override { m_travelled += dt; }
    float m_travelled = 0;
};

void BM_ActionsAndSchedulerFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    auto* director = eng::Director::getInstance();
    auto scene = eng::Scene::create();
    director->runWithScene(scene.get());
    long callbacks = 0;
    for (int i = 0; i < count; ++i) {
        auto n = eng::makeRef<Runner>();
        scene->addChild(n.get());
        // Staggered durations so sequences change step in different frames.
        const float d = 0.2f + 0.01f * float(i % 17);
        n->runAction(eng::RepeatForever::create(
                         eng::Sequence::create(eng::MoveBy::create(d, eng::Vec2(5, 0)),
                                               eng::RotateBy::create(d, 15),
                                               eng::CallFunc::create([&callbacks] { ++callbacks; }))
                             .get())
                         .get());
        n->scheduleUpdate();
    }
    director->mainLoop(1.0f / 60); // enter the scene
    for (auto _ : state) {
        director->mainLoop(1.0f / 60);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(callbacks);
    state.counters["nodes"] = double(count);
    state.SetItemsProcessed(state.iterations() * count);
    scene.reset();
    eng::Director::purge();
}

BENCHMARK(BM_ActionsAndSchedulerFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
