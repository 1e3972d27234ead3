#include "python/table_columns.h"

#include <limits>

namespace kristall::python {

bool holdsWholeNumbers(const tables::ColumnRule& rule) {
    return rule.type == tables::CellType::Whole || rule.type == tables::CellType::Word;
}

TableColumns::TableColumns(const tables::TableDeclaration& table, tables::TableForm form) {
    for (std::size_t c = 0; c < table.columnCount; ++c) {
        if (form.holds(table.columns[c].presence)) {
            columns_.push_back({&table.columns[c], c, {}, {}});
        }
    }
}

void TableColumns::append(const tables::TableRow& row) {
    for (Column& column : columns_) {
        const std::size_t c = column.position;
        if (holdsWholeNumbers(*column.rule)) {
            column.whole.push_back(row.whole[c]);
        } else {
            column.real.push_back(row.has(c) ? row.real[c]
                                             : std::numeric_limits<double>::quiet_NaN());
        }
    }
}

void TableColumns::clear() {
    for (Column& column : columns_) {
        column.whole.clear();
        column.real.clear();
    }
}

} // namespace kristall::python
