#include "report/table_row.h"

#include "tables/cell_text.h"
#include "tables/field_label.h"

#include <algorithm>

namespace kristall::report {

using tables::integerText;

RowKey Row::key() const {
    RowKey key;
    std::copy_n(whole.begin(), table->keyColumns, key.values.begin());
    return key;
}

RunKey RunKey::of(const std::int64_t* columns) {
    RunKey key;
    std::copy_n(columns, key.values.size(), key.values.begin());
    return key;
}

Setting RunKey::setting() const {
    return {values[tables::SPEED_COLUMN], values[tables::CRYSTALS_COLUMN],
            values[tables::PAUSE_COLUMN], values[tables::UPDATE_COLUMN]};
}

namespace {

tables::FieldSettings namedSettings(const Setting& setting, bool namesUpdateRule) {
    return {setting.speed, setting.crystals, setting.pause,
            namesUpdateRule ? std::optional(static_cast<UpdateRule>(setting.update))
                            : std::nullopt};
}

} // namespace

RunKey Row::runKey() const { return RunKey::of(whole.data()); }

Setting Row::setting() const { return runKey().setting(); }

std::string settingLabel(const Setting& setting, bool namesUpdateRule) {
    return tables::settingLabel(namedSettings(setting, namesUpdateRule));
}

std::string runLabel(const RunKey& key, bool namesUpdateRule) {
    return tables::fieldLabel(namedSettings(key.setting(), namesUpdateRule),
                              key.values[tables::SEED_COLUMN]) +
           " run " + integerText(key.values[tables::RUN_COLUMN]);
}

} // namespace kristall::report
