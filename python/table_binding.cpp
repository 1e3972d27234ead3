#include "python/bindings.h"

#include "tables/table_declarations.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace kristall::python {

py::dict columnsToPython(const TableColumns& table) {
    py::dict columns;
    for (const TableColumns::Column& column : table.columns()) {
        const py::str name(column.rule->name.data(), column.rule->name.size());
        if (column.rule->type == tables::CellType::Word) {
            py::list words;
            for (const std::int64_t value : column.whole) {
                const std::string_view word = column.rule->words[static_cast<std::size_t>(value)];
                words.append(py::str(word.data(), word.size()));
            }
            columns[name] = words;
        } else if (holdsWholeNumbers(*column.rule)) {
            columns[name] = py::array_t<std::int64_t>(static_cast<py::ssize_t>(column.whole.size()),
                                                      column.whole.data());
        } else {
            columns[name] = py::array_t<double>(static_cast<py::ssize_t>(column.real.size()),
                                                column.real.data());
        }
    }
    return columns;
}

void bindTables(py::module_& module) {
    std::vector<std::string> names;
    for (const tables::TableDeclaration* table : tables::TABLES) {
        names.emplace_back(table->name);
    }
    module.attr("TABLE_NAMES") = py::tuple(py::cast(names));
}

} // namespace kristall::python
