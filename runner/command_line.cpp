#include "runner/command_line.h"

#include "cli/command_line.h"
#include "runner/runner_outputs.h"
#include "runner/whole_number.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace kristall::runner {

namespace {

using study::ValueRange;

// A whole-number option, with the range it accepts.
struct NumberOption {
    const char* name;
    const char* valueName;
    const char* description;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t defaultValue;
    bool takesRange;   // also accepts A..B
    std::int64_t step; // the value must be a multiple of it

    std::string accepts() const {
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
};

constexpr std::int64_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t UINT32_LIMIT = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t MAX_EVERY = 1'000'000;
constexpr std::int64_t MIN_FRAME_MS = 10;
constexpr std::int64_t MAX_FRAME_MS = 10'000;
constexpr std::int64_t DEFAULT_FRAME_MS = 40;
// A GIF keeps a frame's time in hundredths of a second.
constexpr std::int64_t FRAME_MS_STEP = 10;
constexpr std::int64_t MAX_PARTS = 1'000'000;

enum NumberOptionIndex {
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

constexpr std::array<NumberOption, NUMBER_OPTION_COUNT> NUMBER_OPTIONS{{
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

constexpr const char* PART_NAME = "part";
constexpr const char* PART_VALUE_NAME = "K/N";
const std::string PART_DESCRIPTION =
    "Play only part K of N of the sweep's fields: numbered 0, 1, 2, ... in the sweep's order, "
    "field i falls into part (i mod N) + 1, so the N parts together play every field once. "
    "Lines and files name their fields. 1 <= K <= N <= " +
    std::to_string(MAX_PARTS) + ".";
const std::string PART_ACCEPTS =
    "--part accepts K/N, whole numbers with 1 <= K <= N <= " + std::to_string(MAX_PARTS) +
    " (the K-th of N parts)";

constexpr const char* UPDATE_NAME = "update";
constexpr const char* UPDATE_VALUE_NAME = "RULE";
const std::string UPDATE_DESCRIPTION =
    "How a step's sweep treats the cells it claims: in-place (the window's rule: a cell claimed "
    "ahead of the sweep is processed in the same sweep) or next-step (a claimed cell joins the "
    "front for the next step). A list such as in-place,next-step plays each field with both. "
    "Default in-place; when given, the tables have an update column.";
const std::string UPDATE_ACCEPTS =
    "--update accepts in-place or next-step, or both as in-place,next-step";

const char* const DESCRIPTION =
    "Plays crystal growth runs on the 500 x 500 field without a window.\n\n"
    "After each run one line is printed:\n"
    "  run R: steps S, crystals K, cells C, finished\n"
    "with 'stopped' in place of 'finished' when --stop-after cut the run. When --speed,\n"
    "--crystals, --pause or --seed is a range A..B, every combination (a field) is played,\n"
    "and each line starts with its field, as in '10/100/1 seed 7 run 1: ...'.";

std::optional<std::int64_t> parseWholeNumber(std::string_view text, const NumberOption& option) {
    const std::optional<std::int64_t> value = wholeNumber(text);
    if (!value || *value < option.minimum || *value > option.maximum || *value % option.step != 0) {
        return std::nullopt;
    }
    return value;
}

// A number, or for the options that take one, a range A..B with A <= B.
std::optional<ValueRange> parseValue(std::string_view text, const NumberOption& option,
                                     bool& isRange) {
    constexpr std::string_view SEPARATOR = "..";
    const std::size_t at = text.find(SEPARATOR);
    if (at == std::string_view::npos || !option.takesRange) {
        const std::optional<std::int64_t> value = parseWholeNumber(text, option);
        return value ? std::optional(ValueRange{*value, *value}) : std::nullopt;
    }
    const std::optional<std::int64_t> first = parseWholeNumber(text.substr(0, at), option);
    const std::optional<std::int64_t> last =
        parseWholeNumber(text.substr(at + SEPARATOR.size()), option);
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    isRange = true;
    return ValueRange{*first, *last};
}

// The rules of a list such as "next-step,in-place", each once, in the order of the rules.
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

} // namespace

cli::Parsed<RunnerCommand> parseCommandLine(int argc, const char* const* argv, int defaultJobs) {
    cli::CommandLine line(PROGRAM.name(), DESCRIPTION);
    for (const NumberOption& option : NUMBER_OPTIONS) {
        std::string description = std::string(option.description) + " From " +
                                  std::to_string(option.minimum) + " to " +
                                  std::to_string(option.maximum);
        if (option.takesRange) {
            description += ", or a range A..B";
        }
        if (option.defaultValue > 0 || option.minimum == 0) {
            description += ", default " + std::to_string(option.defaultValue);
        }
        line.addOption(option.name, option.valueName, description + ".", option.accepts());
    }
    line.addOption(UPDATE_NAME, UPDATE_VALUE_NAME, UPDATE_DESCRIPTION, UPDATE_ACCEPTS);
    line.addOption(PART_NAME, PART_VALUE_NAME, PART_DESCRIPTION, PART_ACCEPTS);
    const std::vector<output::OutputDeclaration>& outputs = runnerOutputDeclarations();
    line.addOutputs(outputs);
    if (auto stop = line.parse(argc, argv)) {
        return std::visit([](auto&& answer) -> cli::Parsed<RunnerCommand> { return answer; },
                          std::move(*stop));
    }

    std::array<ValueRange, NUMBER_OPTION_COUNT> values{};
    bool sweep = false;
    for (std::size_t i = 0; i < NUMBER_OPTIONS.size(); ++i) {
        const NumberOption& option = NUMBER_OPTIONS[i];
        values[i] = {option.defaultValue, option.defaultValue};
        const std::string* text = line.value(option.name);
        if (text == nullptr) {
            continue;
        }
        const std::optional<ValueRange> value = parseValue(*text, option, sweep);
        if (!value) {
            return cli::UsageError{option.accepts() + ", not \"" + *text + "\""};
        }
        values[i] = *value;
    }

    RunnerCommand command;
    study::StudyPlan& plan = command.plan;
    plan.sweep.speed = values[SPEED];
    plan.sweep.crystals = values[CRYSTALS];
    plan.sweep.pause = values[PAUSE];
    plan.sweep.seed = values[SEED];
    if (const std::string* text = line.value(UPDATE_NAME)) {
        const std::optional<std::vector<UpdateRule>> rules = parseUpdateRules(*text);
        if (!rules) {
            return cli::UsageError{UPDATE_ACCEPTS + ", not \"" + *text + "\""};
        }
        plan.sweep.updates = *rules;
        plan.sweep.namesUpdateRule = true;
        plan.tableForm.updateRule = true;
        sweep = sweep || rules->size() > 1;
    }
    if (const std::string* text = line.value(PART_NAME)) {
        const std::optional<study::Part> part = parsePart(*text);
        if (!part) {
            return cli::UsageError{PART_ACCEPTS + ", not \"" + *text + "\""};
        }
        plan.sweep.part = *part;
        sweep = true;
    }
    plan.sweep.namesFields = sweep;
    plan.runs = static_cast<std::int32_t>(values[RUNS].first);
    plan.stopAfter = static_cast<std::int32_t>(values[STOP_AFTER].first);
    plan.jobs = line.value("jobs") != nullptr ? static_cast<int>(values[JOBS].first) : defaultJobs;
    plan.every = static_cast<std::int32_t>(values[EVERY].first);
    command.frameMs = static_cast<std::int32_t>(values[FRAME_MS].first);

    auto paths = line.outputPaths(outputs);
    if (auto* error = std::get_if<cli::UsageError>(&paths)) {
        return *error;
    }
    command.outputs = std::get<std::vector<std::string>>(std::move(paths));
    return command;
}

} // namespace kristall::runner
