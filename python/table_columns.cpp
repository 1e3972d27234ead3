/*
 * Turns table rows into one vector per column. The constructor settles which declared columns the
 * form holds, and appending then fills either the whole or the real vector of a column, as
 * holdsWholeNumbers() decides. Readers must choose the vector by the same test, because the other
 * one stays empty.
 */
#include "python/table_columns.h"

#include "tables/cell_text.h"

#include <cstddef>
#include <limits>

namespace kristall::python {

bool holdsWholeNumbers(const tables::ColumnRule& rule) {
    return rule.type == tables::CellType::Whole || rule.type == tables::CellType::Word;
}

TableColumns::TableColumns(const tables::TableDeclaration& table, tables::TableForm form) {
    for (std::size_t c = 0; c < table.columnCount; ++c) {
        if (form.holds(table.columns[c].presence)) {
            // c is kept because omitted columns shift the places: if only declared columns 0 and 2
            // are held, the second entry here still reads cell 2 of a row.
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
            column.real.push_back(row.has(c) ? tables::realAsWritten(row.real[c])
                                             : std::numeric_limits<double>::quiet_NaN());
        }
    }
    ++rows_;
}

// Columns are paired by their place in columns_, without a check, which is why both tables need
// the same declaration and form. Equal begin and end add nothing.
void TableColumns::append(const TableColumns& other, std::size_t begin, std::size_t end) {
    const auto offset = [](std::size_t row) { return static_cast<std::ptrdiff_t>(row); };
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Column& from = other.columns_[c];
        Column& to = columns_[c];
        if (holdsWholeNumbers(*to.rule)) {
            to.whole.insert(to.whole.end(), from.whole.begin() + offset(begin),
                            from.whole.begin() + offset(end));
        } else {
            to.real.insert(to.real.end(), from.real.begin() + offset(begin),
                           from.real.begin() + offset(end));
        }
    }
    rows_ += end - begin;
}

// Only the values go; the chosen columns stay, so the table can be filled again at once.
void TableColumns::clear() {
    for (Column& column : columns_) {
        column.whole.clear();
        column.real.clear();
    }
    rows_ = 0;
}

} // namespace kristall::python
