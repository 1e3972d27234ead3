#include "python/arguments.h"
#include "python/bindings.h"

#include "tables/table_declarations.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

namespace kristall::python {

namespace {

// How a column's values reach pandas: "whole" as int64, "real" as float64 with NaN for an
// empty cell, "word" as text.
const char* kindOf(const tables::ColumnRule& rule) {
    switch (rule.type) {
    case tables::CellType::Whole:
        return "whole";
    case tables::CellType::Real:
    case tables::CellType::RealOrEmpty:
        return "real";
    case tables::CellType::Word:
        break;
    }
    return "word";
}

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
            std::vector<std::pair<std::string, std::string>> columns;
            for (const tables::ColumnRule& rule : tableNamed(name).all()) {
                if (form.holds(rule.presence)) {
                    columns.emplace_back(std::string(rule.name), kindOf(rule));
                }
            }
            return columns;
        },
        py::arg("table"), py::arg("update_rule"),
        "table_columns(table, update_rule)\n\n"
        "The columns of the table named table (one of TABLE_NAMES) as kristall-run writes it, in\n"
        "order: a list of (name, kind) pairs, kind being 'whole' (int64), 'real' (float64, NaN "
        "for\n"
        "an empty cell) or 'word' (text). update_rule: whether the table holds the update rule's\n"
        "column, as it does when the rule is named.");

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
