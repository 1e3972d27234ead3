#include "python/arguments.h"
#include "python/bindings.h"

#include "tables/table_declarations.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace kristall::python {

namespace {

const tables::TableDeclaration& tableNamed(const std::string& name) {
    for (const tables::TableDeclaration* table : tables::TABLES) {
        if (table->name == name) {
            return *table;
        }
    }
    throw py::value_error("no table named \"" + name + "\"");
}

} // namespace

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

    module.def(
        "table_columns",
        [](const std::string& name, bool updateRule) {
            tables::TableForm form;
            form.updateRule = updateRule;
            std::vector<std::string> columns;
            for (const tables::ColumnRule& rule : tableNamed(name).all()) {
                if (form.holds(rule.presence)) {
                    columns.emplace_back(rule.name);
                }
            }
            return columns;
        },
        py::arg("table"), py::arg("update_rule"),
        "table_columns(table, update_rule)\n\n"
        "The names of the columns of the table named table (one of TABLE_NAMES) as kristall-run\n"
        "writes it, in order. update_rule: whether the table holds the update rule's column, as\n"
        "it does when the rule is named.");

    module.def(
        "refusal",
        [](const std::string& option, const std::string& given) {
            return refusalOf(option, given);
        },
        py::arg("option"), py::arg("given"),
        "refusal(option, given)\n\n"
        "The words in which kristall-run refuses the text given for its option named option\n"
        "(without dashes, such as 'speed' or 'stop-after'): what the option accepts, then the\n"
        "text.");
}

} // namespace kristall::python
