#pragma once

// What kristall-run's options that take a value accept, and the words in which a value is
// refused. The command line reads its options through these rules, and the Python module checks
// its arguments by the same ones, so that both accept the same values and refuse the others
// alike. Plain C++: no command-line library.

#include "simulation/update_rule.h"
#include "study/plan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::runner {

// The smallest and largest number of worker threads.
inline constexpr std::int64_t MIN_JOBS = 1;
inline constexpr std::int64_t MAX_JOBS = 256;

// A whole-number option, with the range it accepts.
struct NumberOption {
    const char* name; // without its dashes
    const char* valueName;
    const char* description;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t defaultValue;
    bool takesRange;   // also accepts A..B
    std::int64_t step; // the value must be a multiple of it

    // "--runs accepts a whole number from 1 to 2147483647": what a refusal of its value starts
    // with.
    std::string accepts() const;
    // value lies in the range and is a multiple of step.
    bool allows(std::int64_t value) const;
};

enum NumberOptionIndex : std::size_t {
    SPEED,
    CRYSTALS,
    PAUSE,
    RUNS,
    STOP_AFTER,
    SEED,
    JOBS,
    EVERY,
    FRAME_MS,
    NUMBER_OPTION_COUNT
};

extern const std::array<NumberOption, NUMBER_OPTION_COUNT> NUMBER_OPTIONS;

// The option of that name (without dashes), if it is one of NUMBER_OPTIONS.
const NumberOption* numberOptionNamed(std::string_view name);

// The refusal of the text given for an option: what the option accepts, then the text
// ("--speed accepts ..., not \"25\"").
std::string refusal(std::string_view accepts, std::string_view given);

// text as a value of option: a number, or for the options that take one, a range A..B with
// A <= B (isRange is then set). nullopt when option does not accept it.
std::optional<study::ValueRange> parseValue(std::string_view text, const NumberOption& option,
                                            bool& isRange);

// --update: its value's name, what it accepts, and the rules of a list such as
// "next-step,in-place", each once, in the order of the rules (nullopt for a name that is no
// rule).
inline constexpr const char* UPDATE_NAME = "update";
inline constexpr const char* UPDATE_VALUE_NAME = "RULE";
extern const std::string UPDATE_DESCRIPTION;
extern const std::string UPDATE_ACCEPTS;
std::optional<std::vector<UpdateRule>> parseUpdateRules(std::string_view text);

// --part: K/N, whole numbers with 1 <= K <= N <= MAX_PARTS.
inline constexpr std::int64_t MAX_PARTS = 1'000'000;
inline constexpr const char* PART_NAME = "part";
inline constexpr const char* PART_VALUE_NAME = "K/N";
extern const std::string PART_DESCRIPTION;
extern const std::string PART_ACCEPTS;
std::optional<study::Part> parsePart(std::string_view text);

// The number of threads when --jobs is not given: one per processor the process may run on.
int processorCount();

} // namespace kristall::runner
