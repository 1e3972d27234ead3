#pragma once

// The cells that name a setting, leading every table the report writes: speed, crystals and
// pause, then the update rule where the study names it. Said once, so that a further part of a
// setting is written everywhere once it is written here.

#include "report/table_row.h"

#include <string>

namespace kristall::report {

// "speed,crystals,pause" or "speed,crystals,pause,update", without a comma after.
std::string settingHeader(bool namesUpdateRule);

// The setting's cells in the header's order, without a comma after.
void appendSettingCells(std::string& text, const Setting& setting, bool namesUpdateRule);

} // namespace kristall::report
