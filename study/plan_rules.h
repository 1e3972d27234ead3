#pragma once

// The settings a study plan holds and the whole numbers each accepts: the one statement of them
// that every caller (kristall-run's command line, the Python module) checks its plan by.

#include "simulation/field_shape.h"
#include "simulation/laws.h"
#include "simulation/random.h"
#include "simulation/settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace kristall::study {

// Every setting of a plan that a caller gives; a refusal names one of them.
enum class Setting : std::uint8_t {
    Speed,
    Crystals,
    Pause,
    Seed,
    Attempts,
    Runs,
    StopAfter,
    Jobs,
    Every,
    Update,
    Part,
    Size,
    Edges,
    Nucleation,
    Delays,
};

// The settings a sweep varies, each over a series of values: the first SERIES_SETTING_COUNT of
// Setting.
inline constexpr std::size_t SERIES_SETTING_COUNT = 5;

// A whole-number setting and the values it accepts.
struct NumberRule {
    Setting setting;
    std::string_view name; // as kristall-run's option names it, without dashes
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t defaultValue;

    constexpr bool allows(std::int64_t value) const { return value >= minimum && value <= maximum; }
    constexpr bool isSeries() const {
        return static_cast<std::size_t>(setting) < SERIES_SETTING_COUNT;
    }
};

inline constexpr std::int64_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int64_t UINT32_LIMIT = std::numeric_limits<std::uint32_t>::max();
inline constexpr std::int64_t MIN_JOBS = 1;
inline constexpr std::int64_t MAX_JOBS = 256;
inline constexpr std::int64_t MAX_EVERY = 1'000'000;
// A field's width and height each lie from 1 to this.
inline constexpr std::int64_t MAX_FIELD_SIDE = MAX_SIDE;
// A sweep is cut into at most this many parts.
inline constexpr std::int64_t MAX_PARTS = 1'000'000;

// The whole-number settings in the order of Setting, the series first.
inline constexpr std::array<NumberRule, 9> NUMBER_RULES{{
    {Setting::Speed, "speed", SPEED_RANGE.minimum, SPEED_RANGE.maximum, SPEED_RANGE.initial},
    {Setting::Crystals, "crystals", CRYSTAL_COUNT_RANGE.minimum, MAX_CRYSTALS,
     CRYSTAL_COUNT_RANGE.initial},
    {Setting::Pause, "pause", PAUSE_RANGE.minimum, PAUSE_RANGE.maximum, PAUSE_RANGE.initial},
    {Setting::Seed, "seed", 0, UINT32_LIMIT, Random::DEFAULT_SEED},
    {Setting::Attempts, "attempts", 1, MAX_ATTEMPTS, 1},
    {Setting::Runs, "runs", 1, INT32_LIMIT, 1},
    {Setting::StopAfter, "stop-after", 0, INT32_LIMIT, INT32_LIMIT},
    {Setting::Jobs, "jobs", MIN_JOBS, MAX_JOBS, 0},
    {Setting::Every, "every", 1, MAX_EVERY, 1},
}};

constexpr const NumberRule& numberRule(Setting setting) {
    return NUMBER_RULES[static_cast<std::size_t>(setting)];
}

static_assert(
    [] {
        for (std::size_t i = 0; i < NUMBER_RULES.size(); ++i) {
            if (static_cast<std::size_t>(NUMBER_RULES[i].setting) != i) {
                return false;
            }
        }
        return true;
    }(),
    "NUMBER_RULES lists the settings in the order of Setting");

// The number of threads when none is asked for: one per processor the process may run on.
int processorCount();

} // namespace kristall::study
