#pragma once

// kristall-run's options that take a value: how the command line writes each (a number, or for
// the settings a sweep varies a series of them), and the words in which it refuses one. The
// values themselves are checked by the study's plan check (study/plan_check.h).

#include "study/plan_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::runner {

// A whole-number option, with the range it accepts.
struct NumberOption {
    const char* name; // without its dashes
    const char* valueName;
    const char* description;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t defaultValue;
    std::int64_t step;                     // the value must be a multiple of it
    std::optional<study::Setting> setting; // the plan's setting it gives, if any

    // Also accepts ranges and lists of them: the option gives a setting the sweep varies.
    bool takesSeries() const { return setting && study::numberRule(*setting).isSeries(); }

    // "--runs accepts a whole number from 1 to 2147483647": what a refusal of its value starts
    // with.
    std::string accepts() const;
};

// The whole-number options in the order --help lists them: the plan's whole-number settings and
// --frame-ms.
extern const std::array<NumberOption, study::NUMBER_RULES.size() + 1> NUMBER_OPTIONS;

// The option of a whole-number setting of the plan.
const NumberOption& optionOf(study::Setting setting);

// A series as written: a comma-separated list of numbers N, ranges A..B and stepped ranges
// A..B:S (nullopt for anything else). Whether the values lie in the setting's range is the plan
// check's to say. isSweep is set when the text is more than a single number.
std::optional<study::GivenSeries> parseSeries(std::string_view text, bool& isSweep);

// --frame-ms M: a multiple of 10 within its option's range.
extern const NumberOption& FRAME_MS_OPTION;
std::optional<std::int64_t> parseFrameMs(std::string_view text);

// --update: its value's name and what it accepts.
inline constexpr const char* UPDATE_NAME = "update";
inline constexpr const char* UPDATE_VALUE_NAME = "RULE";
extern const std::string UPDATE_DESCRIPTION;
extern const std::string UPDATE_ACCEPTS;

// --size: a comma-separated list of sizes, each N (N x N) or WxH (nullopt for anything else; the
// plan check takes each side from 1 to MAX_FIELD_SIDE). isSweep is set for more than one.
inline constexpr const char* SIZE_NAME = "size";
inline constexpr const char* SIZE_VALUE_NAME = "SIZE";
extern const std::string SIZE_DESCRIPTION;
extern const std::string SIZE_ACCEPTS;
std::optional<std::vector<std::array<std::int64_t, 2>>> parseSizes(std::string_view text,
                                                                   bool& isSweep);

// --edges: its value's name and what it accepts.
inline constexpr const char* EDGES_NAME = "edges";
inline constexpr const char* EDGES_VALUE_NAME = "EDGES";
extern const std::string EDGES_DESCRIPTION;
extern const std::string EDGES_ACCEPTS;

// --nucleation and --delays: their values' names and what they accept.
inline constexpr const char* NUCLEATION_NAME = "nucleation";
inline constexpr const char* NUCLEATION_VALUE_NAME = "LAW";
extern const std::string NUCLEATION_DESCRIPTION;
extern const std::string NUCLEATION_ACCEPTS;
inline constexpr const char* DELAYS_NAME = "delays";
inline constexpr const char* DELAYS_VALUE_NAME = "LAW";
extern const std::string DELAYS_DESCRIPTION;
extern const std::string DELAYS_ACCEPTS;

// --part: K/N, whole numbers (nullopt for anything else; the plan check takes 1 <= K <= N <=
// MAX_PARTS).
inline constexpr const char* PART_NAME = "part";
inline constexpr const char* PART_VALUE_NAME = "K/N";
extern const std::string PART_DESCRIPTION;
extern const std::string PART_ACCEPTS;
std::optional<std::array<std::int64_t, 2>> parsePart(std::string_view text);

} // namespace kristall::runner
