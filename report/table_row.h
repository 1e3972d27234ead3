#pragma once

// One row of a table, parsed: its numbers by column, its key, and its text as read.

#include "report/table_schema.h"

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kristall::report {

// A choice of the three settings: speed, crystals, pause.
struct Setting {
    std::int64_t speed = 0;
    std::int64_t crystals = 0;
    std::int64_t pause = 0;

    friend auto operator<=>(const Setting&, const Setting&) = default;
    friend bool operator==(const Setting&, const Setting&) = default;
};

// The columns that order a table's rows: the run's five, and a step or crystal for the longer
// tables (0 where a table has no sixth key column).
struct RowKey {
    std::array<std::int64_t, RUN_KEY_COLUMNS + 1> values{};

    friend auto operator<=>(const RowKey&, const RowKey&) = default;
    friend bool operator==(const RowKey&, const RowKey&) = default;
};

// The run a row belongs to: speed, crystals, pause, seed, run.
struct RunKey {
    std::array<std::int64_t, RUN_KEY_COLUMNS> values{};

    // The run of a row's key: its first five columns.
    static RunKey of(const std::int64_t* columns);
    Setting setting() const {
        return {values[SPEED_COLUMN], values[CRYSTALS_COLUMN], values[PAUSE_COLUMN]};
    }

    friend auto operator<=>(const RunKey&, const RunKey&) = default;
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

struct Row {
    std::string_view text; // the line without its newline, valid until its input reads on
    std::array<std::int64_t, MAX_COLUMNS> whole{}; // whole-number columns
    std::array<double, MAX_COLUMNS> number{};      // real-number columns
    std::uint32_t present = 0;                     // bit c: column c is not empty

    bool has(std::size_t column) const { return (present >> column & 1U) != 0; }
    RowKey key() const;
    RunKey runKey() const;
    Setting setting() const;
};

// Parses line as a row of schema's table into row. Returns why it is no such row (naming the
// column and the text found), or an empty text.
std::string parseRow(const TableSchema& schema, std::string_view line, Row& row);

// A whole number in decimal, as the tables and messages write it.
std::string numberText(std::int64_t value);

// "S/K/P", as the report names a setting.
std::string settingLabel(const Setting& setting);
// "S/K/P seed N run R", as the report names a run.
std::string runLabel(const RunKey& key);

} // namespace kristall::report
