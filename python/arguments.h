#pragma once

// The module's arguments read into the study's plan and checked by the study's one plan check;
// a refusal raises ValueError in Python's words, naming the keyword and the value as Python
// shows it ("speed must be whole numbers from 1 to 20; got 25", "speed: range(5, 5) is empty").
// The package has checked the arguments' kinds (TypeError) before they come here.

#include "study/plan_check.h"
#include "study/sweep.h"

#include <pybind11/pybind11.h>

#include <array>
#include <string>
#include <vector>

namespace kristall::python {

namespace py = pybind11;

class PlanArguments {
public:
    // A sweep's setting as the package hands it over: (value, items), value as the caller gave
    // it and each item a tuple (first, bound, step, shown), the values first, first + step, ...
    // not beyond bound, and shown what a refusal names (the int, or the range object).
    void series(study::Setting setting, const py::object& argument);
    // A Field's setting: one int.
    void single(study::Setting setting, const py::object& value);
    // A whole number of runs, stop_after or jobs; None: not given.
    void number(study::Setting setting, const py::object& value);
    // The update rule: None, a name or names joined by commas, or a list of names.
    void update(const py::object& value);
    // The edges, the nucleation law and the delay law, as the update rule.
    void edges(const py::object& value);
    void nucleation(const py::object& value);
    void delays(const py::object& value);
    // The sizes as the package hands them over: None, or (argument, items), argument as the
    // caller gave it and each item a tuple (width, height, shown), shown what a refusal names.
    void size(const py::object& value);

    // The plan, or ValueError; a Field's words say "a whole number" where a sweep's say
    // "whole numbers".
    study::StudyPlan checked(bool oneField) const;
    // The one field a Field's arguments give.
    study::Field field() const;

private:
    // The refusal in Python's words.
    std::string refusalWords(const study::PlanRefusal& refused, bool oneField) const;

    study::GivenPlan given_;
    std::array<py::object, study::SERIES_SETTING_COUNT> wholes_;
    std::array<std::vector<py::object>, study::SERIES_SETTING_COUNT> shown_;
    std::array<py::object, study::NUMBER_RULES.size()> numbers_;
    // The arguments as given, which refusals show.
    py::object update_;
    py::object edges_;
    py::object nucleation_;
    py::object delays_;
    py::object size_;
    std::vector<py::object> sizesShown_;
};

} // namespace kristall::python
