/*
 * Builds the description of each table once, by splitting the header line the study code writes
 * and looking up a value rule for each column name. Because the header is the source, the column
 * order here follows the written tables. The lookups by kind, by header line and by column name
 * all read that one shared list.
 */
#include "report/table_schema.h"

#include "simulation/field.h"
#include "simulation/settings.h"
#include "study/table_headers.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kristall::report {
namespace {

// The limits are held in 64 bits, so the full unsigned 32-bit range of seeds fits without turning
// negative.
constexpr std::int64_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t UINT32_LIMIT = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t LAST_INDEX = GROESSE - 1;
// A crystal's growth delay is drawn from 0 to the largest speed - 1.
constexpr std::int64_t LONGEST_DELAY = SPEED_RANGE.maximum - 1;
constexpr std::int64_t LARGEST_GREY = 255;
// A crystal without cells has the empty box GROESSE..-1.
constexpr std::int64_t EMPTY_BOX_LOW = GROESSE;
// The box columns reach one step past the grid on one side to admit the empty box: a minimum may
// be GROESSE and a maximum -1. Each rule covers its own column and does not tie a minimum to its
// maximum.
constexpr std::int64_t EMPTY_BOX_HIGH = -1;

constexpr ColumnRule whole(std::string_view name, std::int64_t minimum, std::int64_t maximum) {
    return {name, CellType::WholeNumber, minimum, maximum};
}

// Every column name of the three headers, with the values kristall-run writes into it. A name
// means the same in every table it appears in.
const std::array<ColumnRule, 27> COLUMN_RULES{{
    whole("speed", SPEED_RANGE.minimum, SPEED_RANGE.maximum),
    whole("crystals", CRYSTAL_COUNT_RANGE.minimum, CRYSTAL_COUNT_RANGE.maximum),
    whole("pause", PAUSE_RANGE.minimum, PAUSE_RANGE.maximum),
    whole("seed", 0, UINT32_LIMIT),
    whole("run", 1, INT32_LIMIT),
    whole("steps", 0, INT32_LIMIT),
    whole("seeded", 0, MAXSTART),
    whole("cells", 0, CELL_COUNT),
    whole("finished", 0, 1),
    {"mean_area", CellType::Number, 0, CELL_COUNT},
    {"avrami_n", CellType::NumberOrEmpty, 0, 0, false},
    {"avrami_k", CellType::NumberOrEmpty, 0, 0, false},
    whole("step", 0, INT32_LIMIT),
    whole("front", 0, CELL_COUNT),
    whole("crystal", 1, MAXSTART),
    whole("grey", 0, LARGEST_GREY),
    whole("up", 0, LONGEST_DELAY),
    whole("right", 0, LONGEST_DELAY),
    whole("down", 0, LONGEST_DELAY),
    whole("left", 0, LONGEST_DELAY),
    whole("x", 0, LAST_INDEX),
    whole("y", 0, LAST_INDEX),
    whole("area", 0, CELL_COUNT),
    whole("min_x", 0, EMPTY_BOX_LOW),
    whole("min_y", 0, EMPTY_BOX_LOW),
    whole("max_x", EMPTY_BOX_HIGH, LAST_INDEX),
    whole("max_y", EMPTY_BOX_HIGH, LAST_INDEX),
}};

// Matches the exact name, case included. A name without a rule gets one that allows only 0.
ColumnRule ruleFor(std::string_view name) {
    const auto* rule = std::find_if(COLUMN_RULES.begin(), COLUMN_RULES.end(),
                                    [name](const ColumnRule& r) { return r.name == name; });
    // Every header name has a rule; the schema test holds each header against this list.
    return rule != COLUMN_RULES.end() ? *rule : whole(name, 0, 0);
}

TableSchema makeSchema(TableKind kind, std::string_view name, study::Channel channel,
                       std::size_t keyColumns) {
    std::string header = study::tableHeader(channel);
    header.pop_back(); // the newline
    TableSchema schema{kind, name, header, {}, keyColumns};
    std::string_view rest = schema.header;
    // Takes one name per turn. For "a,b" the comma is at 1, so "a" is added and two characters are
    // dropped; "b" then has no comma, is added whole, and ends the loop. The column must be added
    // before the break, or the last one would be lost.
    for (;;) {
        const std::size_t comma = rest.find(',');
        schema.columns.push_back(ruleFor(rest.substr(0, comma)));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return schema;
}

// Built on the first call and kept until the program ends, so references to a schema stay valid.
// The entries must stand in the order of TableKind, because schemaOf uses the kind as the index.
const std::array<TableSchema, TABLE_KIND_COUNT>& schemas() {
    static const std::array<TableSchema, TABLE_KIND_COUNT> all{
        makeSchema(TableKind::Runs, "runs", study::RUNS_TABLE, RUN_KEY_COLUMNS),
        makeSchema(TableKind::Steps, "steps", study::STEPS_TABLE, RUN_KEY_COLUMNS + 1),
        makeSchema(TableKind::Crystals, "crystals", study::CRYSTALS_TABLE, RUN_KEY_COLUMNS + 1),
    };
    return all;
}

} // namespace

const TableSchema& schemaOf(TableKind kind) { return schemas()[static_cast<std::size_t>(kind)]; }

// The whole line must be equal: a missing or reordered column, a stray space or a trailing
// carriage return gives nullopt.
std::optional<TableKind> kindOfHeader(std::string_view line) {
    for (const TableSchema& schema : schemas()) {
        if (line == schema.header) {
            return schema.kind;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> columnIndex(TableKind kind, std::string_view name) {
    const std::vector<ColumnRule>& columns = schemaOf(kind).columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// Runs also yields 1, but its key ends with the run, so it has no sub-row for that value to apply
// to.
std::int64_t firstSubrowKey(TableKind kind) { return kind == TableKind::Steps ? 0 : 1; }

} // namespace kristall::report
