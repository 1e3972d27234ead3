// Speed of whole runs: the engine side by side with the literal reference it is checked against,
// and the engine's two update rules side by side.

#include "reference_model.h"
#include "simulation/play.h"
#include "simulation/simulation.h"

#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace kristall;
using Clock = kristall::bench::ThreadClock;

// Arguments: speed, crystals, pause.
Settings settingsOf(const benchmark::State& bench) {
    return {static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)),
            static_cast<int>(bench.range(2))};
}

// Each iteration plays the first run of the window's random sequence twice, once with the engine
// and once with the reference, so both play the very same run. The iteration time is the
// engine's; the counters give both times per run and their ratio, measured side by side.
void BM_EngineAgainstReference(benchmark::State& bench) {
    const Settings settings = settingsOf(bench);
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(settings);
    reference::ReferenceModel model(*surroundings);
    double engineSeconds = 0;
    double referenceSeconds = 0;
    std::int64_t steps = 0;
    for (auto _ : bench) {
        state->random = Random();
        const Clock::time_point engineStart = Clock::now();
        steps += playRun(*state, *surroundings).steps;
        const double engine = secondsSince(engineStart);

        model.s.random = Random();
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

// Processings of front cells in the run that has just been played. A processing lowers all four
// countdowns of its cell by 1 and nothing else changes them after the cell was seeded or claimed
// at its crystal's speeds, so a crystallised cell of crystal n has been processed VK[n][0] - V1
// times, whichever rule played the run and whether or not the cell is still on the front. The
// sum over the field is therefore exact under either rule, in-place cells processed in the very
// step that claimed them included, and it is taken after the run: the engine counts nothing.
std::int64_t processedFrontCells(const SimulationState& state) {
    std::int64_t processed = 0;
    for (const TFELD& cell : state.KFELD) {
        if (isCrystallised(cell)) {
            processed += state.VK[cell.NR][0] - cell.V1;
        }
    }
    return processed;
}

// Under next-step a step processes exactly the cells on the front once its seed is placed: the
// front before the step and the seed, if one is placed. Counting so, step by step, must give what
// processedFrontCells reads off the field; a benchmark whose count is wrong says so and stops.
bool processedCountsAgree(const Settings& settings) {
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(settings);
    state->update = UpdateRule::NextStep;
    startRun(*state, *surroundings);
    std::int64_t processed = 0;
    while (surroundings->timerEnabled) {
        const std::int32_t front = state->front.count();
        const std::uint32_t seeded = state->KNR;
        growthStep(*state, *surroundings);
        processed += front + static_cast<std::int64_t>(state->KNR - seeded);
    }
    return processed == processedFrontCells(*state);
}

// Each iteration plays the first run of the window's random sequence once under each update
// rule, timing only the steps (the run start is the same under both). The two rules grow
// different runs, so they are compared by processing time per processed front cell
// (processedFrontCells); the counters give it for each rule, the cells processed per run, and
// the ratio of each rule's cost per cell to in-place's, measured side by side. The iteration time
// is the in-place run's.
void BM_UpdateRulesPerProcessedCell(benchmark::State& bench) {
    const Settings settings = settingsOf(bench);
    if (!processedCountsAgree(settings)) {
        bench.SkipWithError("the processed front cells are miscounted");
        return;
    }
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(settings);
    struct Tally {
        double seconds = 0;
        std::int64_t processed = 0;
    };
    std::array<Tally, UPDATE_RULE_COUNT> tallies{};
    for (auto _ : bench) {
        for (const NamedUpdateRule& named : UPDATE_RULES) {
            state->update = named.rule;
            state->random = Random();
            startRun(*state, *surroundings);
            const Clock::time_point start = Clock::now();
            while (surroundings->timerEnabled) {
                growthStep(*state, *surroundings);
            }
            const double seconds = secondsSince(start);
            Tally& tally = tallies[static_cast<std::size_t>(named.rule)];
            tally.seconds += seconds;
            tally.processed += processedFrontCells(*state);
            if (named.rule == UpdateRule::InPlace) {
                bench.SetIterationTime(seconds);
            }
        }
    }
    const auto runs = static_cast<double>(bench.iterations());
    const auto nanosecondsPerCell = [](const Tally& tally) {
        return 1e9 * tally.seconds / static_cast<double>(tally.processed);
    };
    const double inPlace =
        nanosecondsPerCell(tallies[static_cast<std::size_t>(UpdateRule::InPlace)]);
    for (const NamedUpdateRule& named : UPDATE_RULES) {
        const Tally& tally = tallies[static_cast<std::size_t>(named.rule)];
        const std::string name(named.name);
        bench.counters[name + " ns/cell"] = nanosecondsPerCell(tally);
        bench.counters[name + " cells/run"] = static_cast<double>(tally.processed) / runs;
        if (named.rule != UpdateRule::InPlace) {
            bench.counters[name + "/in-place"] = nanosecondsPerCell(tally) / inPlace;
        }
    }
}

// A large periodic field against the default field, per processed front cell: the sweep's cost
// per cell must not grow much with the field, whose cells then no longer fit the caches. Both
// fields have the same crystals per cell (the window's initial 100 per 250,000 cells) and the
// window's other initial settings, under one update rule; each iteration plays one run of each,
// side by side, and the counters give the cost per processed cell of each, the crystals the
// large field's runs seed, and the large field's ratio to each of the default field's two edges.
// The iteration time is the large field's. (In place, a crystal with a delay of 0 down or right
// crosses the field in one step, so a large field fills long before its crystals are seeded;
// under next-step its runs seed them.)
void BM_LargePeriodicFieldPerProcessedCell(benchmark::State& bench) {
    const auto side = static_cast<std::int32_t>(bench.range(0));
    const auto rule = static_cast<UpdateRule>(bench.range(1));
    const FieldShape large{side, side, Edges::Periodic};
    constexpr std::int64_t CRYSTALS_PER_DEFAULT_FIELD = 100;
    const auto largeCrystals =
        static_cast<int>(CRYSTALS_PER_DEFAULT_FIELD * large.cells() / CELL_COUNT);
    struct Field {
        FieldShape shape;
        int crystals;
        double seconds = 0;
        std::int64_t processed = 0;
        std::int64_t seeded = 0;
    };
    std::array<Field, 3> fields{{{large, largeCrystals},
                                 {FieldShape{GROESSE, GROESSE, Edges::Periodic}, 100},
                                 {DEFAULT_SHAPE, 100}}};
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>();
    state->update = rule;
    for (auto _ : bench) {
        for (Field& field : fields) {
            state->shape = field.shape;
            state->random = Random();
            surroundings->settings = Settings{10, field.crystals, 1};
            startRun(*state, *surroundings);
            const Clock::time_point start = Clock::now();
            while (surroundings->timerEnabled) {
                growthStep(*state, *surroundings);
            }
            const double seconds = secondsSince(start);
            field.seconds += seconds;
            field.processed += processedFrontCells(*state);
            field.seeded += state->KNR;
            if (&field == &fields[0]) {
                bench.SetIterationTime(seconds);
            }
        }
    }
    const auto nanosecondsPerCell = [](const Field& field) {
        return 1e9 * field.seconds / static_cast<double>(field.processed);
    };
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["large ns/cell"] = nanosecondsPerCell(fields[0]);
    bench.counters["large crystals/run"] = static_cast<double>(fields[0].seeded) / runs;
    bench.counters["500 periodic ns/cell"] = nanosecondsPerCell(fields[1]);
    bench.counters["500 closed ns/cell"] = nanosecondsPerCell(fields[2]);
    bench.counters["large/500 periodic"] =
        nanosecondsPerCell(fields[0]) / nanosecondsPerCell(fields[1]);
    bench.counters["large/500 closed"] =
        nanosecondsPerCell(fields[0]) / nanosecondsPerCell(fields[2]);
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
BENCHMARK(BM_UpdateRulesPerProcessedCell)->Apply(settingsTable)->UseManualTime();
BENCHMARK(BM_EngineRun)->Apply(settingsTable);
BENCHMARK(BM_RunStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargePeriodicFieldPerProcessedCell)
    ->ArgNames({"side", "next_step"})
    ->Args({4096, static_cast<std::int64_t>(UpdateRule::InPlace)})
    ->Args({4096, static_cast<std::int64_t>(UpdateRule::NextStep)})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
