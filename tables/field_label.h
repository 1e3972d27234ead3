#pragma once

// How a field is named wherever the programs name one: run lines and messages ("10/100/1 seed 7",
// "10/100/1 next-step seed 7") and per-field file names ("10-100-1-next-step-seed-7").

#include "simulation/update_rule.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kristall::tables {

// A field's settings as its name shows them; the update rule only where the tables name it.
struct FieldSettings {
    std::int64_t speed = 0;
    std::int64_t crystals = 0;
    std::int64_t pause = 0;
    std::optional<UpdateRule> namedRule;
};

// What separates the three settings, and the words after them.
struct LabelForm {
    char betweenSettings;
    char betweenWords;
};
inline constexpr LabelForm IN_TEXT{'/', ' '};
inline constexpr LabelForm IN_FILE_NAMES{'-', '-'};

// "S/K/P", "S/K/P RULE" with the rule named.
std::string settingLabel(const FieldSettings& settings, LabelForm form = IN_TEXT);
// The settings, then "seed N".
std::string fieldLabel(const FieldSettings& settings, std::int64_t seed, LabelForm form = IN_TEXT);

} // namespace kristall::tables
