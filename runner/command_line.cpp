#include "runner/command_line.h"

#include "runner/whole_number.h"
#include "study/plot_format.h"

#include <CLI/CLI.hpp>

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace kristall::runner {

namespace {

using study::ValueRange;

// An argument can never hold a NUL byte, so this stands for an option given without a value.
const std::string NO_VALUE(1, '\0');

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

// An option naming a file or folder to write.
struct PathOption {
    const char* name;
    const char* valueName;
    const char* description;
    const char* accepts;
    std::string RunnerCommand::*member;
    bool standardOutputAllowed; // "-" is the standard output
};

enum PathOptionIndex {
    PNG,
    RUNS_CSV,
    STEPS_CSV,
    CRYSTALS_CSV,
    GIF,
    FRAMES,
    PLOT,
    PATH_OPTION_COUNT
};

const std::array<PathOption, PATH_OPTION_COUNT> PATH_OPTIONS{{
    {"png", "FILE",
     "Write the picture after the last run to FILE (with several fields, one per field, named "
     "FILE-S-K-P-seed-N).",
     "--png accepts the path of the PNG file to write", &RunnerCommand::pngPath, false},
    {"runs-csv", "FILE", "Write a table with a row per run to FILE (- for standard output).",
     "--runs-csv accepts the path of the CSV file to write, or - for standard output",
     &RunnerCommand::runsCsvPath, true},
    {"steps-csv", "FILE", "Write a table with a row per step to FILE (- for standard output).",
     "--steps-csv accepts the path of the CSV file to write, or - for standard output",
     &RunnerCommand::stepsCsvPath, true},
    {"crystals-csv", "FILE",
     "Write a table with a row per crystal to FILE (- for standard output).",
     "--crystals-csv accepts the path of the CSV file to write, or - for standard output",
     &RunnerCommand::crystalsCsvPath, true},
    {"gif", "FILE",
     "Write an animated GIF of the growth to FILE (with several fields, one per field).",
     "--gif accepts the path of the GIF file to write", &RunnerCommand::gifPath, false},
    {"frames", "DIR", "Write the movie's frames as PNG files into the existing folder DIR.",
     "--frames accepts the path of an existing folder", &RunnerCommand::framesFolder, false},
    {"plot", "FILE",
     "Draw the growth curves and the Avrami plot to FILE (.svg, .png or .pdf), through "
     "kristall-report.",
     "--plot accepts the path of the .svg, .png or .pdf file to write", &RunnerCommand::plotPath,
     false},
}};

constexpr const char* HELP_NAMES = "-h,-?,--help,--help-all";
constexpr const char* HELP_DESCRIPTION = "Displays help on commandline options.";

const char* const DESCRIPTION =
    "Plays crystal growth runs on the 500 x 500 field without a window.\n\n"
    "After each run one line is printed:\n"
    "  run R: steps S, crystals K, cells C, finished\n"
    "with 'stopped' in place of 'finished' when --stop-after cut the run. When --speed,\n"
    "--crystals, --pause or --seed is a range A..B, every combination (a field) is played,\n"
    "and each line starts with its field, as in '10/100/1 seed 7 run 1: ...'.";

std::string listOfOptions() {
    std::string names;
    for (const NumberOption& option : NUMBER_OPTIONS) {
        names += "--" + std::string(option.name) + ", ";
    }
    names += "--" + std::string(PART_NAME) + ", ";
    for (const PathOption& option : PATH_OPTIONS) {
        names += "--" + std::string(option.name) + ", ";
    }
    return names + "--help";
}

// The usage line first, then what the program does, then CLI11's list of the options.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_description(const CLI::App*) const override { return {}; }
    std::string make_usage(const CLI::App* app, std::string) const override {
        return "Usage: " + std::string(PROGRAM_NAME) + " [options]\n" + app->get_description() +
               "\n";
    }
};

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

// The name of an unknown option as given: "--colour=3" is the option --colour.
std::string optionName(const std::string& argument) {
    return argument.substr(0, argument.find('='));
}

bool looksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument.front() == '-';
}

// Every option takes one value; a missing one reaches us as NO_VALUE, so that the missing value
// is told apart from an empty one and named by the option it belongs to.
CLI::Option* addValueOption(CLI::App& app, const std::string& name, const std::string& valueName,
                            const std::string& description) {
    return app.add_option("--" + name, description)
        ->option_text("<" + valueName + ">")
        ->expected(0, 1)
        ->default_str(NO_VALUE)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The value of an option that was given (the last one when given more than once).
const std::string& valueOf(const CLI::Option& option) { return option.results().back(); }

} // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv, int defaultJobs) {
    CLI::App app(DESCRIPTION, PROGRAM_NAME);
    app.set_help_flag();
    app.allow_extras();
    app.formatter(std::make_shared<HelpFormatter>());
    CLI::Option* help = app.add_flag(HELP_NAMES)->description(HELP_DESCRIPTION);

    std::array<CLI::Option*, NUMBER_OPTION_COUNT> numberOptions{};
    for (std::size_t i = 0; i < NUMBER_OPTIONS.size(); ++i) {
        const NumberOption& option = NUMBER_OPTIONS[i];
        std::string description = std::string(option.description) + " From " +
                                  std::to_string(option.minimum) + " to " +
                                  std::to_string(option.maximum);
        if (option.takesRange) {
            description += ", or a range A..B";
        }
        if (option.defaultValue > 0 || option.minimum == 0) {
            description += ", default " + std::to_string(option.defaultValue);
        }
        numberOptions[i] = addValueOption(app, option.name, option.valueName, description + ".");
    }
    CLI::Option* partOption = addValueOption(app, PART_NAME, PART_VALUE_NAME, PART_DESCRIPTION);
    std::array<CLI::Option*, PATH_OPTION_COUNT> pathOptions{};
    for (std::size_t i = 0; i < PATH_OPTIONS.size(); ++i) {
        const PathOption& option = PATH_OPTIONS[i];
        pathOptions[i] = addValueOption(app, option.name, option.valueName, option.description);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return UsageError{error.what()};
    }

    // What the options did not take: unknown options and stray values, in their order.
    const std::vector<std::string> left = app.remaining();
    std::vector<std::string> strayValues;
    bool afterEndOfOptions = false;
    for (const std::string& argument : left) {
        if (!afterEndOfOptions && argument == "--") {
            afterEndOfOptions = true;
        } else if (!afterEndOfOptions && looksLikeOption(argument)) {
            return UsageError{"unknown option " + optionName(argument) + "; the options are " +
                              listOfOptions()};
        } else {
            strayValues.push_back(argument);
        }
    }
    const auto missing = [](const CLI::Option* option) {
        return option->count() > 0 && valueOf(*option) == NO_VALUE;
    };
    for (std::size_t i = 0; i < NUMBER_OPTIONS.size(); ++i) {
        if (missing(numberOptions[i])) {
            return UsageError{NUMBER_OPTIONS[i].accepts() + ", and none was given"};
        }
    }
    if (missing(partOption)) {
        return UsageError{PART_ACCEPTS + ", and none was given"};
    }
    for (std::size_t i = 0; i < PATH_OPTIONS.size(); ++i) {
        if (missing(pathOptions[i])) {
            return UsageError{std::string(PATH_OPTIONS[i].accepts) + ", and none was given"};
        }
    }
    if (help->count() > 0) {
        return HelpRequest{app.help()};
    }
    if (!strayValues.empty()) {
        return UsageError{"unexpected argument \"" + strayValues.front() +
                          "\"; every value follows its option, as in --runs 3; the options are " +
                          listOfOptions()};
    }

    std::array<ValueRange, NUMBER_OPTION_COUNT> values{};
    bool sweep = false;
    for (std::size_t i = 0; i < NUMBER_OPTIONS.size(); ++i) {
        const NumberOption& option = NUMBER_OPTIONS[i];
        values[i] = {option.defaultValue, option.defaultValue};
        if (numberOptions[i]->count() == 0) {
            continue;
        }
        const std::string& text = valueOf(*numberOptions[i]);
        const std::optional<ValueRange> value = parseValue(text, option, sweep);
        if (!value) {
            return UsageError{option.accepts() + ", not \"" + text + "\""};
        }
        values[i] = *value;
    }

    RunnerCommand command;
    study::StudyPlan& plan = command.plan;
    plan.sweep.speed = values[SPEED];
    plan.sweep.crystals = values[CRYSTALS];
    plan.sweep.pause = values[PAUSE];
    plan.sweep.seed = values[SEED];
    if (partOption->count() > 0) {
        const std::optional<study::Part> part = parsePart(valueOf(*partOption));
        if (!part) {
            return UsageError{PART_ACCEPTS + ", not \"" + valueOf(*partOption) + "\""};
        }
        plan.sweep.part = *part;
        sweep = true;
    }
    plan.sweep.namesFields = sweep;
    plan.runs = static_cast<std::int32_t>(values[RUNS].first);
    plan.stopAfter = static_cast<std::int32_t>(values[STOP_AFTER].first);
    plan.jobs =
        numberOptions[JOBS]->count() > 0 ? static_cast<int>(values[JOBS].first) : defaultJobs;
    plan.every = static_cast<std::int32_t>(values[EVERY].first);
    command.frameMs = static_cast<std::int32_t>(values[FRAME_MS].first);

    const PathOption* standardOutputUser = nullptr;
    for (std::size_t i = 0; i < PATH_OPTIONS.size(); ++i) {
        const PathOption& option = PATH_OPTIONS[i];
        if (pathOptions[i]->count() == 0) {
            continue;
        }
        const std::string& text = valueOf(*pathOptions[i]);
        if (text.empty()) {
            return UsageError{std::string(option.accepts) + ", not an empty text"};
        }
        if (option.standardOutputAllowed && text == "-") {
            if (standardOutputUser != nullptr) {
                return UsageError{"--" + std::string(standardOutputUser->name) + " and --" +
                                  option.name +
                                  " both ask for the standard output (-); at most one output "
                                  "may be -"};
            }
            standardOutputUser = &option;
        }
        command.*option.member = text;
    }
    if (!command.plotPath.empty() && !study::plotFormatForPath(command.plotPath)) {
        return UsageError{"--plot accepts a file name ending in " +
                          std::string(study::PLOT_EXTENSIONS) + ", not \"" + command.plotPath +
                          "\""};
    }
    return command;
}

} // namespace kristall::runner
