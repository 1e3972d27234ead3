// The fields of a sweep whose settings are series of values, and a sweep played into memory and
// asked to stop from outside.

#include "output/byte_sink.h"
#include "study/sweep.h"
#include "study/sweep_player.h"
#include "tables/table_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

namespace kristall::study {
namespace {

// The case's name becomes part of the test's name, so it must be unique in its suite and free of
// spaces and punctuation other than underscores.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct SeriesCase {
    const char* name;
    std::vector<ValueRange> ranges;
    std::vector<std::int64_t> values;
};

class ValueSeriesTest : public ::testing::TestWithParam<SeriesCase> {};

// Reads each index below size() once, so a wrong size fails the comparison just as a wrong value
// does.
TEST_P(ValueSeriesTest, HoldsItsRangesValuesInOrder) {
    const SeriesCase& given = GetParam();
    const ValueSeries series(given.ranges);
    std::vector<std::int64_t> values;
    for (std::int64_t i = 0; i < series.size(); ++i) {
        values.push_back(series.at(i));
    }
    EXPECT_EQ(values, given.values);
}

// A range written with two numbers steps by 1, so 3 to 6 gives four values. With a step the second
// number is the last value itself: 1 to 10 by 3 ends on 10, and 5 to 1 by -2 ends on 1. Ranges are
// joined as written, neither sorted nor merged.
INSTANTIATE_TEST_SUITE_P(
    Series, ValueSeriesTest,
    ::testing::Values(
        SeriesCase{"a_single_number", {{7, 7}}, {7}},
        SeriesCase{"a_range_as_a_command_line_gives_it", {{3, 6}}, {3, 4, 5, 6}},
        SeriesCase{"every_third_value_up_to_its_last", {{1, 10, 3}}, {1, 4, 7, 10}},
        SeriesCase{"a_negative_step_counts_down", {{5, 1, -2}}, {5, 3, 1}},
        SeriesCase{"a_list_is_a_range_of_one_each", {{20, 20}, {1, 1}, {9, 9}}, {20, 1, 9}},
        SeriesCase{
            "ranges_follow_one_another", {{1, 2}, {10, 30, 10}, {4, 4}}, {1, 2, 10, 20, 30, 4}}),
    caseName<SeriesCase>);

// Two speeds, two pauses and three seeds make 12 fields, with the crystals left at their default
// of 100. The index splits like a number with mixed digits: field 7 is 1 * 6 + 0 * 3 + 1, the
// second speed, first pause and second seed, which is 3/100/1 seed 0.
TEST(SweepOfSeries, PlaysEveryCombinationInTheSeriesOrderSpeedSlowestSeedFastest) {
    SweepPlan plan;
    plan.speed = ValueSeries(std::vector<ValueRange>{{20, 20}, {3, 3}});
    plan.pause = ValueSeries(std::vector<ValueRange>{{1, 5, 4}});
    plan.seed = ValueSeries(std::vector<ValueRange>{{9, 9}, {0, 1}});
    const Sweep sweep(plan);
    std::vector<std::string> labels;
    for (std::int64_t i = 0; i < sweep.fieldCount(); ++i) {
        labels.push_back(sweep.fieldAt(i).label());
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"20/100/1 seed 9", "20/100/1 seed 0", "20/100/1 seed 1",
                                        "20/100/5 seed 9", "20/100/5 seed 0", "20/100/5 seed 1",
                                        "3/100/1 seed 9", "3/100/1 seed 0", "3/100/1 seed 1",
                                        "3/100/5 seed 9", "3/100/5 seed 0", "3/100/5 seed 1"}));
}

// Every setting of a field as one comparable value.
using FieldValues = std::tuple<int, int, int, UpdateRule, std::int32_t, std::int32_t, Edges,
                               NucleationLaw, std::int32_t, DelayLaw, std::uint32_t>;

// The members stand in nesting order, slowest first. A setting left out here would go unchecked in
// the comparison below.
FieldValues valuesOf(const Field& field) {
    return {field.settings.speed,
            field.settings.crystalCount,
            field.settings.pause,
            field.update,
            field.shape.width,
            field.shape.height,
            field.shape.edges,
            field.nucleation,
            field.attempts,
            field.delays,
            field.seed};
}

// All ten series of two values each, and parts of the sweep: the fields come in nested order,
// the speed slowest, then crystals, pause, rule, size, edges, nucleation, attempts, delays and the
// seed fastest; part K of N plays the whole sweep's fields K, K + N, K + 2N, ...
TEST(SweepOfSeries, NestsAllItsSeriesAndDealsTheFieldsToItsParts) {
    // Several series run downwards or unsorted, such as speeds 7, 2 and seeds 11, 0, so a sweep
    // that sorted its values would fail.
    SweepPlan plan;
    plan.speed = ValueSeries(std::vector<ValueRange>{{7, 7}, {2, 2}});
    plan.crystals = ValueSeries(std::vector<ValueRange>{{50, 60, 10}});
    plan.pause = ValueSeries(std::vector<ValueRange>{{3, 1, -2}});
    plan.updates = {UpdateRule::InPlace, UpdateRule::NextStep};
    plan.sizes = {FieldSize{40, 30}, FieldSize{8, 9}};
    plan.edges = {Edges::Closed, Edges::Periodic};
    plan.nucleations = {NucleationLaw::Continuous, NucleationLaw::Saturation};
    plan.attempts = ValueSeries(std::vector<ValueRange>{{4, 5}});
    plan.delays = {DelayLaw::PerDirection, DelayLaw::PerCrystal};
    plan.seed = ValueSeries(std::vector<ValueRange>{{11, 11}, {0, 0}});

    // The expected order comes from plain nested loops, independent of the index arithmetic under
    // test. The order of the loops is the rule being checked, so moving one changes what the test
    // demands.
    std::vector<FieldValues> nested;
    for (const int speed : {7, 2}) {
        for (const int crystals : {50, 60}) {
            for (const int pause : {3, 1}) {
                for (const UpdateRule update : plan.updates) {
                    for (const FieldSize& size : plan.sizes) {
                        for (const Edges edges : plan.edges) {
                            for (const NucleationLaw nucleation : plan.nucleations) {
                                for (const std::int32_t attempts : {4, 5}) {
                                    for (const DelayLaw delays : plan.delays) {
                                        for (const std::uint32_t seed : {11U, 0U}) {
                                            nested.emplace_back(speed, crystals, pause, update,
                                                                size.width, size.height, edges,
                                                                nucleation, attempts, delays, seed);
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // Ten series of two values give 2^10 fields; a smaller count would mean a loop is missing
    // above.
    ASSERT_EQ(nested.size(), std::size_t{1024});

    // The parts cover the whole sweep, two of three parts, a part of exactly one field, and more
    // parts than fields. Part 5 of 1030 starts at index 4, and its next index, 1034, is past the
    // end, so it holds one field.
    for (const Part part : {Part{1, 1}, Part{2, 3}, Part{3, 3}, Part{1, 1024}, Part{5, 1030}}) {
        plan.part = part;
        const Sweep sweep(plan);
        std::vector<FieldValues> played;
        for (std::int64_t i = 0; i < sweep.fieldCount(); ++i) {
            played.push_back(valuesOf(sweep.fieldAt(i)));
        }
        std::vector<FieldValues> dealt;
        // Part numbers start at 1 and indices at 0. Part 2 of 3 takes indices 1, 4, 7 and so on up
        // to 1021, which is 341 fields.
        for (auto whole = static_cast<std::size_t>(part.number - 1); whole < nested.size();
             whole += static_cast<std::size_t>(part.count)) {
            dealt.push_back(nested[whole]);
        }
        EXPECT_EQ(played, dealt) << "part " << part.number << "/" << part.count;
    }
}

// A sweep of fields cut after a few steps, its runs table kept in memory.
StudyPlan runsTablePlan(std::int64_t fields, int jobs) {
    // The seed is the one series set here, so the number of fields equals the number of seeds. It
    // must be at least 1, as the last seed is fields - 1. Stopping after three steps keeps each
    // run short enough for the sweeps of many fields.
    StudyPlan plan;
    plan.sweep.seed = {0, fields - 1};
    plan.stopAfter = 3;
    plan.jobs = jobs;
    plan.produces[channelOf(tables::TableKind::Runs)] = true;
    return plan;
}

// The channel keeps a pointer to the sink, so the sink must outlive the sweep that writes to it.
// The newline is added because headerOf returns the bare line.
Channels runsTableInto(output::MemorySink& sink) {
    Channels channels;
    Channel& runs = channels[channelOf(tables::TableKind::Runs)];
    runs.outputs.push_back(&sink);
    runs.header = tables::headerOf(tables::RUNS_TABLE, {}) + '\n';
    return channels;
}

// Counts line ends, so a last line without its newline is not counted.
std::size_t linesOf(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// With two threads runs may finish in another order than they started, yet the bytes must equal
// those of one thread. The 7 lines are the header and one row for each of the six seeds. The first
// row is compared only in its first 13 characters, the length of the expected text.
TEST(SweepIntoMemory, KeepsTheTableInFieldOrderTheSameOnOneThreadAndOnTwo) {
    output::MemorySink one;
    output::MemorySink two;
    const SweepOutcome first = playSweep(runsTablePlan(6, 1), runsTableInto(one), {});
    const SweepOutcome second = playSweep(runsTablePlan(6, 2), runsTableInto(two), {});

    EXPECT_FALSE(first.stopped);
    EXPECT_FALSE(second.stopped);
    EXPECT_EQ(one.bytes().substr(0, one.bytes().find('\n')),
              tables::headerOf(tables::RUNS_TABLE, {}));
    EXPECT_EQ(linesOf(one.bytes()), 7U);
    EXPECT_EQ(one.bytes().substr(one.bytes().find('\n') + 1, 13), "10,100,1,0,1,");
    EXPECT_EQ(one.bytes(), two.bytes());
}

// The stop is requested before playSweep is called, so the result doesn't depend on thread timing.
// The sink still receives the header, hence one line and no rows.
TEST(SweepStoppedFromOutside, AStopRequestedBeforehandPlaysNoRun) {
    std::stop_source source;
    source.request_stop();
    SweepHooks hooks;
    hooks.stop = source.get_token();
    output::MemorySink sink;
    // Atomic because the progress hook may be called from a thread of the player.
    std::atomic<std::int64_t> runs{0};
    hooks.onProgress = [&](std::int64_t, std::int64_t done) { runs = done; };

    const SweepOutcome outcome = playSweep(runsTablePlan(1000, 2), runsTableInto(sink), hooks);

    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.failure, SWEEP_STOPPED_ON_REQUEST);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(linesOf(sink.bytes()), 1U);
}

// The field count is far above what two threads play before they notice the request, so the sweep
// can't simply finish first and hide a stop that doesn't work.
TEST(SweepStoppedFromOutside, EveryThreadEndsAfterItsCurrentRun) {
    constexpr std::int64_t FIELDS = 100000;
    constexpr int JOBS = 2;
    std::stop_source source;
    SweepHooks hooks;
    hooks.stop = source.get_token();
    std::atomic<std::int64_t> runs{0};
    // Asked from the player's own thread once the first run is done: each thread may finish the
    // run it is playing, and none starts another.
    hooks.onProgress = [&](std::int64_t, std::int64_t done) {
        // The count is stored before the stop is requested. The hook may run again for the other
        // thread's last run; requesting a stop a second time has no effect.
        runs = done;
        source.request_stop();
    };
    output::MemorySink sink;

    const SweepOutcome outcome = playSweep(runsTablePlan(FIELDS, JOBS), runsTableInto(sink), hooks);

    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.failure, SWEEP_STOPPED_ON_REQUEST);
    // At least one run is certain because only the hook requests the stop. At most one run for
    // each thread may be counted: the thread that reported the first run starts no other, and the
    // second thread only finishes the one it has begun.
    EXPECT_GE(runs.load(), 1);
    EXPECT_LE(runs.load(), JOBS);
}

} // namespace
} // namespace kristall::study
