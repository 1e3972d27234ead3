#pragma once

// The cells that name a setting, leading every table the report writes: speed, crystals and
// pause, then the update rule, the field's width and height, its edges, the nucleation law, the
// attempts and the delay law where the study names them, as the run key of the tables read names
// them. Said once, so that a further part of a
// setting is written everywhere once it is written here.

#include "report/table_row.h"

#include <string>

namespace kristall::report {

// "speed,crystals,pause", then what is named of "update", "width,height", "edges", "nucleation",
// "attempts" and "delays", without a comma after.
std::string settingHeader(NamedColumns named);

// The setting's cells in the header's order, without a comma after.
void appendSettingCells(std::string& text, const Setting& setting, NamedColumns named);

} // namespace kristall::report
