#include "report/setting_cells.h"

#include "tables/cell_text.h"

namespace kristall::report {

std::string settingHeader(bool namesUpdateRule) {
    return namesUpdateRule ? "speed,crystals,pause,update" : "speed,crystals,pause";
}

void appendSettingCells(std::string& text, const Setting& setting, bool namesUpdateRule) {
    tables::appendInteger(text, setting.speed);
    text += ',';
    tables::appendInteger(text, setting.crystals);
    text += ',';
    tables::appendInteger(text, setting.pause);
    if (namesUpdateRule) {
        text += ',';
        text += UPDATE_RULE_NAMES[static_cast<std::size_t>(setting.update)];
    }
}

} // namespace kristall::report
