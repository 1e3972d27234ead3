// What compressing the tables costs, to choose the efforts they are written with: fields played
// with all three tables, side by side in each iteration with compressing the text those fields
// make, one gzip member or zstd frame per stretch of a table (a field's text, or several
// fields'). The text is what the engine made for the same fields, taken once before measuring.
// Reported: the processor time of playing and compressing against playing alone, how much
// smaller each table is (plain bytes / compressed bytes), and a field's steps text.

#include "default_field.h"

#include "compression/compressor.h"
#include "output/byte_sink.h"
#include "study/field_player.h"
#include "study/ordered_output.h"
#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace kristall;
using namespace kristall::study;
using compression::Compression;
using compression::Compressor;
using kristall::bench::ThreadClock;

// Seeds 0 to FIELDS - 1 of one setting, one run each.
constexpr std::int64_t FIELDS = 16;
// The settings played: the default 10/100/1 (about 420 steps and 100 crystals a run), and the
// two extremes of text made per processor second, 1/1/1 (a run in 570 steps of 2.5 ms) and
// 20/1/1 (9 000 steps or more).
constexpr std::array<Settings, 3> SETTINGS{Settings{}, Settings{1, 1, 1}, Settings{20, 1, 1}};
constexpr std::array<std::size_t, 3> TABLES{channelOf(tables::TableKind::Runs),
                                            channelOf(tables::TableKind::Steps),
                                            channelOf(tables::TableKind::Crystals)};

StudyPlan tablesPlan() {
    StudyPlan plan;
    for (const std::size_t table : TABLES) {
        plan.produces[table] = true;
    }
    return plan;
}

Field fieldNumber(std::size_t setting, std::int64_t index) {
    study::Field field;
    field.settings = SETTINGS[setting];
    field.seed = static_cast<std::uint32_t>(index);
    return field;
}

// Each field's text of each table, as a FieldPlayer writes it.
using FieldTables = std::array<std::string, CHANNEL_COUNT>;

std::vector<FieldTables> playText(std::size_t setting) {
    FieldPlayer player(tablesPlan(), nullptr);
    std::vector<FieldTables> fields(FIELDS);
    for (std::int64_t index = 0; index < FIELDS; ++index) {
        std::array<output::MemorySink, CHANNEL_COUNT> sinks;
        Channels channels;
        for (const std::size_t table : TABLES) {
            channels[table].outputs.push_back(&sinks[table]);
        }
        OrderedOutput ordered(channels, 1, {}, {});
        bench::playField(player, fieldNumber(setting, index), ordered);
        for (const std::size_t table : TABLES) {
            fields[static_cast<std::size_t>(index)][table] = std::move(sinks[table].bytes());
        }
    }
    return fields;
}

const std::vector<FieldTables>& playedText(std::size_t setting) {
    static const std::array<std::vector<FieldTables>, SETTINGS.size()> text{
        playText(0), playText(1), playText(2)};
    return text[setting];
}

double playFields(std::size_t setting) {
    static FieldPlayer player(tablesPlan(), nullptr);
    const ThreadClock::time_point start = ThreadClock::now();
    for (std::int64_t index = 0; index < FIELDS; ++index) {
        OrderedOutput discarded({}, 1, {}, {});
        bench::playField(player, fieldNumber(setting, index), discarded);
    }
    return secondsSince(start);
}

// Compresses every stretch of fieldsPerStretch fields' text of each table into sizes[table];
// returns the processor seconds it took.
double compressFields(Compressor& compressor, std::size_t setting, std::int64_t fieldsPerStretch,
                      std::array<std::size_t, CHANNEL_COUNT>& sizes) {
    const std::vector<FieldTables>& fields = playedText(setting);
    std::string stretch;
    std::string out;
    sizes = {};
    const ThreadClock::time_point start = ThreadClock::now();
    for (const std::size_t table : TABLES) {
        for (std::int64_t first = 0; first < FIELDS; first += fieldsPerStretch) {
            stretch.clear();
            for (std::int64_t index = first; index < first + fieldsPerStretch; ++index) {
                stretch += fields[static_cast<std::size_t>(index)][table];
            }
            out.clear();
            compressor.append(out, stretch);
            sizes[table] += out.size();
        }
    }
    return secondsSince(start);
}

void BM_PlayingWithCompressedTables(benchmark::State& bench) {
    const auto compression = static_cast<Compression>(bench.range(0));
    const compression::CompressionEffort effort{static_cast<int>(bench.range(1)),
                                                static_cast<int>(bench.range(2))};
    const auto setting = static_cast<std::size_t>(bench.range(3));
    const std::int64_t fieldsPerStretch = bench.range(4);
    Compressor compressor(compression, effort);
    std::array<std::size_t, CHANNEL_COUNT> sizes{};
    double playSeconds = 0;
    double compressSeconds = 0;
    for (auto _ : bench) {
        const double play = playFields(setting);
        const double compress = compressFields(compressor, setting, fieldsPerStretch, sizes);
        playSeconds += play;
        compressSeconds += compress;
        bench.SetIterationTime(play + compress);
    }
    std::array<std::size_t, CHANNEL_COUNT> plain{};
    for (const FieldTables& field : playedText(setting)) {
        for (const std::size_t table : TABLES) {
            plain[table] += field[table].size();
        }
    }
    const auto ratio = [&](std::size_t table) {
        return static_cast<double>(plain[table]) / static_cast<double>(sizes[table]);
    };
    bench.counters["steps_kB"] =
        static_cast<double>(plain[channelOf(tables::TableKind::Steps)]) / 1000 / FIELDS;
    bench.counters["steps_x"] = ratio(channelOf(tables::TableKind::Steps));
    bench.counters["crystals_x"] = ratio(channelOf(tables::TableKind::Crystals));
    bench.counters["runs_x"] = ratio(channelOf(tables::TableKind::Runs));
    bench.counters["compress_us"] = 1e6 * compressSeconds / static_cast<double>(bench.iterations());
    bench.counters["(play+compress)/play"] = (playSeconds + compressSeconds) / playSeconds;
}

constexpr auto GZIP = static_cast<std::int64_t>(Compression::Gzip);
constexpr auto ZSTD = static_cast<std::int64_t>(Compression::Zstd);

void efforts(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"gzip1_zstd2", "level", "shortest_match", "setting", "fields_per_stretch"});
    for (const std::int64_t setting : {0, 1, 2}) {
        for (const auto& [level, shortestMatch] :
             std::initializer_list<std::array<int, 2>>{{1, 0}, {4, 6}, {6, 6}, {6, 0}, {9, 6}}) {
            bench->Args({GZIP, level, shortestMatch, setting, 1});
        }
        for (const auto& [level, shortestMatch] : std::initializer_list<std::array<int, 2>>{
                 {1, 0}, {1, 7}, {3, 0}, {6, 6}, {9, 0}, {12, 6}}) {
            bench->Args({ZSTD, level, shortestMatch, setting, 1});
        }
    }
    // The tables' efforts with stretches of 16 fields: what units of more rows save.
    bench->Args({GZIP, compression::GZIP_TABLE_EFFORT.level,
                 compression::GZIP_TABLE_EFFORT.shortestMatch, 0, FIELDS});
    bench->Args({ZSTD, compression::ZSTD_TABLE_EFFORT.level,
                 compression::ZSTD_TABLE_EFFORT.shortestMatch, 0, FIELDS});
}

} // namespace

BENCHMARK(BM_PlayingWithCompressedTables)
    ->Apply(efforts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_MAIN();
