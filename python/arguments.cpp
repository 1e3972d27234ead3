#include "python/arguments.h"

#include "output/messages.h"
#include "runner/option_rules.h"

#include <pybind11/pybind11.h>

namespace kristall::python {

namespace {

namespace py = pybind11;

const runner::NumberOption& numberOption(std::string_view option) {
    const runner::NumberOption* found = runner::numberOptionNamed(option);
    if (found == nullptr) {
        throw std::logic_error("no option " + std::string(option));
    }
    return *found;
}

} // namespace

std::string refusalOf(std::string_view option, std::string_view given) {
    // Quoted as the command line quotes a refused value: control characters spelt out.
    const std::string shown = output::quotedForMessage(std::string(given));
    if (option == runner::UPDATE_NAME) {
        return runner::refusal(runner::UPDATE_ACCEPTS, shown);
    }
    return runner::refusal(numberOption(option).accepts(), shown);
}

std::int64_t checkedNumber(std::string_view option, std::int64_t value) {
    if (!numberOption(option).allows(value)) {
        throw py::value_error(refusalOf(option, std::to_string(value)));
    }
    return value;
}

study::ValueSeries checkedSeries(std::string_view option, const std::vector<GivenRange>& ranges) {
    const runner::NumberOption& rules = numberOption(option);
    std::vector<study::ValueRange> values;
    for (const auto& [first, last, step, text] : ranges) {
        const bool inOrder = step > 0 ? first <= last : first >= last;
        const bool reachesLast = step != 0 && (last - first) % step == 0;
        if (!inOrder || !reachesLast || !rules.allows(first) || !rules.allows(last) ||
            (first != last && !rules.takesRange)) {
            throw py::value_error(refusalOf(option, text));
        }
        values.push_back({first, last, step});
    }
    if (values.empty()) {
        throw py::value_error(refusalOf(option, ""));
    }
    return study::ValueSeries(std::move(values));
}

std::vector<UpdateRule> checkedUpdateRules(std::string_view text) {
    const std::optional<std::vector<UpdateRule>> rules = runner::parseUpdateRules(text);
    if (!rules) {
        throw py::value_error(refusalOf(runner::UPDATE_NAME, text));
    }
    return *rules;
}

} // namespace kristall::python
