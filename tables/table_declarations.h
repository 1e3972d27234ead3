#pragma once

// The four tables of a study, each declared once: its name, its columns in order with the values
// each may hold, and how its rows are keyed. kristall-run writes the tables from these
// declarations and kristall-report reads and checks them by the same ones: adding a column is
// one line here, and the writer and the reader both see it.

#include "simulation/laws.h"
#include "simulation/settings.h"
#include "simulation/update_rule.h"
#include "tables/cell_text.h"
#include "tables/columns.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kristall::tables {

enum class TableKind : std::uint8_t { Runs, Steps, Crystals, Boundaries };
inline constexpr std::size_t TABLE_KIND_COUNT = 4;
inline constexpr std::array<TableKind, TABLE_KIND_COUNT> TABLE_KINDS{
    TableKind::Runs, TableKind::Steps, TableKind::Crystals, TableKind::Boundaries};

// The widest table, the crystals table, has at most this many columns in all its forms together;
// a row's columns fit the bits of a 32-bit mask.
inline constexpr std::size_t MAX_COLUMNS = 32;

// How the rows of one run follow one another, by the key columns after the run's own.
enum class SubrowOrder : std::uint8_t {
    OnePerRun,     // one row per run, no further key
    CountFromZero, // a counter from 0 up by one (the steps, the run start being step 0)
    CountFromOne,  // a counter from 1 up by one (the crystals)
    Ascending,     // strictly ascending pairs (the touching crystals)
};

struct TableDeclaration {
    TableKind kind{};
    std::string_view name;    // "runs": its file in a merge folder, its name in messages
    std::string_view rowNoun; // what a row names within its run: "step", "crystal", "pair"
    TableKind owner{};        // the table whose runs or crystals its rows belong to (runs: itself)
    SubrowOrder subrows{};
    std::array<ColumnRule, MAX_COLUMNS> columns{};
    std::size_t columnCount = 0;
    std::size_t keyColumns = 0; // the leading columns that order the rows and tell them apart
    // Two RealOrEmpty columns that are either both empty or both given (or none).
    std::array<std::string_view, 2> filledTogether{};

    constexpr std::span<const ColumnRule> all() const { return {columns.data(), columnCount}; }

    // The position of the last column named wanted in this declaration: a name that the run's
    // key shares with the table's own columns (the boundaries' edges) names the table's own. A
    // name the table does not have fails to compile.
    consteval std::size_t column(std::string_view wanted) const {
        for (std::size_t c = columnCount; c-- > 0;) {
            if (columns[c].name == wanted) {
                return c;
            }
        }
        throw std::invalid_argument("the table has no such column");
    }
};

// The columns every table starts with: the run a row belongs to, in field order (speed slowest,
// the seed fastest, then the run of the field). A table without the field's size or edges holds
// runs of 500 × 500 closed fields; one without the laws of nucleation and delays, or the
// attempts, runs of continuous nucleation with one try a moment and a delay per direction.
inline constexpr std::array<ColumnRule, 12> RUN_KEY{{
    wholeColumn("speed", SPEED_RANGE.minimum, SPEED_RANGE.maximum),
    wholeColumn("crystals", 1, MAX_CRYSTALS),
    wholeColumn("pause", PAUSE_RANGE.minimum, PAUSE_RANGE.maximum),
    wordColumn("update", UPDATE_RULE_NAMES, Presence::UpdateRule),
    optionalWholeColumn("width", 1, MAX_FIELD_SIDE, Presence::Size, DEFAULT_FIELD.width),
    optionalWholeColumn("height", 1, MAX_FIELD_SIDE, Presence::Size, DEFAULT_FIELD.height),
    wordColumn("edges", EDGES_NAMES, Presence::Edges),
    wordColumn("nucleation", NUCLEATION_NAMES, Presence::Nucleation),
    optionalWholeColumn("attempts", 1, MAX_ATTEMPTS, Presence::Attempts, 1),
    wordColumn("delays", DELAY_NAMES, Presence::Delays),
    wholeColumn("seed", 0, std::numeric_limits<std::uint32_t>::max()),
    wholeColumn("run", 1, std::numeric_limits<std::int32_t>::max()),
}};
inline constexpr std::size_t RUN_KEY_COLUMNS = RUN_KEY.size();
// The positions of the run key's columns, the same in every table.
inline constexpr std::size_t SPEED_COLUMN = 0;
inline constexpr std::size_t CRYSTALS_COLUMN = 1;
inline constexpr std::size_t PAUSE_COLUMN = 2;
inline constexpr std::size_t UPDATE_COLUMN = 3;
inline constexpr std::size_t WIDTH_COLUMN = 4;
inline constexpr std::size_t HEIGHT_COLUMN = 5;
inline constexpr std::size_t EDGES_COLUMN = 6;
inline constexpr std::size_t NUCLEATION_COLUMN = 7;
inline constexpr std::size_t ATTEMPTS_COLUMN = 8;
inline constexpr std::size_t DELAYS_COLUMN = 9;
inline constexpr std::size_t SEED_COLUMN = 10;
inline constexpr std::size_t RUN_COLUMN = 11;
// The longest key: the run's, then a crystal and its neighbour.
inline constexpr std::size_t MAX_KEY_COLUMNS = RUN_KEY_COLUMNS + 2;

// The run's key columns, then the table's own columns, of which the first subkeyColumns key a
// row within its run; filledTogether names two columns that are empty together, if any.
constexpr TableDeclaration declareTable(TableKind kind, std::string_view name,
                                        std::string_view rowNoun, TableKind owner,
                                        SubrowOrder subrows, std::size_t subkeyColumns,
                                        std::initializer_list<ColumnRule> own,
                                        std::array<std::string_view, 2> filledTogether = {}) {
    TableDeclaration table{kind, name, rowNoun, owner, subrows};
    table.filledTogether = filledTogether;
    for (const ColumnRule& column : RUN_KEY) {
        table.columns[table.columnCount++] = column;
    }
    for (const ColumnRule& column : own) {
        table.columns[table.columnCount++] = column;
    }
    table.keyColumns = RUN_KEY_COLUMNS + subkeyColumns;
    return table;
}

namespace limits {
inline constexpr std::int64_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();
// A crystal's growth delay is drawn from 0 to the largest speed - 1.
inline constexpr std::int64_t LONGEST_DELAY = SPEED_RANGE.maximum - 1;
inline constexpr std::int64_t LARGEST_GREY = 255;
// A crystal without cells has the empty box width..-1, height..-1.
inline constexpr std::int64_t EMPTY_BOX_HIGH = -1;
} // namespace limits

inline constexpr TableDeclaration RUNS_TABLE =
    declareTable(TableKind::Runs, "runs", "run", TableKind::Runs, SubrowOrder::OnePerRun, 0,
                 {
                     wholeColumn("steps", 0, limits::INT32_LIMIT),
                     wholeColumn("seeded", 0, MAX_CRYSTALS),
                     wholeColumn("cells", 0, FieldLimit::Cells),
                     truthColumn("finished"),
                     realColumn("mean_area", 0, FieldLimit::Cells),
                     realOrEmptyColumn("avrami_n"),
                     realOrEmptyColumn("avrami_k"),
                 },
                 {"avrami_n", "avrami_k"});

inline constexpr TableDeclaration STEPS_TABLE =
    declareTable(TableKind::Steps, "steps", "step", TableKind::Runs, SubrowOrder::CountFromZero, 1,
                 {
                     wholeColumn("step", 0, limits::INT32_LIMIT),
                     wholeColumn("cells", 0, FieldLimit::Cells),
                     wholeColumn("seeded", 0, MAX_CRYSTALS),
                     wholeColumn("front", 0, FieldLimit::Cells),
                 });

inline constexpr TableDeclaration CRYSTALS_TABLE = declareTable(
    TableKind::Crystals, "crystals", "crystal", TableKind::Runs, SubrowOrder::CountFromOne, 1,
    {
        wholeColumn("crystal", 1, MAX_CRYSTALS),
        wholeColumn("grey", 0, limits::LARGEST_GREY),
        wholeColumn("up", 0, limits::LONGEST_DELAY),
        wholeColumn("right", 0, limits::LONGEST_DELAY),
        wholeColumn("down", 0, limits::LONGEST_DELAY),
        wholeColumn("left", 0, limits::LONGEST_DELAY),
        wholeColumn("x", 0, FieldLimit::LastX),
        wholeColumn("y", 0, FieldLimit::LastY),
        wholeColumn("step", 0, limits::INT32_LIMIT),
        wholeColumn("area", 0, FieldLimit::Cells),
        wholeColumn("min_x", 0, FieldLimit::Width),
        wholeColumn("min_y", 0, FieldLimit::Height),
        wholeColumn("max_x", limits::EMPTY_BOX_HIGH, FieldLimit::LastX),
        wholeColumn("max_y", limits::EMPTY_BOX_HIGH, FieldLimit::LastY),
        wholeColumn("neighbours", 0, MAX_CRYSTALS - 1, Presence::Topology),
        wholeColumn("boundary", 0, FieldLimit::InnerEdges, Presence::Topology),
        wholeColumn("border", 0, FieldLimit::FrameEdges, Presence::Topology),
    });

inline constexpr TableDeclaration BOUNDARIES_TABLE = declareTable(
    TableKind::Boundaries, "boundaries", "pair", TableKind::Crystals, SubrowOrder::Ascending, 2,
    {
        wholeColumn("crystal", 1, MAX_CRYSTALS),
        wholeColumn("neighbour", 1, MAX_CRYSTALS),
        wholeColumn("edges", 1, FieldLimit::InnerEdges),
    });

inline constexpr std::array<const TableDeclaration*, TABLE_KIND_COUNT> TABLES{
    &RUNS_TABLE, &STEPS_TABLE, &CRYSTALS_TABLE, &BOUNDARIES_TABLE};

constexpr const TableDeclaration& declarationOf(TableKind kind) {
    return *TABLES[static_cast<std::size_t>(kind)];
}

// The table called name, or nullptr when no table is.
constexpr const TableDeclaration* tableNamed(std::string_view name) {
    for (const TableDeclaration* table : TABLES) {
        if (table->name == name) {
            return table;
        }
    }
    return nullptr;
}

// Every table's name, in order, as words: "runs, steps, crystals or boundaries".
inline std::string tableNameList() {
    std::array<std::string_view, TABLE_KIND_COUNT> names{};
    for (std::size_t i = 0; i < TABLES.size(); ++i) {
        names[i] = TABLES[i]->name;
    }
    return listInWords(names);
}

static_assert(CRYSTALS_TABLE.columnCount <= MAX_COLUMNS);
// Every table fits the row's arrays, starts with the run's key, and gives each whole-number
// column a range of its own.
static_assert(
    [] {
        for (const TableDeclaration* table : TABLES) {
            if (table->columnCount > MAX_COLUMNS || table->keyColumns > MAX_KEY_COLUMNS) {
                return false;
            }
            for (std::size_t c = 0; c < table->columnCount; ++c) {
                const ColumnRule& rule = table->columns[c];
                if ((rule.type == CellType::Whole && rule.minimum >= rule.maximum) ||
                    (c < RUN_KEY_COLUMNS && rule.name != RUN_KEY[c].name)) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "a table's columns break the declarations' rules");
static_assert(RUNS_TABLE.column("seed") == SEED_COLUMN && RUNS_TABLE.column("run") == RUN_COLUMN &&
              RUNS_TABLE.column("update") == UPDATE_COLUMN &&
              RUNS_TABLE.column("width") == WIDTH_COLUMN &&
              RUNS_TABLE.column("height") == HEIGHT_COLUMN &&
              RUNS_TABLE.column("edges") == EDGES_COLUMN &&
              RUNS_TABLE.column("nucleation") == NUCLEATION_COLUMN &&
              RUNS_TABLE.column("attempts") == ATTEMPTS_COLUMN &&
              RUNS_TABLE.column("delays") == DELAYS_COLUMN);
// A table without the laws' columns holds runs of the window's laws, as a run key without them
// gives.
static_assert(static_cast<NucleationLaw>(RUN_KEY[NUCLEATION_COLUMN].absentValue) ==
                  DEFAULT_NUCLEATION &&
              static_cast<DelayLaw>(RUN_KEY[DELAYS_COLUMN].absentValue) == DEFAULT_DELAYS);
// A row's field is read before any column bounded by it: the field's columns lead, in the key.
static_assert(
    [] {
        for (const TableDeclaration* table : TABLES) {
            for (std::size_t c = 0; c <= EDGES_COLUMN; ++c) {
                if (table->columns[c].fieldLimit != FieldLimit::None) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "a column bounded by the field comes before the field's own columns");

} // namespace kristall::tables
