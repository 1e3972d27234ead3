// A sweep of 40 default fields on one thread and on two, side by side in each iteration, inside
// one process: the rate of playing fields, without the program's start-up.

#include "study/sweep_player.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace kristall::study;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t FIELDS = 40;

double playSweepOn(int jobs) {
    StudyPlan plan;
    plan.sweep.seed = {0, FIELDS - 1};
    plan.sweep.namesFields = true;
    plan.jobs = jobs;
    // The run lines are made and ordered, and go nowhere.
    plan.produces[RUN_LINES] = true;
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(playSweep(plan, {}, {}));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SweepOnTwoThreadsAgainstOne(benchmark::State& bench) {
    double oneThread = 0;
    double twoThreads = 0;
    for (auto _ : bench) {
        const double one = playSweepOn(1);
        const double two = playSweepOn(2);
        oneThread += one;
        twoThreads += two;
        bench.SetIterationTime(two);
    }
    const auto sweeps = static_cast<double>(bench.iterations());
    bench.counters["jobs1_ms"] = 1000 * oneThread / sweeps;
    bench.counters["jobs2_ms"] = 1000 * twoThreads / sweeps;
    bench.counters["jobs1/jobs2"] = oneThread / twoThreads;
}

} // namespace

BENCHMARK(BM_SweepOnTwoThreadsAgainstOne)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
