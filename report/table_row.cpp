#include "report/table_row.h"

#include "tables/cell_text.h"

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

RunKey Row::runKey() const { return RunKey::of(whole.data()); }

Setting Row::setting() const { return runKey().setting(); }

std::string settingLabel(const Setting& setting, bool namesUpdateRule) {
    std::string label = integerText(setting.speed) + '/' + integerText(setting.crystals) + '/' +
                        integerText(setting.pause);
    if (namesUpdateRule) {
        label += ' ';
        label += UPDATE_RULE_NAMES[static_cast<std::size_t>(setting.update)];
    }
    return label;
}

std::string runLabel(const RunKey& key, bool namesUpdateRule) {
    return settingLabel(key.setting(), namesUpdateRule) + " seed " +
           integerText(key.values[tables::SEED_COLUMN]) + " run " +
           integerText(key.values[tables::RUN_COLUMN]);
}

} // namespace kristall::report
