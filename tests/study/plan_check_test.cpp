// The one check of a study plan: what it accepts, what it refuses and why, and its search for a
// value given twice, compared with listing every value.

#include "study/plan_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kristall::study {
namespace {

// Test names built here have to be unique within a suite and hold only letters, digits and
// underscores, which is why the cases below spell their names with underscores.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Walks the series by index from 0 to size() - 1, so the result shows both the values and their
// order. The whole series is held in memory, which suits the short series of these tests.
std::vector<std::int64_t> valuesOf(const ValueSeries& series) {
    std::vector<std::int64_t> values;
    for (std::int64_t i = 0; i < series.size(); ++i) {
        values.push_back(series.at(i));
    }
    return values;
}

// Gives the seed and leaves the rest of the plan as default-constructed, so a refusal in the
// series tests can only stem from the seed's ranges. The setting's enum value is the index into
// the series.
GivenPlan seedsGiven(GivenSeries series) {
    GivenPlan given;
    given.series[static_cast<std::size_t>(Setting::Seed)] = std::move(series);
    return given;
}

// The seeds are the complete expected expansion, in order, not a sample of it.
struct AcceptedCase {
    const char* name;
    GivenSeries given;
    std::vector<std::int64_t> seeds;
};

class AcceptedSeries : public ::testing::TestWithParam<AcceptedCase> {};

// The second argument is the number of jobs used when the plan gives none. The assertion on the
// variant comes first because std::get on the other alternative would throw instead of reporting a
// failure.
TEST_P(AcceptedSeries, HoldsTheValuesInTheOrderWritten) {
    const CheckedPlan checked = checkPlan(seedsGiven(GetParam().given), 1);
    ASSERT_TRUE(std::holds_alternative<StudyPlan>(checked));
    EXPECT_EQ(valuesOf(std::get<StudyPlan>(checked).sweep.seed), GetParam().seeds);
}

// A bound is included when the steps hit it and otherwise ends the range early: 1 to 30 by 10
// gives 1, 11, 21, since 31 is past the bound, while 9 to 1 by -4 ends on 1 itself. The
// interleaved ranges overlap from 1 to 10 yet share no value, one being even and the other odd, so
// overlap alone must not count as a repeat. 4294967295 is the largest unsigned 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Plan, AcceptedSeries,
    ::testing::Values(
        AcceptedCase{"a_number", {GivenRange::single(7)}, {7}},
        AcceptedCase{"a_bound_the_steps_do_not_reach", {{1, 30, 10}}, {1, 11, 21}},
        AcceptedCase{"counting_down", {{9, 1, -4}}, {9, 5, 1}},
        AcceptedCase{
            "a_list_in_its_own_order", {{20, 20, 1}, {3, 5, 1}, {0, 0, 1}}, {20, 3, 4, 5, 0}},
        AcceptedCase{"interleaved_ranges_that_share_nothing",
                     {{0, 10, 2}, {1, 11, 2}},
                     {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}},
        AcceptedCase{"the_largest_seed", {GivenRange::single(4294967295)}, {4294967295}}),
    caseName<AcceptedCase>);

// The item is the zero-based place of the offending range in the series. The repeated cases all
// expect item 0, wherever the two equal values stand, and name the value instead.
struct RefusedCase {
    const char* name;
    GivenSeries given;
    RefusalReason reason;
    std::size_t item;
    std::int64_t value; // checked for Repeated only
};

class RefusedSeries : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSeries, NamesTheSettingTheReasonAndTheItem) {
    const RefusedCase& refused = GetParam();
    const CheckedPlan checked = checkPlan(seedsGiven(refused.given), 1);
    ASSERT_TRUE(std::holds_alternative<PlanRefusal>(checked));
    const PlanRefusal& refusal = std::get<PlanRefusal>(checked);
    EXPECT_EQ(refusal.setting, Setting::Seed);
    EXPECT_EQ(refusal.reason, refused.reason);
    EXPECT_EQ(refusal.item, refused.item);
    // For the other reasons the table's value is only a filler 0, so comparing it would test
    // something the table doesn't state.
    if (refused.reason == RefusalReason::Repeated) {
        EXPECT_EQ(refusal.value, refused.value);
    }
}

// The distance between these two doesn't fit a signed 64-bit integer, so the case using both
// covers a range whose size can't be found by plain signed subtraction.
constexpr std::int64_t LARGEST = INT64_MAX;
constexpr std::int64_t SMALLEST = INT64_MIN;

// A range running away from its bound is empty, but a step of zero is out of range. In the case of
// agreeing steps, 0 to 100 by 6 holds multiples of 6 and 100 down to 3 by -4 holds multiples of 4
// from 100 to 4, so they first meet at 12. In the last case both 9 and 3 occur twice; 3 is
// expected because it is smaller, although 9 is written first.
INSTANTIATE_TEST_SUITE_P(
    Plan, RefusedSeries,
    ::testing::Values(
        RefusedCase{"no_range", {}, RefusalReason::Empty, 0, 0},
        RefusedCase{"a_range_with_no_value", {{1, 1, 1}, {5, 4, 1}}, RefusalReason::Empty, 1, 0},
        RefusedCase{"counting_down_to_a_larger_bound", {{5, 10, -1}}, RefusalReason::Empty, 0, 0},
        RefusedCase{"a_step_of_zero", {{1, 5, 0}}, RefusalReason::OutOfRange, 0, 0},
        RefusedCase{"a_negative_value", {GivenRange::single(-1)}, RefusalReason::OutOfRange, 0, 0},
        RefusedCase{
            "a_range_past_32_bits", {{4294967290, 4294967300, 1}}, RefusalReason::OutOfRange, 0, 0},
        RefusedCase{"the_widest_span_64_bits_hold",
                    {{SMALLEST, LARGEST, 1}},
                    RefusalReason::OutOfRange,
                    0,
                    0},
        RefusedCase{
            "a_number_twice", {{4, 4, 1}, {5, 5, 1}, {4, 4, 1}}, RefusalReason::Repeated, 0, 4},
        RefusedCase{
            "a_number_inside_a_range", {{1, 10, 3}, {7, 7, 1}}, RefusalReason::Repeated, 0, 7},
        RefusedCase{"ranges_meeting_where_steps_agree",
                    {{0, 100, 6}, {100, 3, -4}},
                    RefusalReason::Repeated,
                    0,
                    12},
        RefusedCase{"the_smallest_of_several_repeats",
                    {{9, 9, 1}, {2, 3, 1}, {9, 9, 1}, {3, 3, 1}},
                    RefusalReason::Repeated,
                    0,
                    3}),
    caseName<RefusedCase>);

// Every value of the ranges listed, the smallest listed twice: what the check must find.
std::optional<std::int64_t> repeatListed(const GivenSeries& series) {
    // A multiset keeps equal values apart and sorted, so duplicates survive and can be counted.
    std::multiset<std::int64_t> values;
    for (const GivenRange& range : series) {
        // The comparison turns round with the sign of the step. The step must not be zero, or a
        // range starting at or below its bound in the counting direction could loop without end.
        for (std::int64_t v = range.first; range.step > 0 ? v <= range.bound : v >= range.bound;
             v += range.step) {
            values.insert(v);
        }
    }
    // Iteration goes upwards, so the first value with a count above one is the smallest repeat.
    for (const std::int64_t v : values) {
        if (values.count(v) > 1) {
            return v;
        }
    }
    return std::nullopt;
}

// Small random series are checked against the slow listing. The fixed generator seed makes a
// failing trial, named in the message, come up again with the same standard library.
TEST(PlanRepeats, FindsTheSmallestValueGivenTwiceAsListingEveryValueDoes) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::int64_t> value(0, 200);
    std::uniform_int_distribution<std::int64_t> step(1, 40);
    std::uniform_int_distribution<int> count(1, 4);
    for (int trial = 0; trial < 2000; ++trial) {
        GivenSeries series;
        for (int r = count(random); r > 0; --r) {
            const std::int64_t a = value(random);
            const std::int64_t b = value(random);
            const std::int64_t s = step(random);
            // The sign of the step follows the order of the ends, so each range holds at least its
            // first value and stays within 0 to 200. No trial can thus be refused as empty or out
            // of range, and a repeat is the one reason left.
            series.push_back(a <= b ? GivenRange{a, b, s} : GivenRange{a, b, -s});
        }
        const CheckedPlan checked = checkPlan(seedsGiven(series), 1);
        const std::optional<std::int64_t> expected = repeatListed(series);
        // No repeat in the listing means the plan must be accepted; there is then no refusal to
        // read, so the trial ends here.
        if (!expected) {
            EXPECT_TRUE(std::holds_alternative<StudyPlan>(checked)) << "trial " << trial;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<PlanRefusal>(checked)) << "trial " << trial;
        EXPECT_EQ(std::get<PlanRefusal>(checked).value, *expected) << "trial " << trial;
    }
}

TEST(PlanCheck, FillsTheOtherSettingsAndTheFormOfTheSweep) {
    GivenPlan given;
    // A rule named twice isn't refused as a repeated seed is: the checked plan holds each rule
    // once, in-place first, whatever order was written.
    given.updateRules = std::vector<std::string>{"next-step", "in-place", "next-step"};
    given.runs = 3;
    // Zero is a valid step limit here, whereas zero runs are refused further down.
    given.stopAfter = 0;
    given.part = std::array<std::int64_t, 2>{2, 5};
    // The plan gives no number of jobs, so the 7 passed here must appear in the result.
    const CheckedPlan checked = checkPlan(given, 7);
    ASSERT_TRUE(std::holds_alternative<StudyPlan>(checked));
    const StudyPlan& plan = std::get<StudyPlan>(checked);
    EXPECT_EQ(plan.sweep.updates,
              (std::vector<UpdateRule>{UpdateRule::InPlace, UpdateRule::NextStep}));
    EXPECT_TRUE(plan.tableForm.updateRule);
    EXPECT_TRUE(plan.sweep.namesFields);
    EXPECT_EQ(plan.runs, 3);
    EXPECT_EQ(plan.stopAfter, 0);
    EXPECT_EQ(plan.jobs, 7);
    EXPECT_EQ(plan.sweep.part.number, 2);
    EXPECT_EQ(plan.sweep.part.count, 5);
}

struct OtherRefusal {
    const char* name;
    GivenPlan given;
    Setting setting;
    RefusalReason reason;
};

// An empty list of names is not the same as giving no rules: the first is refused as empty, while
// the seed tests leave the rules alone and are accepted.
GivenPlan withUpdates(std::vector<std::string> names) {
    GivenPlan given;
    given.updateRules = std::move(names);
    return given;
}

// The pair is stored unchecked, so impossible parts such as 3 of 2 reach the check itself.
GivenPlan withPart(std::int64_t number, std::int64_t count) {
    GivenPlan given;
    given.part = std::array{number, count};
    return given;
}

// Works for settings that hold one number; number() returns a reference to the setting's place in
// the plan.
GivenPlan withNumber(Setting setting, std::int64_t value) {
    GivenPlan given;
    given.number(setting) = value;
    return given;
}

class OtherRefusals : public ::testing::TestWithParam<OtherRefusal> {};

TEST_P(OtherRefusals, NameTheSettingAndTheReason) {
    const CheckedPlan checked = checkPlan(GetParam().given, 1);
    ASSERT_TRUE(std::holds_alternative<PlanRefusal>(checked));
    EXPECT_EQ(std::get<PlanRefusal>(checked).setting, GetParam().setting);
    EXPECT_EQ(std::get<PlanRefusal>(checked).reason, GetParam().reason);
}

// Parts count from 1, so both 0 of 2 and 3 of 2 name no part. The cases built on a limit go
// exactly one beyond it, so a check that compares with the wrong strictness fails here.
INSTANTIATE_TEST_SUITE_P(
    Plan, OtherRefusals,
    ::testing::Values(
        OtherRefusal{"an_unknown_rule", withUpdates({"in-place", "sideways"}), Setting::Update,
                     RefusalReason::UnknownRule},
        OtherRefusal{"no_rule", withUpdates({}), Setting::Update, RefusalReason::Empty},
        OtherRefusal{"a_part_beyond_the_count", withPart(3, 2), Setting::Part,
                     RefusalReason::NoSuchPart},
        OtherRefusal{"part_zero", withPart(0, 2), Setting::Part, RefusalReason::NoSuchPart},
        OtherRefusal{"too_many_parts", withPart(1, MAX_PARTS + 1), Setting::Part,
                     RefusalReason::NoSuchPart},
        OtherRefusal{"no_run", withNumber(Setting::Runs, 0), Setting::Runs,
                     RefusalReason::OutOfRange},
        OtherRefusal{"stop_after_beyond_32_bits", withNumber(Setting::StopAfter, INT32_LIMIT + 1),
                     Setting::StopAfter, RefusalReason::OutOfRange},
        OtherRefusal{"too_many_threads", withNumber(Setting::Jobs, MAX_JOBS + 1), Setting::Jobs,
                     RefusalReason::OutOfRange},
        OtherRefusal{"no_frame_step", withNumber(Setting::Every, 0), Setting::Every,
                     RefusalReason::OutOfRange}),
    caseName<OtherRefusal>);

} // namespace
} // namespace kristall::study
