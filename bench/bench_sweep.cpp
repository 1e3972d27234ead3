// A sweep of 40 default fields on one thread and on two, side by side in each iteration, inside
// one process: the rate of playing fields, without the program's start-up.

#include "options.h"
#include "sweep_runner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace kristall::runner;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t FIELDS = 40;
constexpr int STANDARD_OUTPUT = 1;

// The run lines go to an anonymous file in memory while a sweep plays.
class RunLinesAside {
public:
    RunLinesAside()
        : saved_(::dup(STANDARD_OUTPUT))
        , aside_(::memfd_create("run-lines", 0)) {
        ::dup2(aside_, STANDARD_OUTPUT);
    }
    ~RunLinesAside() {
        ::dup2(saved_, STANDARD_OUTPUT);
        ::close(saved_);
        ::close(aside_);
    }
    RunLinesAside(const RunLinesAside&) = delete;
    RunLinesAside& operator=(const RunLinesAside&) = delete;

private:
    int saved_;
    int aside_;
};

double playSweepOn(int jobs) {
    RunnerOptions options;
    options.seed = {0, FIELDS - 1};
    options.sweep = true;
    options.jobs = jobs;
    const RunLinesAside aside;
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(playSweep(options));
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
