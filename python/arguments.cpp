/*
 * Collects Python arguments into a study::GivenPlan and turns the plan check's refusals into
 * ValueError texts. The setters fill given_ with plain C++ values and keep the Python objects
 * beside it, so that a refusal can show what the caller wrote. checked() runs the check on given_
 * and, for a Field, also refuses several values where one is needed; refusalWords() finds the kept
 * object through the setting and item that the refusal carries. The setters therefore have to run
 * before checked() or field().
 */
#include "python/arguments.h"

#include "tables/cell_text.h"

#include <pybind11/stl.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace kristall::python {

namespace {

using study::RefusalReason;
using study::Setting;

// The keyword of each setting, in the order of Setting.
constexpr std::array<const char*, 15> KEYWORDS{
    "speed", "crystals", "pause", "seed", "attempts", "runs",       "stop_after", "jobs",
    "every", "update",   "part",  "size", "edges",    "nucleation", "delays"};
// Only the count is compared. The order must be kept by hand, because refusalWords() picks the
// keyword by the setting's number.
static_assert(KEYWORDS.size() == static_cast<std::size_t>(Setting::Delays) + 1,
              "KEYWORDS names every setting");

std::size_t indexOf(Setting setting) { return static_cast<std::size_t>(setting); }

// A Python int as 64 bits; one beyond them becomes the nearest end, which lies outside every
// setting's range, so that the check refuses it as it refuses any value out of range.
std::int64_t clamped(const py::handle& number) {
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // -1 is both an ordinary value and the mark of an error, so only a pending Python error tells
    // them apart. An overflow also returns -1 but sets no error; it is handled below.
    if (value == -1 && PyErr_Occurred() != nullptr) {
        throw py::error_already_set();
    }
    if (overflow != 0) {
        // The message still shows the number as given, because the Python object is kept apart
        // from this value.
        return overflow > 0 ? LLONG_MAX : LLONG_MIN;
    }
    return value;
}

// The repr keeps quotes around a string, so that a name stands out from the words around it.
std::string shown(const py::handle& value) { return py::repr(value).cast<std::string>(); }

std::string wordsOfRange(const study::NumberRule& rule, bool oneValue) {
    return std::string(oneValue ? "a whole number" : "whole numbers") + " from " +
           std::to_string(rule.minimum) + " to " + std::to_string(rule.maximum);
}

// "'in-place' or 'next-step'": the names as Python shows them.
template <std::size_t Count>
std::string namesInWords(const std::array<std::string_view, Count>& names) {
    std::vector<std::string> shownNames;
    for (const std::string_view name : names) {
        shownNames.push_back(shown(py::str(name.data(), name.size())));
    }
    return tables::listInWords(shownNames);
}

// The names of a setting given by name: None (not given), a name or names joined by commas, or
// a list of names.
std::optional<std::vector<std::string>> namesOf(const py::object& value) {
    if (value.is_none()) {
        return std::nullopt;
    }
    return py::isinstance<py::str>(value) ? study::listedNames(value.cast<std::string>())
                                          : value.cast<std::vector<std::string>>();
}

} // namespace

void PlanArguments::series(Setting setting, const py::object& argument) {
    const auto pair = argument.cast<py::tuple>();
    const std::size_t s = indexOf(setting);
    // The whole argument is kept too: when it holds no items, it is all that a refusal can show.
    wholes_[s] = pair[0];
    // emplace() starts an empty series, so a second call for the same setting replaces the first.
    study::GivenSeries& ranges = given_.series[s].emplace();
    shown_[s].clear();
    for (const py::handle item : pair[1].cast<py::list>()) {
        const auto range = item.cast<py::tuple>();
        // ranges and shown_[s] grow together, one entry per item, so that a refusal's item number
        // finds the matching Python object.
        ranges.push_back({clamped(range[0]), clamped(range[1]), clamped(range[2])});
        shown_[s].push_back(range[3]);
    }
}

void PlanArguments::single(Setting setting, const py::object& value) {
    // Converted first, so that a value that is no int throws before anything is stored.
    const std::int64_t number = clamped(value);
    const std::size_t s = indexOf(setting);
    wholes_[s] = value;
    given_.series[s] = study::GivenSeries{study::GivenRange::single(number)};
    shown_[s] = {value};
}

void PlanArguments::number(Setting setting, const py::object& value) {
    // Leaves given_ untouched, which is how the plan check sees that the setting was not given.
    if (value.is_none()) {
        return;
    }
    numbers_[indexOf(setting)] = value;
    given_.number(setting) = clamped(value);
}

void PlanArguments::update(const py::object& value) {
    // The object serves the messages, the list of names the check.
    update_ = value;
    given_.updateRules = namesOf(value);
}

void PlanArguments::edges(const py::object& value) {
    edges_ = value;
    given_.edges = namesOf(value);
}

void PlanArguments::nucleation(const py::object& value) {
    nucleation_ = value;
    given_.nucleations = namesOf(value);
}

void PlanArguments::delays(const py::object& value) {
    delays_ = value;
    given_.delays = namesOf(value);
}

void PlanArguments::size(const py::object& value) {
    if (value.is_none()) {
        return;
    }
    const auto pair = value.cast<py::tuple>();
    size_ = pair[0];
    auto& sizes = given_.sizes.emplace();
    sizesShown_.clear();
    for (const py::handle item : pair[1].cast<py::list>()) {
        const auto size = item.cast<py::tuple>();
        // Each side is clamped by itself, and sizesShown_ gets its entry in the same step, so both
        // lists share their item numbers.
        sizes.push_back({clamped(size[0]), clamped(size[1])});
        sizesShown_.push_back(size[2]);
    }
}

study::StudyPlan PlanArguments::checked(bool oneField) const {
    study::CheckedPlan checked = study::checkPlan(given_, study::processorCount());
    auto* plan = std::get_if<study::StudyPlan>(&checked);
    if (plan == nullptr) {
        throw py::value_error(refusalWords(std::get<study::PlanRefusal>(checked), oneField));
    }
    // The plan check accepts several values, but a Field needs one of each. Two update rules, for
    // instance, give "a Field plays one update rule, not 'in-place,next-step': kristall.sweep
    // plays several". Speed, crystals, pause and seed are not listed, as single() stores one value
    // for each.
    if (oneField) {
        const study::SweepPlan& sweep = plan->sweep;
        for (const auto& [count, what, argument] :
             {std::tuple{sweep.updates.size(), "update rule", &update_},
              std::tuple{sweep.sizes.size(), "size", &size_},
              std::tuple{sweep.edges.size(), "kind of edges", &edges_},
              std::tuple{sweep.nucleations.size(), "law of nucleation", &nucleation_},
              std::tuple{static_cast<std::size_t>(sweep.attempts.size()), "number of attempts",
                         &wholes_[indexOf(Setting::Attempts)]},
              std::tuple{sweep.delays.size(), "law of delays", &delays_}}) {
            if (count > 1) {
                throw py::value_error(std::string("a Field plays one ") + what + ", not " +
                                      shown(*argument) + ": kristall.sweep plays several");
            }
        }
    }
    // plan points into the local result, so the plan is moved out rather than copied.
    return std::move(*plan);
}

std::string PlanArguments::refusalWords(const study::PlanRefusal& refused, bool oneField) const {
    const std::size_t s = indexOf(refused.setting);
    const std::string keyword = KEYWORDS[s];
    // What a sweep takes beyond a Field: several values.
    const std::string several = oneField ? "" : ", or a list of them";
    switch (refused.reason) {
    case RefusalReason::TooManyFields:
        return "the sweep has more fields than a 64-bit count holds: play it in smaller sweeps";
    case RefusalReason::NoSuchPart:
        // Getting here is a mistake in the program, not in the caller's arguments, so pybind11
        // raises it as RuntimeError and not as ValueError.
        throw std::logic_error("the module gives no part");
    case RefusalReason::Empty: {
        // Settings given by name or size show the whole argument. For a series of numbers, an
        // argument without items is shown whole, while an empty range among several is shown by
        // itself, as in "speed: range(5, 5) is empty".
        const py::object& argument = refused.setting == Setting::Update       ? update_
                                     : refused.setting == Setting::Edges      ? edges_
                                     : refused.setting == Setting::Nucleation ? nucleation_
                                     : refused.setting == Setting::Delays     ? delays_
                                     : refused.setting == Setting::Size       ? size_
                                     : shown_[s].empty()                      ? wholes_[s]
                                                         : shown_[s][refused.item];
        return keyword + ": " + shown(argument) + " is empty";
    }
    case RefusalReason::Repeated:
        // A repeated number may lie inside a range, so the number itself is named and not the item
        // it came from. A size is always an item of its own.
        return keyword + " lists " +
               (refused.setting == Setting::Size ? shown(sizesShown_[refused.item])
                                                 : std::to_string(refused.value)) +
               " more than once";
    case RefusalReason::UnknownRule: {
        // The first of the pair points to an optional list, hence the double dereference below.
        // Delays is the last branch, so a new setting given by name needs a branch before it.
        const auto& [given, names] =
            refused.setting == Setting::Update
                ? std::pair{&given_.updateRules, namesInWords(UPDATE_RULE_NAMES)}
            : refused.setting == Setting::Edges
                ? std::pair{&given_.edges, namesInWords(EDGES_NAMES)}
            : refused.setting == Setting::Nucleation
                ? std::pair{&given_.nucleations, namesInWords(NUCLEATION_NAMES)}
                : std::pair{&given_.delays, namesInWords(DELAY_NAMES)};
        return keyword + " must be " + names + several + "; got " +
               shown(py::str((**given)[refused.item]));
    }
    case RefusalReason::OutOfRange:
        break;
    }
    // Handled before the numbers, because the sizes' objects are kept in sizesShown_ and not in
    // shown_ or numbers_.
    if (refused.setting == Setting::Size) {
        return "size must be an int from 1 to " + std::to_string(study::MAX_FIELD_SIDE) +
               " or a (width, height) tuple of them" + several + "; got " +
               shown(sizesShown_[refused.item]);
    }
    const study::NumberRule& rule = study::numberRule(refused.setting);
    // series() and single() keep their objects in shown_, number() keeps its own in numbers_, so
    // the rule's kind decides where to look. A plain number is worded as one value even for a
    // sweep.
    const bool isSeries = rule.isSeries();
    const py::object& value = isSeries ? shown_[s][refused.item] : numbers_[s];
    return keyword + " must be " + wordsOfRange(rule, oneField || !isSeries) + "; got " +
           shown(value);
}

// checked(true) has refused several values, so place 0 is the field that the arguments describe.
study::Field PlanArguments::field() const { return study::Sweep(checked(true).sweep).fieldAt(0); }

} // namespace kristall::python
