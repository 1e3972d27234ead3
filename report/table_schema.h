#pragma once

// The three tables kristall-run writes, as the report reads them: the header line that tells a
// table's kind, its columns, and the values each column may hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::report {

enum class TableKind { Runs, Steps, Crystals };
inline constexpr std::size_t TABLE_KIND_COUNT = 3;

// What a column's cells hold.
enum class CellType {
    WholeNumber,   // decimal digits with an optional '-'
    Number,        // a finite real number as printf's %g writes it
    NumberOrEmpty, // the same, or nothing where the value does not exist
};

struct ColumnRule {
    std::string_view name;
    CellType type;
    std::int64_t minimum; // both ends included; for real numbers too
    std::int64_t maximum;
    bool bounded = true; // false: any finite real number
};

struct TableSchema {
    TableKind kind;
    std::string_view name; // "runs", "steps" or "crystals"
    std::string header;    // the first line, without its newline
    std::vector<ColumnRule> columns;
    std::size_t keyColumns; // the columns that order the rows and tell them apart
};

// Every table's rows are keyed by the run first: speed, crystals, pause, seed, run.
inline constexpr std::size_t RUN_KEY_COLUMNS = 5;
// Steps and crystals tables key a run's rows by the step or the crystal.
inline constexpr std::size_t SUBROW_KEY_COLUMN = RUN_KEY_COLUMNS;
// The widest table, the crystals table, has this many columns.
inline constexpr std::size_t MAX_COLUMNS = 19;

// The columns the report reads by position (tested against the headers).
inline constexpr std::size_t SPEED_COLUMN = 0;
inline constexpr std::size_t CRYSTALS_COLUMN = 1;
inline constexpr std::size_t PAUSE_COLUMN = 2;
inline constexpr std::size_t SEED_COLUMN = 3;
inline constexpr std::size_t RUN_COLUMN = 4;
inline constexpr std::size_t RUNS_STEPS_COLUMN = 5;
inline constexpr std::size_t RUNS_SEEDED_COLUMN = 6;
inline constexpr std::size_t RUNS_FINISHED_COLUMN = 8;
inline constexpr std::size_t RUNS_MEAN_AREA_COLUMN = 9;
inline constexpr std::size_t RUNS_AVRAMI_N_COLUMN = 10;
inline constexpr std::size_t RUNS_AVRAMI_K_COLUMN = 11;
inline constexpr std::size_t STEPS_STEP_COLUMN = 5;
inline constexpr std::size_t STEPS_CELLS_COLUMN = 6;
inline constexpr std::size_t CRYSTALS_AREA_COLUMN = 14;

const TableSchema& schemaOf(TableKind kind);

// The kind whose header line is line (without its newline); nullopt for any other line.
std::optional<TableKind> kindOfHeader(std::string_view line);

// The position of the column named name in kind's table; nullopt when it has none.
std::optional<std::size_t> columnIndex(TableKind kind, std::string_view name);

// The first value of a sub-row key within a run: steps count from 0 (the run start), crystals
// from 1.
std::int64_t firstSubrowKey(TableKind kind);

} // namespace kristall::report
