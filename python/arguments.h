#pragma once

// The module's arguments checked by kristall-run's rules for its options of the same names (see
// runner/option_rules.h): a value kristall-run refuses raises ValueError in kristall-run's words,
// without the program's name.

#include "simulation/update_rule.h"
#include "study/plan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace kristall::python {

// One range of a setting's values as the caller gave it, (first, last, step, text), text naming
// it in a refusal: "25" for a number, "5..3" for range(5, 4), "range(1, 20, 2)" for a stepped
// range. With step 1 the range is refused as kristall-run refuses A..B: unless first <= last. A
// plain tuple, as the package hands it over, rather than a class of the module, so that no
// object of the module's can reach a function without its constructor having run.
using GivenRange = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::string>;

// The refusal of given for the option named (without its dashes: "speed", "stop-after",
// "update"): what the option accepts, then the text given.
std::string refusalOf(std::string_view option, std::string_view given);

// value, when the number option named accepts it; otherwise throws ValueError.
std::int64_t checkedNumber(std::string_view option, std::int64_t value);

// The values of the ranges, when the number option named accepts each of them; otherwise throws
// ValueError naming the first range refused.
study::ValueSeries checkedSeries(std::string_view option, const std::vector<GivenRange>& ranges);

// The rules of text as --update reads it ("in-place", "next-step,in-place"), each once in the
// order of the rules; throws ValueError for any other text.
std::vector<UpdateRule> checkedUpdateRules(std::string_view text);

} // namespace kristall::python
