#pragma once

// A table's rows gathered column by column, the form in which NumPy and pandas take a table.

#include "tables/table_declarations.h"
#include "tables/table_row.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kristall::python {

// The columns that form holds of table, in the table's order, each with one value per row
// appended: whole-number and word columns as 64-bit integers (a word as its place in the
// column's list of words), real-number columns as doubles as the table's text writes them (six
// significant digits), NaN where a cell is empty.
class TableColumns {
public:
    struct Column {
        const tables::ColumnRule* rule;
        std::size_t position;            // the column's place in the table's declaration
        std::vector<std::int64_t> whole; // Whole and Word columns
        std::vector<double> real;        // Real and RealOrEmpty columns
    };

    TableColumns(const tables::TableDeclaration& table, tables::TableForm form);

    void append(const tables::TableRow& row);
    // Rows begin to end - 1 of other, a table of the same declaration and form.
    void append(const TableColumns& other, std::size_t begin, std::size_t end);
    void clear();
    std::size_t rowCount() const { return rows_; }

    const std::vector<Column>& columns() const { return columns_; }

private:
    std::vector<Column> columns_;
    std::size_t rows_ = 0;
};

// Whether a column's values are whole numbers (or words, kept as whole numbers).
bool holdsWholeNumbers(const tables::ColumnRule& rule);

} // namespace kristall::python
