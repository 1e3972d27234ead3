#pragma once

// One row of a table as values by column, and its text: written by the study, read and checked
// by the report, both through the table's declaration.

#include "tables/table_declarations.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kristall::tables {

// A row's values, each at its column's place in the table's declaration. An empty cell holds no
// value (0 in both arrays); nor does a column that the row's form lacks, which holds the column's
// absentValue instead: an update rule that is not named reads as in-place, the first rule, and a
// field whose size and edges are not named as 500 × 500 cells, closed.
struct TableRow {
    std::array<std::int64_t, MAX_COLUMNS> whole{}; // whole-number and word columns
    std::array<double, MAX_COLUMNS> real{};        // real-number columns
    std::uint32_t present = 0;                     // bit c: column c holds a value

    bool has(std::size_t column) const { return (present >> column & 1U) != 0; }
    void setWhole(std::size_t column, std::int64_t value) {
        whole[column] = value;
        present |= 1U << column;
    }
    void setReal(std::size_t column, double value) {
        real[column] = value;
        present |= 1U << column;
    }
    // The field the row's run was played on, as its key says.
    FieldShape field() const {
        return {whole[WIDTH_COLUMN], whole[HEIGHT_COLUMN], whole[EDGES_COLUMN]};
    }
};

// The header line of table in form, without its newline.
std::string headerOf(const TableDeclaration& table, TableForm form);

// The table and form whose header line is line (without its newline); nullopt for any other
// line.
struct RecognisedHeader {
    const TableDeclaration* table;
    TableForm form;
};
std::optional<RecognisedHeader> recogniseHeader(std::string_view line);

// Appends the text of row's cell in column c of table, as appendRow writes it.
void appendCell(std::string& out, const TableDeclaration& table, const TableRow& row,
                std::size_t c);

// Appends row as a line of table in form, with its newline. Every column the form holds must hold
// a value, except a RealOrEmpty one, which is left empty without.
void appendRow(std::string& out, const TableDeclaration& table, TableForm form,
               const TableRow& row);

// Parses line (without its newline) as a row of table in form into row. Returns why it is no
// such row (naming the column and the text found, or the number of columns), or an empty text.
// The columns bounded by the field are checked against the row's own field.
[[nodiscard]] std::string parseRow(const TableDeclaration& table, TableForm form,
                                   std::string_view line, TableRow& row);

// parseRow for the many rows of one table: the columns the form holds are found once, and a good
// row is read in one pass that builds no text; only a row it cannot take is read again by
// parseRow, which says why.
class RowParser {
public:
    RowParser(const TableDeclaration& table, TableForm form);

    [[nodiscard]] std::string parse(std::string_view line, TableRow& row) const;

private:
    // Reads a row that breaks no rule; false for any other row, which row then holds in part.
    bool readGoodRow(std::string_view line, TableRow& row) const;

    const TableDeclaration* table_;
    TableForm form_;
    std::array<std::uint8_t, MAX_COLUMNS> held_{}; // the columns the form holds, in order
    std::size_t heldCount_ = 0;
    std::array<std::uint8_t, MAX_COLUMNS> absent_{}; // the columns it lacks
    std::size_t absentCount_ = 0;
    // The columns filled together, when the table has such a pair.
    bool fillsTogether_ = false;
    std::size_t together_[2] = {0, 0};
};

} // namespace kristall::tables
