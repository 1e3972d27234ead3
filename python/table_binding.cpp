#include "python/bindings.h"

#include "tables/table_declarations.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kristall::python {

py::dict columnsToPython(const TableColumns& table) {
    py::dict columns;
    for (const TableColumns::Column& column : table.columns()) {
        // A boundaries table of a command that names the edges holds two columns called edges:
        // the field's edges in the run key, then the edges a pair shares. The second is called as
        // pandas.read_csv calls it, "edges.1", so that the frame is the file's as pandas reads it.
        std::string text(column.rule->name);
        if (columns.contains(py::str(text))) {
            text += ".1";
        }
        const py::str name(text);
        const auto rows = static_cast<py::ssize_t>(table.rowCount());
        if (column.rule->type == tables::CellType::Word) {
            py::list words;
            for (const std::string_view word : column.rule->words) {
                words.append(py::str(word.data(), word.size()));
            }
            columns[name] =
                py::make_tuple(py::array_t<std::int64_t>(rows, column.whole.data()), words);
        } else if (column.rule->truth) {
            py::array_t<bool> truths(rows);
            std::transform(column.whole.begin(), column.whole.end(), truths.mutable_data(),
                           [](std::int64_t value) { return value != 0; });
            columns[name] = truths;
        } else if (holdsWholeNumbers(*column.rule)) {
            columns[name] = py::array_t<std::int64_t>(rows, column.whole.data());
        } else {
            columns[name] = py::array_t<double>(rows, column.real.data());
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
