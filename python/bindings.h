#pragma once

// The parts of the extension module kristall._kristall, each adding its names to the module.

#include "python/table_columns.h"

#include <pybind11/pybind11.h>

#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kristall::python {

namespace py = pybind11;

// The C++ object that the class's __init__ made in self. An object made by __new__ alone holds
// memory that no constructor ran on: using it raises TypeError instead, as does a self of another
// class. Every method of a class of the module reaches its object through this.
template <class T> T& initialised(py::handle self) {
    if (!py::isinstance<T>(self)) {
        throw py::type_error("the method needs a " +
                             std::string(py::detail::get_type_info(typeid(T))->type->tp_name) +
                             " object, not " + std::string(Py_TYPE(self.ptr())->tp_name));
    }
    auto* instance = reinterpret_cast<py::detail::instance*>(self.ptr());
    const py::detail::value_and_holder made =
        instance->get_value_and_holder(py::detail::get_type_info(typeid(T)), false);
    if (!made || !made.holder_constructed()) {
        throw py::type_error(std::string(Py_TYPE(self.ptr())->tp_name) +
                             ".__init__() was not called: make the object by calling its class");
    }
    return *made.value_ptr<T>();
}

// fn(T&, args...) as a method whose object is checked by initialised() first.
template <class T, class Result, class... Args> auto method(Result (*fn)(T&, Args...)) {
    return [fn](py::handle self, Args... args) -> Result {
        return fn(initialised<std::remove_const_t<T>>(self), std::forward<Args>(args)...);
    };
}

// The member of T that field points to, as the getter of a read-only property whose object is
// checked by initialised() first.
template <class T, class Value> auto member(Value T::*field) {
    return [field](py::handle self) -> Value { return initialised<T>(self).*field; };
}

// RunResult and Field.
void bindField(py::module_& module);
// sweep().
void bindSweep(py::module_& module);
// The tables' declarations as the package reads them.
void bindTables(py::module_& module);
// study_tables(): what kristall-report computes of a study's tables.
void bindStudy(py::module_& module);

// The columns as a dict from each column's name to its values, in the table's order: a NumPy
// array of int64, float64 or bool (a yes-or-no column), or for a column of words a tuple of the
// words' places (int64) and the column's words, for a categorical column.
py::dict columnsToPython(const TableColumns& columns);

} // namespace kristall::python
