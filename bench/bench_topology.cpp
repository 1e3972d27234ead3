// What a run's topology costs: a default run played with and without measuring its topology at
// its end, side by side in each iteration; the topology and the crystals' extents measured in
// two passes against one; and, for information, the label PNG's encoding beside the run and
// beside the picture's PNG. All times are processor time of the measuring thread.

#include "media/label_png.h"
#include "media/png_encoder.h"
#include "simulation/play.h"
#include "study/run_statistics.h"
#include "study/topology.h"
#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace kristall;
using namespace kristall::study;
using kristall::bench::ThreadClock;

// The state, surroundings and measures of one player, held as kristall-run holds them.
struct Player {
    std::unique_ptr<SimulationState> state = std::make_unique<SimulationState>();
    std::unique_ptr<HeadlessSurroundings> surroundings = std::make_unique<HeadlessSurroundings>();
    std::unique_ptr<CrystalTopology> topology = std::make_unique<CrystalTopology>();
    CrystalExtents extents{};

    // Plays the default field's first run (the window's first run) and returns its seconds.
    double playDefaultRun(RunObserver* observer = nullptr) {
        state->random = Random(Random::DEFAULT_SEED);
        surroundings->settings = Settings{};
        const ThreadClock::time_point start = ThreadClock::now();
        playRun(*state, *surroundings, NO_STEP_LIMIT, observer);
        return secondsSince(start);
    }
};

// Measures the topology once each run has ended, as a player does.
class TopologyAtRunEnd : public RunObserver {
public:
    explicit TopologyAtRunEnd(CrystalTopology& topology)
        : topology_(topology) {}
    void runEnded(const SimulationState& state, const RunResult&) override {
        const ThreadClock::time_point start = ThreadClock::now();
        topology_.measure(state);
        seconds += secondsSince(start);
    }
    double seconds = 0;

private:
    CrystalTopology& topology_;
};

void BM_RunWithTopologyAgainstWithout(benchmark::State& bench) {
    Player plain;
    Player measured;
    TopologyAtRunEnd observer(*measured.topology);
    double plainSeconds = 0;
    double measuredSeconds = 0;
    for (auto _ : bench) {
        plainSeconds += plain.playDefaultRun();
        const double with = measured.playDefaultRun(&observer);
        measuredSeconds += with;
        bench.SetIterationTime(with);
    }
    benchmark::DoNotOptimize(measured.topology->contacts(1));
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["plain_ms"] = 1000 * plainSeconds / runs;
    bench.counters["with_ms"] = 1000 * measuredSeconds / runs;
    bench.counters["topology_ms"] = 1000 * observer.seconds / runs;
    bench.counters["with/plain"] = measuredSeconds / plainSeconds;
    bench.counters["topology/plain"] = observer.seconds / plainSeconds;
}

// The measures of a run's end that a crystals table with its topology needs, each way.
enum Measure : std::size_t { EXTENTS, TOPOLOGY, EXTENTS_AND_TOPOLOGY_IN_ONE_PASS, MEASURES };

void BM_ExtentsAndTopologyInOnePassAgainstTwo(benchmark::State& bench) {
    Player player;
    std::array<double, MEASURES> seconds{};
    double runSeconds = 0;
    std::size_t first = 0;
    for (auto _ : bench) {
        runSeconds += player.playDefaultRun();
        // Each measure in turn comes first, right after the run, so that none always finds the
        // field in the cache where another left it.
        for (std::size_t k = 0; k < MEASURES; ++k) {
            const std::size_t measure = (first + k) % MEASURES;
            const ThreadClock::time_point start = ThreadClock::now();
            switch (measure) {
            case EXTENTS:
                measureCrystals(*player.state, player.extents);
                break;
            case TOPOLOGY:
                player.topology->measure(*player.state);
                break;
            default:
                measureCrystals(*player.state, player.extents, *player.topology);
                break;
            }
            const double taken = secondsSince(start);
            seconds[measure] += taken;
            if (measure == EXTENTS_AND_TOPOLOGY_IN_ONE_PASS) {
                bench.SetIterationTime(taken);
            }
            benchmark::DoNotOptimize(player.extents);
        }
        first = (first + 1) % MEASURES;
    }
    const auto runs = static_cast<double>(bench.iterations());
    const auto ms = [runs](double total) { return 1000 * total / runs; };
    bench.counters["run_ms"] = ms(runSeconds);
    bench.counters["extents_ms"] = ms(seconds[EXTENTS]);
    bench.counters["topology_ms"] = ms(seconds[TOPOLOGY]);
    bench.counters["one_pass_ms"] = ms(seconds[EXTENTS_AND_TOPOLOGY_IN_ONE_PASS]);
    bench.counters["one_pass/two"] =
        seconds[EXTENTS_AND_TOPOLOGY_IN_ONE_PASS] / (seconds[EXTENTS] + seconds[TOPOLOGY]);
    bench.counters["one_pass/run"] = seconds[EXTENTS_AND_TOPOLOGY_IN_ONE_PASS] / runSeconds;
    bench.counters["two_passes/run"] = (seconds[EXTENTS] + seconds[TOPOLOGY]) / runSeconds;
    // What the topology adds to a crystals table, which measures the extents anyway.
    bench.counters["one_pass_over_extents/run"] =
        (seconds[EXTENTS_AND_TOPOLOGY_IN_ONE_PASS] - seconds[EXTENTS]) / runSeconds;
}

void BM_LabelPngBesideTheRun(benchmark::State& bench) {
    Player player;
    double runSeconds = 0;
    double labelSeconds = 0;
    double pictureSeconds = 0;
    std::size_t labelBytes = 0;
    std::size_t pictureBytes = 0;
    for (auto _ : bench) {
        runSeconds += player.playDefaultRun();
        ThreadClock::time_point start = ThreadClock::now();
        const std::vector<std::uint8_t> labels = media::encodeLabelPng(*player.state);
        const double label = secondsSince(start);
        start = ThreadClock::now();
        const std::vector<std::uint8_t> picture = media::encodePng(player.surroundings->picture());
        pictureSeconds += secondsSince(start);
        labelSeconds += label;
        labelBytes = labels.size();
        pictureBytes = picture.size();
        bench.SetIterationTime(label);
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["run_ms"] = 1000 * runSeconds / runs;
    bench.counters["label_png_ms"] = 1000 * labelSeconds / runs;
    bench.counters["picture_png_ms"] = 1000 * pictureSeconds / runs;
    bench.counters["label_png/run"] = labelSeconds / runSeconds;
    bench.counters["label_png/picture_png"] = labelSeconds / pictureSeconds;
    bench.counters["label_kB"] = static_cast<double>(labelBytes) / 1000;
    bench.counters["picture_kB"] = static_cast<double>(pictureBytes) / 1000;
}

} // namespace

BENCHMARK(BM_RunWithTopologyAgainstWithout)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK(BM_ExtentsAndTopologyInOnePassAgainstTwo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.05);
BENCHMARK(BM_LabelPngBesideTheRun)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

BENCHMARK_MAIN();
