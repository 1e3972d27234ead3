/*
 * Turns the rows of a table into comma-separated lines and back, by the column rules of the
 * table's declaration. A header line is matched against every form of every table, and the table
 * and form found then steer the reading of the rows. RowParser first tries a quick pass that only
 * says yes or no; when that fails, parseRow reads the line again and words the reason. The two
 * readers must therefore keep the same rules. Both also take a row's bounds from the width, height
 * and edges already stored in that same row, so the order in which columns are filled matters.
 */
#include "tables/table_row.h"

#include "tables/cell_text.h"

#include "output/messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace kristall::tables {
namespace {

// Ends in "not " so that each caller only adds what the cell should have been, as in: not from 1
// to 20.
std::string columnIs(const ColumnRule& rule, std::string_view cell) {
    return std::string(rule.name) + " is \"" + output::quotedForMessage(std::string(cell)) +
           "\", not ";
}

// The maximum is passed in, not read from the rule, since it can depend on the row's field.
std::string range(const ColumnRule& rule, std::int64_t maximum) {
    return "from " + integerText(rule.minimum) + " to " + integerText(maximum);
}

std::string parseWhole(const ColumnRule& rule, std::int64_t maximum, std::string_view cell,
                       std::int64_t& value) {
    const char* end = cell.data() + cell.size();
    const auto [stop, error] = std::from_chars(cell.data(), end, value);
    // from_chars must use up the whole cell, so "12x" and " 12" are refused here. A number too
    // large for 64 bits still has all its digits consumed, so it passes this test and gets the
    // range message below.
    if (cell.empty() || stop != end ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return columnIs(rule, cell) + "a whole number " + range(rule, maximum);
    }
    // On overflow from_chars leaves value as it was, so the error has to be asked as well as the
    // value.
    if (error == std::errc::result_out_of_range || value < rule.minimum || value > maximum) {
        return columnIs(rule, cell) + range(rule, maximum);
    }
    return {};
}

std::string parseReal(const ColumnRule& rule, std::int64_t maximum, std::string_view cell,
                      double& value) {
    const char* end = cell.data() + cell.size();
    const auto [stop, error] = std::from_chars(cell.data(), end, value);
    // from_chars also reads "inf" and "nan", which isfinite turns away. A number too large for a
    // double, such as 1e999, is reported as no number.
    if (cell.empty() || stop != end || error != std::errc{} || !std::isfinite(value)) {
        return columnIs(rule, cell) +
               (rule.type == CellType::RealOrEmpty ? "a number or empty" : "a number");
    }
    if (rule.bounded &&
        (value < static_cast<double>(rule.minimum) || value > static_cast<double>(maximum))) {
        return columnIs(rule, cell) + range(rule, maximum);
    }
    return {};
}

// The value is the word's place in rule.words, which appendCell uses to find the word again.
// Reordering a rule's words thus changes what stored values mean.
std::string parseWord(const ColumnRule& rule, std::string_view cell, std::int64_t& value) {
    for (std::size_t i = 0; i < rule.words.size(); ++i) {
        if (rule.words[i] == cell) {
            value = static_cast<std::int64_t>(i);
            return {};
        }
    }
    return columnIs(rule, cell) + listInWords(rule.words);
}

// A good row's whole number has at most this many digits, which cannot overflow; no table holds
// a longer one.
constexpr std::size_t MOST_QUICK_DIGITS = 18;
constexpr int DECIMAL = 10;

// The position of the column called name in table, which has it.
std::size_t positionOf(const TableDeclaration& table, std::string_view name) {
    std::size_t c = 0;
    while (table.columns[c].name != name) {
        ++c;
    }
    return c;
}

std::size_t columnsIn(const TableDeclaration& table, TableForm form) {
    std::size_t count = 0;
    for (const ColumnRule& rule : table.all()) {
        count += form.holds(rule.presence) ? 1U : 0U;
    }
    return count;
}

std::string columnCountError(const TableDeclaration& table, TableForm form, std::string_view line) {
    // Cells are one more than commas: "a,b,c" has two commas and three columns, and an empty line
    // counts as one column. Quotes have no meaning here.
    std::size_t found = 1;
    for (const char ch : line) {
        found += ch == ',' ? 1 : 0;
    }
    return integerText(static_cast<std::int64_t>(found)) + " columns, where a " +
           std::string(table.name) + " table has " +
           integerText(static_cast<std::int64_t>(columnsIn(table, form)));
}

// Every form a table may be written in: each optional column held or not.
constexpr std::size_t OPTIONAL_PARTS = 7;
constexpr std::size_t FORM_COUNT = std::size_t{1} << OPTIONAL_PARTS;
// Built at compile time, one form for each value of a seven-bit number, 128 in all.
constexpr std::array<TableForm, FORM_COUNT> FORMS = [] {
    std::array<TableForm, FORM_COUNT> forms{};
    for (std::size_t f = 0; f < FORM_COUNT; ++f) {
        const auto part = [f](std::size_t bit) { return (f >> bit & 1U) != 0; };
        // The second part is inverted, so it is held while its bit is clear. For f = 5, bits 0 and
        // 2 are set and bit 1 is clear, which makes the first three parts true and the rest false.
        // The order of the forms matters to recogniseHeader, which returns the first match.
        forms[f] = {part(0), !part(1), part(2), part(3), part(4), part(5), part(6)};
    }
    return forms;
}();

} // namespace

std::string headerOf(const TableDeclaration& table, TableForm form) {
    std::string header;
    for (const ColumnRule& rule : table.all()) {
        if (form.holds(rule.presence)) {
            if (!header.empty()) {
                header += ',';
            }
            header += rule.name;
        }
    }
    return header;
}

std::optional<RecognisedHeader> recogniseHeader(std::string_view line) {
    for (const TableDeclaration* table : TABLES) {
        for (const TableForm form : FORMS) {
            // The match is exact, in names, order and case. Forms that differ only in columns the
            // table does not have give the same header, and the one earliest in FORMS wins. Up to
            // 128 headers are built for a table, which suits a first line but not each row.
            if (line == headerOf(*table, form)) {
                return RecognisedHeader{table, form};
            }
        }
    }
    return std::nullopt;
}

void appendCell(std::string& out, const TableDeclaration& table, const TableRow& row,
                std::size_t c) {
    const ColumnRule& rule = table.columns[c];
    switch (rule.type) {
    case CellType::Whole:
        appendInteger(out, row.whole[c]);
        break;
    case CellType::Word:
        // The stored value must be a valid place in rule.words; parsing ensures that, and a row
        // filled by setWhole has to as well.
        out += rule.words[static_cast<std::size_t>(row.whole[c])];
        break;
    case CellType::Real:
    case CellType::RealOrEmpty:
        if (row.has(c)) {
            appendReal(out, row.real[c]);
        }
        break;
    }
}

void appendRow(std::string& out, const TableDeclaration& table, TableForm form,
               const TableRow& row) {
    bool first = true;
    for (std::size_t c = 0; c < table.columnCount; ++c) {
        if (!form.holds(table.columns[c].presence)) {
            continue;
        }
        // The comma hangs on what was written, not on c, because the first columns may be ones the
        // form lacks. Nor can out be tested for emptiness, as it may hold earlier rows.
        if (!first) {
            out += ',';
        }
        first = false;
        appendCell(out, table, row, c);
    }
    out += '\n';
}

std::string parseRow(const TableDeclaration& table, TableForm form, std::string_view line,
                     TableRow& row) {
    // A row may be reused from line to line, so the bits of the previous one have to go first.
    row.present = 0;
    // The last column the form holds is the one that the line's end closes instead of a comma;
    // columns after it may be lacking.
    const std::size_t lastHeld = [&] {
        std::size_t last = 0;
        for (std::size_t c = 0; c < table.columnCount; ++c) {
            if (form.holds(table.columns[c].presence)) {
                last = c;
            }
        }
        return last;
    }();
    std::size_t start = 0;
    for (std::size_t c = 0; c < table.columnCount; ++c) {
        const ColumnRule& rule = table.columns[c];
        row.whole[c] = 0;
        row.real[c] = 0.0;
        if (!form.holds(rule.presence)) {
            // The bit in present stays clear, yet field() reads this value, so bounds still work
            // in a form without the field's columns.
            row.whole[c] = rule.absentValue;
            continue;
        }
        const bool last = c == lastHeld;
        std::size_t stop = line.find(',', start);
        // Catches both wrong counts. With three columns held, "1,2" has no comma after its second
        // cell and "1,2,3,4" has one after its third. Cells are checked on the way, so a bad cell
        // further left is reported before the count.
        if (last != (stop == std::string_view::npos)) {
            return columnCountError(table, form, line);
        }
        if (last) {
            stop = line.size();
        }
        const std::string_view cell = line.substr(start, stop - start);
        // field() sees only what this row has stored so far, so a column bounded by the field must
        // be declared after the width, height and edges.
        const std::int64_t maximum = maximumIn(rule, row.field());
        std::string error;
        switch (rule.type) {
        case CellType::Whole:
            error = parseWhole(rule, maximum, cell, row.whole[c]);
            break;
        case CellType::Word:
            error = parseWord(rule, cell, row.whole[c]);
            break;
        case CellType::RealOrEmpty:
            // An allowed empty cell keeps its 0.0 and a clear bit in present, which is what tells
            // it from a written 0.
            if (cell.empty()) {
                start = stop + 1;
                continue;
            }
            error = parseReal(rule, maximum, cell, row.real[c]);
            break;
        case CellType::Real:
            error = parseReal(rule, maximum, cell, row.real[c]);
            break;
        }
        if (!error.empty()) {
            return error;
        }
        row.present |= 1U << c;
        // After the last held cell this lies past the line's end, but only lacking columns can
        // follow, and they do not use it.
        start = stop + 1;
    }
    // Two equal names mean that the table has no such pair.
    if (const auto [first, second] = table.filledTogether; first != second) {
        if (row.has(positionOf(table, first)) != row.has(positionOf(table, second))) {
            return std::string(first) + " and " + std::string(second) +
                   " are either both given or both empty";
        }
    }
    return {};
}

// Only the table's address is kept, so the declaration must outlive the parser.
RowParser::RowParser(const TableDeclaration& table, TableForm form)
    : table_(&table)
    , form_(form) {
    for (std::size_t c = 0; c < table.columnCount; ++c) {
        if (form.holds(table.columns[c].presence)) {
            // Column numbers must stay below 32 to have a bit in TableRow::present, so a byte
            // holds them.
            held_[heldCount_++] = static_cast<std::uint8_t>(c);
        } else {
            absent_[absentCount_++] = static_cast<std::uint8_t>(c);
        }
    }
    if (const auto [first, second] = table.filledTogether; first != second) {
        fillsTogether_ = true;
        together_[0] = positionOf(table, first);
        together_[1] = positionOf(table, second);
    }
}

// A failed quick pass is not yet a refusal: a number with many leading zeros fails it but is taken
// by parseRow, which also sets afresh whatever the first try left in row.
std::string RowParser::parse(std::string_view line, TableRow& row) const {
    if (readGoodRow(line, row)) {
        return {};
    }
    return parseRow(*table_, form_, line, row);
}

bool RowParser::readGoodRow(std::string_view line, TableRow& row) const {
    // Each column's two values set one by one: filling both arrays whole took a third of the
    // time of a row (a string instruction with a long start-up for 384 bytes).
    row.present = 0;
    // Lacking columns come first, because the bounds of the held ones may need a width, height or
    // edges that the form leaves out.
    for (std::size_t a = 0; a < absentCount_; ++a) {
        row.whole[absent_[a]] = table_->columns[absent_[a]].absentValue;
        row.real[absent_[a]] = 0.0;
    }
    const char* at = line.data();
    const char* const end = at + line.size();
    for (std::size_t h = 0; h < heldCount_; ++h) {
        const std::size_t c = held_[h];
        const ColumnRule& rule = table_->columns[c];
        if (rule.type == CellType::Whole) {
            // Digits in one pass, at most MOST_QUICK_DIGITS of them, so that nothing overflows.
            const bool negative = at != end && *at == '-';
            at += negative ? 1 : 0;
            const char* const digits = at;
            std::int64_t value = 0;
            // One comparison tests both ends: a character below '0' wraps to a large value, as a
            // comma does from -4 to 252. The loop stops at the first other character, and the
            // comma test at the end of the round decides whether it may stand there.
            while (at != end && static_cast<unsigned char>(*at - '0') < DECIMAL) {
                // Eighteen nines are below the 64-bit limit of about 9.2 × 10^18; a nineteenth
                // digit is left to parseRow.
                if (static_cast<std::size_t>(at - digits) == MOST_QUICK_DIGITS) {
                    return false;
                }
                value = value * DECIMAL + (*at - '0');
                ++at;
            }
            value = negative ? -value : value;
            if (at == digits || value < rule.minimum || value > maximumIn(rule, row.field())) {
                return false;
            }
            row.whole[c] = value;
            row.real[c] = 0.0;
            row.present |= 1U << c;
        } else {
            const auto* comma =
                static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(end - at)));
            // Without a comma the cell runs to the line's end, and if more columns are due, the
            // test after the cell refuses the row.
            const char* const stop = comma == nullptr ? end : comma;
            const std::string_view cell(at, static_cast<std::size_t>(stop - at));
            at = stop;
            row.whole[c] = 0;
            row.real[c] = 0.0;
            if (rule.type == CellType::Word) {
                const auto word = std::find(rule.words.begin(), rule.words.end(), cell);
                if (word == rule.words.end()) {
                    return false;
                }
                row.whole[c] = word - rule.words.begin();
                row.present |= 1U << c;
            } else if (!cell.empty()) {
                double& value = row.real[c];
                const auto [read, error] = std::from_chars(cell.data(), stop, value);
                if (error != std::errc{} || read != stop || !std::isfinite(value) ||
                    (rule.bounded && (value < static_cast<double>(rule.minimum) ||
                                      value > static_cast<double>(maximumIn(rule, row.field()))))) {
                    return false;
                }
                row.present |= 1U << c;
            } else if (rule.type != CellType::RealOrEmpty) {
                return false;
            }
        }
        // A comma ends every cell but the last, which ends the line.
        if (h + 1 == heldCount_) {
            // Something is left over: a further column, or text stuck to a whole number, as in
            // "12x".
            if (at != end) {
                return false;
            }
        } else if (at == end || *at++ != ',') {
            return false;
        }
    }
    return !fillsTogether_ || row.has(together_[0]) == row.has(together_[1]);
}

} // namespace kristall::tables
