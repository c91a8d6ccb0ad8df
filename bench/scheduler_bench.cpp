// Cost of one scheduler tick when most timer targets are paused, as when a scene pushed under
// another keeps its nodes' timers: the tick must cost what the running timers cost, not more.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scheduler/Scheduler.h"

using namespace engine;

namespace {

void BM_TickWithMostTargetsPaused(benchmark::State& state) {
    Scheduler scheduler;
    const int paused = static_cast<int>(state.range(0));
    const int running = 20;
    std::vector<int> targets(static_cast<size_t>(paused + running));
    int calls = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        scheduler.schedule([&calls](float) { ++calls; }, &targets[i], 0.0f, false, "tick");
        if (i >= static_cast<size_t>(running)) scheduler.pauseTarget(&targets[i]);
    }
    for (auto _ : state) scheduler.update(1.0f / 60.0f);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickWithMostTargetsPaused)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
