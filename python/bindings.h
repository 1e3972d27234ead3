#pragma once

// The parts of the extension module kristall._kristall, each adding its names to the module.

#include "python/table_columns.h"

#include <pybind11/pybind11.h>

namespace kristall::python {

namespace py = pybind11;

// RunResult and Field.
void bindField(py::module_& module);
// sweep().
void bindSweep(py::module_& module);
// The tables' declarations as the package reads them, and the refusal words of the options.
void bindTables(py::module_& module);

// The columns as a dict from each column's name to its values, in the table's order: a NumPy
// array of int64 or float64, or for a column of words a list of str.
py::dict columnsToPython(const TableColumns& columns);

} // namespace kristall::python
