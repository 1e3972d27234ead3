/*
 * Writes the leading cells of a table row that name a setting, once as column names and once as
 * values. Both go through forNamedColumns, which walks the run key up to the seed and skips the
 * columns not named, so a header and its rows line up as long as both are given the same
 * NamedColumns.
 */
#include "report/setting_cells.h"

#include "tables/cell_text.h"

#include <array>

namespace kristall::report {
namespace {

// A setting is the run key's columns before the seed.
constexpr std::size_t SETTING_COLUMNS = tables::SEED_COLUMN;

std::array<std::int64_t, SETTING_COLUMNS> valuesOf(const Setting& setting) {
    // Each value goes to its column's index in the run key, where appendSettingCells looks it up.
    // A column before the seed that is not filled here would be written as value 0.
    std::array<std::int64_t, SETTING_COLUMNS> values{};
    values[tables::SPEED_COLUMN] = setting.speed;
    values[tables::CRYSTALS_COLUMN] = setting.crystals;
    values[tables::PAUSE_COLUMN] = setting.pause;
    values[tables::UPDATE_COLUMN] = setting.update;
    values[tables::WIDTH_COLUMN] = setting.field.width;
    values[tables::HEIGHT_COLUMN] = setting.field.height;
    values[tables::EDGES_COLUMN] = setting.field.edges;
    values[tables::NUCLEATION_COLUMN] = setting.nucleation;
    values[tables::ATTEMPTS_COLUMN] = setting.attempts;
    values[tables::DELAYS_COLUMN] = setting.delays;
    return values;
}

// Calls write(rule, position, first) for each of the setting's columns that named holds, in
// order.
template <typename Write> void forNamedColumns(NamedColumns named, const Write& write) {
    // A default form is passed, so the choice rests on named and not on one table's columns.
    const tables::TableForm form = named.in({});
    // Cleared only once a column is written, so skipped columns leave no stray comma.
    bool first = true;
    for (std::size_t c = 0; c < SETTING_COLUMNS; ++c) {
        if (form.holds(tables::RUN_KEY[c].presence)) {
            write(tables::RUN_KEY[c], c, first);
            first = false;
        }
    }
}

} // namespace

std::string settingHeader(NamedColumns named) {
    std::string header;
    forNamedColumns(named, [&](const tables::ColumnRule& rule, std::size_t, bool first) {
        header += first ? "" : ",";
        header += rule.name;
    });
    return header;
}

void appendSettingCells(std::string& text, const Setting& setting, NamedColumns named) {
    const std::array<std::int64_t, SETTING_COLUMNS> values = valuesOf(setting);
    forNamedColumns(named, [&](const tables::ColumnRule& rule, std::size_t c, bool first) {
        text += first ? "" : ",";
        if (rule.type == tables::CellType::Word) {
            // A word column's value is an index into its words and must lie within them.
            text += rule.words[static_cast<std::size_t>(values[c])];
        } else {
            tables::appendInteger(text, values[c]);
        }
    });
}

} // namespace kristall::report
