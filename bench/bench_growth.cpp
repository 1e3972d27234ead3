// Speed of whole runs: the engine, and the literal reference it is checked against.

#include "reference_model.h"
#include "simulation/play.h"
#include "simulation/simulation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kristall;

// Arguments: speed, crystals, pause.
Settings settingsOf(const benchmark::State& bench) {
    return {static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)),
            static_cast<int>(bench.range(2))};
}

void reportSteps(benchmark::State& bench, std::int64_t steps) {
    bench.counters["steps/run"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    bench.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

// One whole run per iteration, on one continuing random sequence, as runs follow each other in
// the window.
void BM_EngineRun(benchmark::State& bench) {
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(settingsOf(bench));
    std::int64_t steps = 0;
    for (auto _ : bench) {
        steps += playRun(*state, *surroundings).steps;
    }
    reportSteps(bench, steps);
}

void BM_ReferenceRun(benchmark::State& bench) {
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(settingsOf(bench));
    reference::ReferenceModel model(*state, *surroundings);
    std::int64_t steps = 0;
    for (auto _ : bench) {
        model.WachsenButtonClick();
        while (surroundings->timerEnabled) {
            model.KristallTimerTimer();
        }
        steps += state->SCHRITT;
    }
    reportSteps(bench, steps);
}

void BM_RunStart(benchmark::State& bench) {
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(Settings{});
    for (auto _ : bench) {
        startRun(*state, *surroundings);
        benchmark::DoNotOptimize(state->ANZAHL);
    }
}

void settingsTable(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"speed", "crystals", "pause"});
    benchmark->Args({10, 100, 1});  // the window's initial settings
    benchmark->Args({1, 1, 1});     // one crystal, every delay 0
    benchmark->Args({20, 200, 20}); // slow crystals, many seeds
    benchmark->Args({20, 1, 1});    // one slow crystal: the longest runs
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EngineRun)->Apply(settingsTable);
BENCHMARK(BM_ReferenceRun)->Apply(settingsTable);
BENCHMARK(BM_RunStart)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
