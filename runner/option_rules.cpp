#include "runner/option_rules.h"

#include "runner/whole_number.h"

#include <algorithm>
#include <limits>
#include <sched.h>
#include <thread>

namespace kristall::runner {

namespace {

constexpr std::int64_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t UINT32_LIMIT = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t MAX_EVERY = 1'000'000;
constexpr std::int64_t MIN_FRAME_MS = 10;
constexpr std::int64_t MAX_FRAME_MS = 10'000;
constexpr std::int64_t DEFAULT_FRAME_MS = 40;
// A GIF keeps a frame's time in hundredths of a second.
constexpr std::int64_t FRAME_MS_STEP = 10;

std::optional<std::int64_t> parseWholeNumber(std::string_view text, const NumberOption& option) {
    const std::optional<std::int64_t> value = wholeNumber(text);
    if (!value || !option.allows(*value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

const std::array<NumberOption, NUMBER_OPTION_COUNT> NUMBER_OPTIONS{{
    {"speed", "N", "Max Speeddiff: speeds are drawn from 0 to N - 1.", SPEED_RANGE.minimum,
     SPEED_RANGE.maximum, SPEED_RANGE.initial, true, 1},
    {"crystals", "N", "Max. Anz. K-Punkte: at most N crystals per run.",
     CRYSTAL_COUNT_RANGE.minimum, CRYSTAL_COUNT_RANGE.maximum, CRYSTAL_COUNT_RANGE.initial, true,
     1},
    {"pause", "N", "Pause zw. KrisStart: a seed is tried every N steps.", PAUSE_RANGE.minimum,
     PAUSE_RANGE.maximum, PAUSE_RANGE.initial, true, 1},
    {"runs", "N", "Play N runs per field on one continuing random sequence.", 1, INT32_LIMIT, 1,
     false, 1},
    {"stop-after", "S", "Cut every run after S steps (default: play each run to its end).", 0,
     INT32_LIMIT, INT32_LIMIT, false, 1},
    {"seed", "N", "Seed the random generator with N; 0 gives the window's sequence.", 0,
     UINT32_LIMIT, Random::DEFAULT_SEED, true, 1},
    {"jobs", "N", "Play fields on N threads (default: one per processor).", MIN_JOBS, MAX_JOBS, 0,
     false, 1},
    {"every", "N", "Movie frames after every N-th step (and after each run's start and end).", 1,
     MAX_EVERY, 1, false, 1},
    {"frame-ms", "M", "Show each movie frame for M milliseconds.", MIN_FRAME_MS, MAX_FRAME_MS,
     DEFAULT_FRAME_MS, false, FRAME_MS_STEP},
}};

const std::string UPDATE_DESCRIPTION =
    "How a step's sweep treats the cells it claims: in-place (the window's rule: a cell claimed "
    "ahead of the sweep is processed in the same sweep) or next-step (a claimed cell joins the "
    "front for the next step). A list such as in-place,next-step plays each field with both. "
    "Default in-place; when given, the tables have an update column.";
const std::string UPDATE_ACCEPTS =
    "--update accepts in-place or next-step, or both as in-place,next-step";

const std::string PART_DESCRIPTION =
    "Play only part K of N of the sweep's fields: numbered 0, 1, 2, ... in the sweep's order, "
    "field i falls into part (i mod N) + 1, so the N parts together play every field once. "
    "Lines and files name their fields. 1 <= K <= N <= " +
    std::to_string(MAX_PARTS) + ".";
const std::string PART_ACCEPTS =
    "--part accepts K/N, whole numbers with 1 <= K <= N <= " + std::to_string(MAX_PARTS) +
    " (the K-th of N parts)";

std::string NumberOption::accepts() const {
    std::string text = "--" + std::string(name);
    if (step > 1) {
        text += " accepts a multiple of " + std::to_string(step) + " from ";
    } else {
        text += " accepts a whole number from ";
    }
    text += std::to_string(minimum) + " to " + std::to_string(maximum);
    if (takesRange) {
        text += " or a range A..B of them with A <= B";
    }
    return text;
}

bool NumberOption::allows(std::int64_t value) const {
    return value >= minimum && value <= maximum && value % step == 0;
}

const NumberOption* numberOptionNamed(std::string_view name) {
    const auto* found =
        std::find_if(NUMBER_OPTIONS.begin(), NUMBER_OPTIONS.end(),
                     [&](const NumberOption& option) { return option.name == name; });
    return found == NUMBER_OPTIONS.end() ? nullptr : found;
}

std::string refusal(std::string_view accepts, std::string_view given) {
    return std::string(accepts) + ", not \"" + std::string(given) + "\"";
}

std::optional<study::ValueRange> parseValue(std::string_view text, const NumberOption& option,
                                            bool& isRange) {
    constexpr std::string_view SEPARATOR = "..";
    const std::size_t at = text.find(SEPARATOR);
    if (at == std::string_view::npos || !option.takesRange) {
        const std::optional<std::int64_t> value = parseWholeNumber(text, option);
        return value ? std::optional(study::ValueRange{*value, *value}) : std::nullopt;
    }
    const std::optional<std::int64_t> first = parseWholeNumber(text.substr(0, at), option);
    const std::optional<std::int64_t> last =
        parseWholeNumber(text.substr(at + SEPARATOR.size()), option);
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    isRange = true;
    return study::ValueRange{*first, *last};
}

std::optional<std::vector<UpdateRule>> parseUpdateRules(std::string_view text) {
    std::array<bool, UPDATE_RULE_COUNT> named{};
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::optional<UpdateRule> rule = updateRuleNamed(text.substr(0, comma));
        if (!rule) {
            return std::nullopt;
        }
        named[static_cast<std::size_t>(*rule)] = true;
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    std::vector<UpdateRule> rules;
    for (std::size_t i = 0; i < UPDATE_RULE_COUNT; ++i) {
        if (named[i]) {
            rules.push_back(static_cast<UpdateRule>(i));
        }
    }
    return rules;
}

std::optional<study::Part> parsePart(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> number = wholeNumber(text.substr(0, slash));
    const std::optional<std::int64_t> count = wholeNumber(text.substr(slash + 1));
    if (!number || !count || *number < 1 || *number > *count || *count > MAX_PARTS) {
        return std::nullopt;
    }
    return study::Part{*number, *count};
}

int processorCount() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace kristall::runner
