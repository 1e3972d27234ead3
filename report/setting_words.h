#pragma once

// A setting as the figure names it, in words: "speed 10, crystals 100, pause 9". Every label of a
// setting, or of a group of settings, is made here, so that a further part of a setting is named
// everywhere once it is named here. And counts of things in words: "4 settings".

#include "report/table_row.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kristall::report {

// A setting's numeric parameters, in field order.
struct SettingParameter {
    const char* name;      // as in the tables and the labels
    const char* axisTitle; // an axis of its values, with its unit
    std::int64_t Setting::*member;
};
inline constexpr std::array<SettingParameter, 3> SETTING_PARAMETERS{{
    {"speed", "speed (steps)", &Setting::speed},
    {"crystals", "crystals (most seeded)", &Setting::crystals},
    {"pause", "pause (steps)", &Setting::pause},
}};

// "speed 10, crystals 100, pause 9", and where the study names the update rule, the rule after
// them: "speed 10, crystals 100, pause 9, next-step". With leftOut, the index of a parameter in
// SETTING_PARAMETERS, the words without it: "crystals 100, pause 9" for a group of settings that
// differ in the speed alone.
std::string settingWords(const Setting& setting, bool namesUpdateRule,
                         std::optional<std::size_t> leftOut = std::nullopt);

// "4 settings", "1 setting": count and noun, which takes an s unless the count is 1.
std::string countedWords(std::int64_t count, const char* noun);

} // namespace kristall::report
