#include "python/arguments.h"

#include "tables/cell_text.h"

#include <pybind11/stl.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::python {

namespace {

using study::RefusalReason;
using study::Setting;

// The keyword of each setting, in the order of Setting.
constexpr std::array<const char*, 10> KEYWORDS{"speed",      "crystals", "pause", "seed",   "runs",
                                               "stop_after", "jobs",     "every", "update", "part"};

std::size_t indexOf(Setting setting) { return static_cast<std::size_t>(setting); }

// A Python int as 64 bits; one beyond them becomes the nearest end, which lies outside every
// setting's range, so that the check refuses it as it refuses any value out of range.
std::int64_t clamped(const py::handle& number) {
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred() != nullptr) {
        throw py::error_already_set();
    }
    if (overflow != 0) {
        return overflow > 0 ? LLONG_MAX : LLONG_MIN;
    }
    return value;
}

std::string shown(const py::handle& value) { return py::repr(value).cast<std::string>(); }

std::string wordsOfRange(const study::NumberRule& rule, bool oneValue) {
    return std::string(oneValue ? "a whole number" : "whole numbers") + " from " +
           std::to_string(rule.minimum) + " to " + std::to_string(rule.maximum);
}

// "'in-place' or 'next-step'": the rules as Python shows their names.
std::string ruleNames() {
    std::vector<std::string> names;
    for (const std::string_view name : UPDATE_RULE_NAMES) {
        names.push_back(shown(py::str(name.data(), name.size())));
    }
    return tables::listInWords(names);
}

} // namespace

void PlanArguments::series(Setting setting, const py::object& argument) {
    const auto pair = argument.cast<py::tuple>();
    const std::size_t s = indexOf(setting);
    wholes_[s] = pair[0];
    study::GivenSeries& ranges = given_.series[s].emplace();
    shown_[s].clear();
    for (const py::handle item : pair[1].cast<py::list>()) {
        const auto range = item.cast<py::tuple>();
        ranges.push_back({clamped(range[0]), clamped(range[1]), clamped(range[2])});
        shown_[s].push_back(range[3]);
    }
}

void PlanArguments::single(Setting setting, const py::object& value) {
    const std::int64_t number = clamped(value);
    const std::size_t s = indexOf(setting);
    wholes_[s] = value;
    given_.series[s] = study::GivenSeries{study::GivenRange::single(number)};
    shown_[s] = {value};
}

void PlanArguments::number(Setting setting, const py::object& value) {
    if (value.is_none()) {
        return;
    }
    numbers_[indexOf(setting)] = value;
    given_.number(setting) = clamped(value);
}

void PlanArguments::update(const py::object& value) {
    if (value.is_none()) {
        return;
    }
    update_ = value;
    given_.updateRules = py::isinstance<py::str>(value)
                             ? study::listedNames(value.cast<std::string>())
                             : value.cast<std::vector<std::string>>();
}

study::StudyPlan PlanArguments::checked(bool oneField) const {
    study::CheckedPlan checked = study::checkPlan(given_, study::processorCount());
    if (auto* plan = std::get_if<study::StudyPlan>(&checked)) {
        if (oneField && plan->sweep.updates.size() > 1) {
            throw py::value_error("a Field plays one update rule, not " + shown(update_) +
                                  ": kristall.sweep plays several");
        }
        return std::move(*plan);
    }
    const study::PlanRefusal& refused = std::get<study::PlanRefusal>(checked);
    const std::string keyword = KEYWORDS[indexOf(refused.setting)];
    switch (refused.reason) {
    case RefusalReason::Empty:
        if (refused.setting == Setting::Update) {
            throw py::value_error("update: " + shown(update_) + " is empty");
        }
        throw py::value_error(keyword + ": " +
                              shown(shown_[indexOf(refused.setting)].empty()
                                        ? wholes_[indexOf(refused.setting)]
                                        : shown_[indexOf(refused.setting)][refused.item]) +
                              " is empty");
    case RefusalReason::Repeated:
        throw py::value_error(keyword + " lists " + std::to_string(refused.value) +
                              " more than once");
    case RefusalReason::UnknownRule:
        throw py::value_error("update must be " + ruleNames() +
                              (oneField ? "" : ", or a list of them") + "; got " +
                              shown(py::str((*given_.updateRules)[refused.item])));
    case RefusalReason::NoSuchPart:
        throw std::logic_error("the module gives no part");
    case RefusalReason::OutOfRange:
        break;
    }
    const study::NumberRule& rule = study::numberRule(refused.setting);
    const bool isSeries = rule.isSeries();
    const py::object& value = isSeries ? shown_[indexOf(refused.setting)][refused.item]
                                       : numbers_[indexOf(refused.setting)];
    throw py::value_error(keyword + " must be " + wordsOfRange(rule, oneField || !isSeries) +
                          "; got " + shown(value));
}

study::Field PlanArguments::field() const { return study::Sweep(checked(true).sweep).fieldAt(0); }

} // namespace kristall::python
