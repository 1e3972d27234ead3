#include "python/table_columns.h"

#include <limits>

namespace kristall::python {

bool holdsWholeNumbers(const tables::ColumnRule& rule) {
    return rule.type == tables::CellType::Whole || rule.type == tables::CellType::Word;
}

TableColumns::TableColumns(const tables::TableDeclaration& table, tables::TableForm form)
    : table_(&table) {
    for (std::size_t c = 0; c < table.columnCount; ++c) {
        if (form.holds(table.columns[c].presence)) {
            positions_.push_back(c);
            columns_.push_back({&table.columns[c], {}, {}});
        }
    }
}

void TableColumns::append(const tables::TableRow& row) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::size_t c = positions_[i];
        Column& column = columns_[i];
        if (holdsWholeNumbers(*column.rule)) {
            column.whole.push_back(row.whole[c]);
        } else {
            column.real.push_back(row.has(c) ? row.real[c]
                                             : std::numeric_limits<double>::quiet_NaN());
        }
    }
    ++rows_;
}

void TableColumns::clear() {
    for (Column& column : columns_) {
        column.whole.clear();
        column.real.clear();
    }
    rows_ = 0;
}

} // namespace kristall::python
