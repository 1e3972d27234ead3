/*
 * Narrows a parsed row step by step: the row's leading values become a run key, the run key a
 * setting, and a run key or setting the label used in messages. This relies on the run's columns
 * standing first in every row.
 */
#include "report/table_row.h"

#include "tables/cell_text.h"
#include "tables/field_label.h"

#include <algorithm>

namespace kristall::report {

using tables::integerText;

RowKey Row::key() const {
    RowKey key;
    // The table sets how many values are copied. The rest stay 0, so two keys of one table differ
    // only in their key columns. table must be set first.
    std::copy_n(whole.begin(), table->keyColumns, key.values.begin());
    return key;
}

RunKey RunKey::of(const std::int64_t* columns) {
    RunKey key;
    // columns must point at no fewer values than the key holds.
    std::copy_n(columns, key.values.size(), key.values.begin());
    return key;
}

Setting RunKey::setting() const {
    return {
        values[tables::SPEED_COLUMN],
        values[tables::CRYSTALS_COLUMN],
        values[tables::PAUSE_COLUMN],
        values[tables::UPDATE_COLUMN],
        {values[tables::WIDTH_COLUMN], values[tables::HEIGHT_COLUMN], values[tables::EDGES_COLUMN]},
        values[tables::NUCLEATION_COLUMN],
        values[tables::ATTEMPTS_COLUMN],
        values[tables::DELAYS_COLUMN]};
}

namespace {

// A part that is not named stays as FieldSettings starts it, whatever value setting holds for it.
// The casts check nothing, so the stored numbers must already be valid for their enums.
tables::FieldSettings namedSettings(const Setting& setting, NamedColumns named) {
    tables::FieldSettings settings{setting.speed, setting.crystals, setting.pause};
    if (named.updateRule) {
        settings.namedRule = static_cast<UpdateRule>(setting.update);
    }
    if (named.size) {
        settings.namedSize = tables::FieldSize{setting.field.width, setting.field.height};
    }
    if (named.edges) {
        settings.namedEdges = setting.field.edges;
    }
    if (named.nucleation) {
        settings.namedNucleation = static_cast<NucleationLaw>(setting.nucleation);
    }
    if (named.attempts) {
        settings.namedAttempts = setting.attempts;
    }
    if (named.delays) {
        settings.namedDelays = static_cast<DelayLaw>(setting.delays);
    }
    return settings;
}

} // namespace

RunKey Row::runKey() const { return RunKey::of(whole.data()); }

Setting Row::setting() const { return runKey().setting(); }

std::string settingLabel(const Setting& setting, NamedColumns named) {
    return tables::settingLabel(namedSettings(setting, named));
}

std::string runLabel(const RunKey& key, NamedColumns named) {
    return tables::fieldLabel(namedSettings(key.setting(), named),
                              key.values[tables::SEED_COLUMN]) +
           " run " + integerText(key.values[tables::RUN_COLUMN]);
}

} // namespace kristall::report
