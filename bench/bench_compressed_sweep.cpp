// What storing the tables compressed costs a sweep: the same sweep played with its four tables
// plain, as zstd and as gzip, side by side in each iteration, the text going through the ordered
// output into files as kristall-run writes them. Reported: the processor time of the whole
// process (every thread's) of each sweep against the plain one, and how much smaller each table
// is (plain bytes / stored bytes).

#include "compression/compression.h"
#include "output/checked_file.h"
#include "output/temporary_folder.h"
#include "study/sweep_player.h"
#include "tables/table_row.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {

using namespace kristall;
using namespace kristall::study;
using compression::Compression;

// 40 fields of the default settings on two threads: long enough that starting the threads and
// the last field played alone weigh little.
constexpr std::int64_t FIELDS = 40;
constexpr int JOBS = 2;
constexpr std::array<Compression, 3> FORMS{Compression::None, Compression::Zstd, Compression::Gzip};

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Played {
    double seconds = 0;
    std::array<double, tables::TABLE_KIND_COUNT> bytes{};
};

Played playSweepStoredAs(Compression compression, const std::string& folder) {
    StudyPlan plan;
    plan.sweep.seed = {0, FIELDS - 1};
    plan.sweep.namesFields = true;
    plan.jobs = JOBS;
    std::array<output::OutputFile, tables::TABLE_KIND_COUNT> files;
    Channels channels;
    for (const tables::TableDeclaration* table : tables::TABLES) {
        const std::size_t channel = channelOf(table->kind);
        const auto i = static_cast<std::size_t>(table->kind);
        if (!files[i].open(folder + "/" + std::string(table->name)).empty()) {
            std::exit(1);
        }
        channels[channel].outputs.push_back(&files[i]);
        channels[channel].compression = compression;
        channels[channel].header = tables::headerOf(*table, plan.tableForm) + '\n';
        plan.produces[channel] = true;
    }
    const double start = processSeconds();
    benchmark::DoNotOptimize(playSweep(plan, channels, {}));
    Played played;
    played.seconds = processSeconds() - start;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].commit().empty()) {
            std::exit(1);
        }
        struct stat status {};
        ::stat((folder + "/" + std::string(tables::TABLES[i]->name)).c_str(), &status);
        played.bytes[i] = static_cast<double>(status.st_size);
    }
    return played;
}

void BM_CompressedTablesAgainstPlain(benchmark::State& bench) {
    output::TemporaryFolder folder;
    if (const std::string error = folder.make("/tmp"); !error.empty()) {
        std::fprintf(stderr, "cannot make a folder in /tmp: %s\n", error.c_str());
        std::exit(1);
    }
    std::array<Played, FORMS.size()> total{};
    for (auto _ : bench) {
        for (std::size_t f = 0; f < FORMS.size(); ++f) {
            const Played played = playSweepStoredAs(FORMS[f], folder.path());
            total[f].seconds += played.seconds;
            total[f].bytes = played.bytes;
        }
        bench.SetIterationTime(total[0].seconds);
    }
    bench.counters["zstd/plain"] = total[1].seconds / total[0].seconds;
    bench.counters["gzip/plain"] = total[2].seconds / total[0].seconds;
    for (const tables::TableDeclaration* table : tables::TABLES) {
        const auto i = static_cast<std::size_t>(table->kind);
        const std::string name(table->name);
        bench.counters[name + "_zstd_x"] = total[0].bytes[i] / total[1].bytes[i];
        bench.counters[name + "_gzip_x"] = total[0].bytes[i] / total[2].bytes[i];
    }
}

} // namespace

BENCHMARK(BM_CompressedTablesAgainstPlain)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
