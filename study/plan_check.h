#pragma once

// A study plan as a caller gives it, and the one check that turns it into a StudyPlan or says
// which setting it refuses and why. The callers only translate: kristall-run's command line
// reads its text into a GivenPlan and words a refusal as its options, the Python module does so
// with its arguments and Python's words.

#include "study/plan.h"
#include "study/plan_rules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kristall::study {

// A range as a caller writes it: first, first + step, first + 2 step, ... as long as the value
// does not pass bound (bound is one of them only when the steps reach it). Empty when bound lies
// on the wrong side of first; a step of 0 is refused.
struct GivenRange {
    std::int64_t first = 0;
    std::int64_t bound = 0;
    std::int64_t step = 1;

    static constexpr GivenRange single(std::int64_t value) { return {value, value, 1}; }
};

// A setting's series: its ranges in the order written.
using GivenSeries = std::vector<GivenRange>;

// What a caller asks for; a setting not given keeps its default.
struct GivenPlan {
    std::array<std::optional<GivenSeries>, SERIES_SETTING_COUNT> series;
    std::optional<std::vector<std::string>> updateRules;           // names, each a rule's name
    std::optional<std::vector<std::array<std::int64_t, 2>>> sizes; // width and height of each
    std::optional<std::vector<std::string>> edges;                 // names, each the edges' name
    std::optional<std::vector<std::string>> nucleations;           // names, each a nucleation law's
    std::optional<std::vector<std::string>> delays;                // names, each a delay law's
    std::optional<std::int64_t> runs;
    std::optional<std::int64_t> stopAfter;
    std::optional<std::int64_t> jobs;
    std::optional<std::int64_t> every;
    std::optional<std::array<std::int64_t, 2>> part; // K and N of --part K/N
    // The given value of a whole-number setting that is no series (runs, stop-after, jobs,
    // every).
    std::optional<std::int64_t>& number(Setting setting);
    const std::optional<std::int64_t>& number(Setting setting) const {
        return const_cast<GivenPlan*>(this)->number(setting);
    }

    // The caller's words ask for a sweep's form (a range or list was written), so lines and
    // file names name their fields also when the series hold one value each.
    bool namesFields = false;
};

enum class RefusalReason : std::uint8_t {
    OutOfRange,    // a value (or a range's end) outside what the setting accepts; a step of 0
    Empty,         // a series with no value, or a range with none
    Repeated,      // a value given more than once in one series
    UnknownRule,   // a name that is no update rule, no edges or no law
    NoSuchPart,    // --part K/N outside 1 <= K <= N <= MAX_PARTS
    TooManyFields, // the sweep's fields are more than a 64-bit count holds
};

// Why a plan is refused: the setting, the reason, and for a series the range given (its place in
// the series as given) and for Repeated the smallest value given twice (for sizes, the place of
// the second one given).
struct PlanRefusal {
    Setting setting;
    RefusalReason reason;
    std::size_t item = 0;
    std::int64_t value = 0;
};

using CheckedPlan = std::variant<StudyPlan, PlanRefusal>;

// The items of a list as written for a setting with several values: "5,10..20" is "5" and
// "10..20", "in-place,next-step" names two rules. A text without a comma is one item.
std::vector<std::string> listedNames(std::string_view text);

// The plan given, when every setting holds what it accepts; defaultJobs threads when none are
// asked for. The streams to produce and the tables' further columns are the caller's to add.
[[nodiscard]] CheckedPlan checkPlan(const GivenPlan& given, int defaultJobs);

} // namespace kristall::study
