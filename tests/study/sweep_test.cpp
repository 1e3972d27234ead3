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
#include <vector>

namespace kristall::study {
namespace {

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct SeriesCase {
    const char* name;
    std::vector<ValueRange> ranges;
    std::vector<std::int64_t> values;
};

class ValueSeriesTest : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(ValueSeriesTest, HoldsItsRangesValuesInOrder) {
    const SeriesCase& given = GetParam();
    const ValueSeries series(given.ranges);
    std::vector<std::int64_t> values;
    for (std::int64_t i = 0; i < series.size(); ++i) {
        values.push_back(series.at(i));
    }
    EXPECT_EQ(values, given.values);
}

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

// A sweep of fields cut after a few steps, its runs table kept in memory.
StudyPlan runsTablePlan(std::int64_t fields, int jobs) {
    StudyPlan plan;
    plan.sweep.seed = {0, fields - 1};
    plan.stopAfter = 3;
    plan.jobs = jobs;
    plan.produces[channelOf(tables::TableKind::Runs)] = true;
    return plan;
}

Channels runsTableInto(output::MemorySink& sink) {
    Channels channels;
    Channel& runs = channels[channelOf(tables::TableKind::Runs)];
    runs.outputs.push_back(&sink);
    runs.header = tables::headerOf(tables::RUNS_TABLE, {}) + '\n';
    return channels;
}

std::size_t linesOf(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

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

TEST(SweepStoppedFromOutside, AStopRequestedBeforehandPlaysNoRun) {
    std::stop_source source;
    source.request_stop();
    SweepHooks hooks;
    hooks.stop = source.get_token();
    output::MemorySink sink;
    std::atomic<std::int64_t> runs{0};
    hooks.onProgress = [&](std::int64_t, std::int64_t done) { runs = done; };

    const SweepOutcome outcome = playSweep(runsTablePlan(1000, 2), runsTableInto(sink), hooks);

    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.failure, SWEEP_STOPPED_ON_REQUEST);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(linesOf(sink.bytes()), 1U);
}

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
        runs = done;
        source.request_stop();
    };
    output::MemorySink sink;

    const SweepOutcome outcome = playSweep(runsTablePlan(FIELDS, JOBS), runsTableInto(sink), hooks);

    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.failure, SWEEP_STOPPED_ON_REQUEST);
    EXPECT_GE(runs.load(), 1);
    EXPECT_LE(runs.load(), JOBS);
}

} // namespace
} // namespace kristall::study
