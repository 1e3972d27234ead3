#include "report/table_row.h"

#include "output/messages.h"
#include "study/run_statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kristall::report {
namespace {

std::string columnIs(const ColumnRule& rule, std::string_view cell) {
    return std::string(rule.name) + " is \"" + output::quotedForMessage(std::string(cell)) +
           "\", not ";
}

std::string range(const ColumnRule& rule) {
    return "from " + numberText(rule.minimum) + " to " + numberText(rule.maximum);
}

std::string parseWhole(const ColumnRule& rule, std::string_view cell, std::int64_t& value) {
    const char* end = cell.data() + cell.size();
    const auto [stop, error] = std::from_chars(cell.data(), end, value);
    if (cell.empty() || stop != end ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return columnIs(rule, cell) + "a whole number " + range(rule);
    }
    if (error == std::errc::result_out_of_range || value < rule.minimum || value > rule.maximum) {
        return columnIs(rule, cell) + range(rule);
    }
    return {};
}

std::string parseNumber(const ColumnRule& rule, std::string_view cell, double& value) {
    const char* end = cell.data() + cell.size();
    const auto [stop, error] = std::from_chars(cell.data(), end, value);
    if (cell.empty() || stop != end || error != std::errc{} || !std::isfinite(value)) {
        return columnIs(rule, cell) +
               (rule.type == CellType::NumberOrEmpty ? "a number or empty" : "a number");
    }
    if (rule.bounded &&
        (value < static_cast<double>(rule.minimum) || value > static_cast<double>(rule.maximum))) {
        return columnIs(rule, cell) + range(rule);
    }
    return {};
}

// The quick reading of a whole number found nothing it could read.
constexpr std::size_t NOT_QUICK = std::string_view::npos;
// More digits than this could overflow; no table holds such a number.
constexpr std::size_t MOST_QUICK_DIGITS = 18;
constexpr int DECIMAL = 10;

// Reads a cell of an optional '-' and 1 to MOST_QUICK_DIGITS digits starting at start, ended by
// ',' or the line's end. Returns where it ends, or NOT_QUICK for any other cell.
std::size_t quickWhole(std::string_view line, std::size_t start, std::int64_t& value) {
    std::size_t at = start;
    const bool negative = at < line.size() && line[at] == '-';
    at += negative ? 1 : 0;
    const std::size_t digitsStart = at;
    std::int64_t magnitude = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        if (at - digitsStart == MOST_QUICK_DIGITS) {
            return NOT_QUICK;
        }
        magnitude = magnitude * DECIMAL + (line[at] - '0');
        ++at;
    }
    if (at == digitsStart || (at < line.size() && line[at] != ',')) {
        return NOT_QUICK;
    }
    value = negative ? -magnitude : magnitude;
    return at;
}

std::string columnCountError(const TableSchema& schema, std::string_view line) {
    std::size_t found = 1;
    for (const char ch : line) {
        found += ch == ',' ? 1 : 0;
    }
    return numberText(static_cast<std::int64_t>(found)) + " columns, where a " +
           std::string(schema.name) + " table has " +
           numberText(static_cast<std::int64_t>(schema.columns.size()));
}

} // namespace

RowKey Row::key() const {
    RowKey key;
    std::copy_n(whole.begin(), key.values.size(), key.values.begin());
    return key;
}

RunKey RunKey::of(const std::int64_t* columns) {
    RunKey key;
    std::copy_n(columns, key.values.size(), key.values.begin());
    return key;
}

RunKey Row::runKey() const { return RunKey::of(whole.data()); }

Setting Row::setting() const { return runKey().setting(); }

std::string parseRow(const TableSchema& schema, std::string_view line, Row& row) {
    row.text = line;
    row.present = 0;
    // Runs tables have no sixth key column; it stays 0 so that keys compare alike.
    row.whole[SUBROW_KEY_COLUMN] = 0;
    const std::size_t columns = schema.columns.size();
    std::size_t start = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        const ColumnRule& rule = schema.columns[c];
        const bool last = c + 1 == columns;
        if (rule.type == CellType::WholeNumber) {
            // Most cells are plain digits in range, read here in one pass; any other cell is
            // read again below, which names what is wrong with it.
            const std::size_t stop = quickWhole(line, start, row.whole[c]);
            if (stop != NOT_QUICK && (last ? stop == line.size() : stop < line.size()) &&
                rule.minimum <= row.whole[c] && row.whole[c] <= rule.maximum) {
                row.present |= 1U << c;
                start = stop + 1;
                continue;
            }
        }
        std::size_t stop = line.find(',', start);
        if (last != (stop == std::string_view::npos)) {
            return columnCountError(schema, line);
        }
        if (last) {
            stop = line.size();
        }
        const std::string_view cell = line.substr(start, stop - start);
        std::string error;
        if (rule.type == CellType::WholeNumber) {
            error = parseWhole(rule, cell, row.whole[c]);
            row.present |= 1U << c;
        } else if (rule.type == CellType::NumberOrEmpty && cell.empty()) {
            row.number[c] = 0.0;
        } else {
            error = parseNumber(rule, cell, row.number[c]);
            row.present |= 1U << c;
        }
        if (!error.empty()) {
            return error;
        }
        start = stop + 1;
    }
    if (schema.kind == TableKind::Runs &&
        row.has(RUNS_AVRAMI_N_COLUMN) != row.has(RUNS_AVRAMI_K_COLUMN)) {
        return "avrami_n and avrami_k are either both given or both empty";
    }
    return {};
}

std::string numberText(std::int64_t value) {
    std::string text;
    study::appendInteger(text, value);
    return text;
}

std::string settingLabel(const Setting& setting) {
    return numberText(setting.speed) + '/' + numberText(setting.crystals) + '/' +
           numberText(setting.pause);
}

std::string runLabel(const RunKey& key) {
    return settingLabel(key.setting()) + " seed " + numberText(key.values[SEED_COLUMN]) + " run " +
           numberText(key.values[RUN_COLUMN]);
}

} // namespace kristall::report
