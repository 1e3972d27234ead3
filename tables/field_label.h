#pragma once

// How a field is named wherever the programs name one: run lines and messages ("10/100/1 seed 7",
// "10/100/1 next-step 256x128 periodic seed 7", "10/100/1 saturation 3 attempts per-crystal seed
// 7") and per-field file names ("10-100-1-next-step-seed-7").

#include "simulation/laws.h"
#include "simulation/update_rule.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kristall::tables {

// A field's width and height in cells.
struct FieldSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// A field's settings as its name shows them; the update rule, the size, the edges (their place in
// EDGES_NAMES), the nucleation law, the attempts and the delay law only where the tables name
// them.
struct FieldSettings {
    std::int64_t speed = 0;
    std::int64_t crystals = 0;
    std::int64_t pause = 0;
    std::optional<UpdateRule> namedRule{};
    std::optional<FieldSize> namedSize{};
    std::optional<std::int64_t> namedEdges{};
    std::optional<NucleationLaw> namedNucleation{};
    std::optional<std::int64_t> namedAttempts{};
    std::optional<DelayLaw> namedDelays{};
};

// What separates the three settings, and the words after them.
struct LabelForm {
    char betweenSettings;
    char betweenWords;
};
inline constexpr LabelForm IN_TEXT{'/', ' '};
inline constexpr LabelForm IN_FILE_NAMES{'-', '-'};

// "S/K/P", then what is named of "RULE WIDTHxHEIGHT EDGES NUCLEATION N attempts DELAYS".
std::string settingLabel(const FieldSettings& settings, LabelForm form = IN_TEXT);
// The settings, then "seed N".
std::string fieldLabel(const FieldSettings& settings, std::int64_t seed, LabelForm form = IN_TEXT);

} // namespace kristall::tables
