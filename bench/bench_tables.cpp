// What the runner's tables cost: the same default field played with and without them, side by
// side in each iteration, so that the ratio is measured on one machine in one run.

#include "default_field.h"
#include "study/field_player.h"
#include "study/ordered_output.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace kristall;
using namespace kristall::study;

enum Tables : std::int64_t { RUNS_AND_CRYSTALS = 0, STEPS = 1 };

void BM_TablesAgainstNone(benchmark::State& bench) {
    StudyPlan plain;
    StudyPlan withTables;
    if (bench.range(0) == RUNS_AND_CRYSTALS) {
        withTables.produces[channelOf(tables::TableKind::Runs)] = true;
        withTables.produces[channelOf(tables::TableKind::Crystals)] = true;
    } else {
        withTables.produces[channelOf(tables::TableKind::Steps)] = true;
    }
    FieldPlayer plainPlayer(plain, nullptr);
    FieldPlayer tablePlayer(withTables, nullptr);
    double plainSeconds = 0;
    double tableSeconds = 0;
    for (auto _ : bench) {
        const double without = bench::playDefaultField(plainPlayer);
        const double with = bench::playDefaultField(tablePlayer);
        plainSeconds += without;
        tableSeconds += with;
        bench.SetIterationTime(with);
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["plain_ms"] = 1000 * plainSeconds / runs;
    bench.counters["tables_ms"] = 1000 * tableSeconds / runs;
    bench.counters["tables/plain"] = tableSeconds / plainSeconds;
}

} // namespace

BENCHMARK(BM_TablesAgainstNone)
    ->ArgName("steps_table")
    ->Arg(RUNS_AND_CRYSTALS)
    ->Arg(STEPS)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
