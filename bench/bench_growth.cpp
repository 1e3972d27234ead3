// Speed of whole runs: the engine side by side with the literal reference it is checked against.

#include "reference_model.h"
#include "simulation/play.h"
#include "simulation/simulation.h"

#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace kristall;
using Clock = kristall::bench::ThreadClock;

// Arguments: speed, crystals, pause.
Settings settingsOf(const benchmark::State& bench) {
    return {static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)),
            static_cast<int>(bench.range(2))};
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration plays the first run of the window's random sequence twice, once with the engine
// and once with the reference, so both play the very same run. The iteration time is the
// engine's; the counters give both times per run and their ratio, measured side by side.
void BM_EngineAgainstReference(benchmark::State& bench) {
    const Settings settings = settingsOf(bench);
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(settings);
    reference::ReferenceModel model(*state, *surroundings);
    double engineSeconds = 0;
    double referenceSeconds = 0;
    std::int64_t steps = 0;
    for (auto _ : bench) {
        state->random = Random();
        const Clock::time_point engineStart = Clock::now();
        steps += playRun(*state, *surroundings).steps;
        const double engine = secondsSince(engineStart);

        state->random = Random();
        const Clock::time_point referenceStart = Clock::now();
        model.WachsenButtonClick();
        while (surroundings->timerEnabled) {
            model.KristallTimerTimer();
        }
        referenceSeconds += secondsSince(referenceStart);
        engineSeconds += engine;
        bench.SetIterationTime(engine);
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["steps/run"] = static_cast<double>(steps) / runs;
    bench.counters["engine_ms"] = 1000 * engineSeconds / runs;
    bench.counters["reference_ms"] = 1000 * referenceSeconds / runs;
    bench.counters["reference/engine"] = referenceSeconds / engineSeconds;
}

// Each iteration plays the first run of the window's random sequence twice with the engine, once
// as the window and the tables do and once with the picture noting its painted pixels, as for a
// movie. The iteration time is the plain run's; the counters give both times per run and their
// ratio, measured side by side.
void BM_EngineNotingPaintedPixels(benchmark::State& bench) {
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(settingsOf(bench));
    Picture& picture = surroundings->picture();
    double plainSeconds = 0;
    double notingSeconds = 0;
    for (auto _ : bench) {
        picture.notePaintedPixels(false);
        state->random = Random();
        const Clock::time_point plainStart = Clock::now();
        playRun(*state, *surroundings);
        const double plain = secondsSince(plainStart);

        picture.notePaintedPixels(true);
        state->random = Random();
        const Clock::time_point notingStart = Clock::now();
        playRun(*state, *surroundings);
        notingSeconds += secondsSince(notingStart);
        plainSeconds += plain;
        bench.SetIterationTime(plain);
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["plain_ms"] = 1000 * plainSeconds / runs;
    bench.counters["noting_ms"] = 1000 * notingSeconds / runs;
    bench.counters["noting/plain"] = notingSeconds / plainSeconds;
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
    bench.counters["steps/run"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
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
    benchmark->Args({20, 200, 20}); // slow crystals, many seeds
    benchmark->Args({1, 1, 1});     // one crystal, every delay 0
    benchmark->Args({20, 1, 1});    // one slow crystal: the longest runs
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EngineAgainstReference)->Apply(settingsTable)->UseManualTime();
BENCHMARK(BM_EngineNotingPaintedPixels)->Apply(settingsTable)->UseManualTime();
BENCHMARK(BM_EngineRun)->Apply(settingsTable);
BENCHMARK(BM_RunStart)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
