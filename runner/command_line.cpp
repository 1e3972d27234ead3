#include "runner/command_line.h"

#include "cli/command_line.h"
#include "runner/option_rules.h"
#include "runner/runner_outputs.h"

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace kristall::runner {

namespace {

using study::ValueRange;

const char* const DESCRIPTION =
    "Plays crystal growth runs on the 500 x 500 field without a window.\n\n"
    "After each run one line is printed:\n"
    "  run R: steps S, crystals K, cells C, finished\n"
    "with 'stopped' in place of 'finished' when --stop-after cut the run. When --speed,\n"
    "--crystals, --pause or --seed is a range A..B, every combination (a field) is played,\n"
    "and each line starts with its field, as in '10/100/1 seed 7 run 1: ...'.";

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
            return cli::UsageError{refusal(option.accepts(), *text)};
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
            return cli::UsageError{refusal(UPDATE_ACCEPTS, *text)};
        }
        plan.sweep.updates = *rules;
        plan.sweep.namesUpdateRule = true;
        plan.tableForm.updateRule = true;
        sweep = sweep || rules->size() > 1;
    }
    if (const std::string* text = line.value(PART_NAME)) {
        const std::optional<study::Part> part = parsePart(*text);
        if (!part) {
            return cli::UsageError{refusal(PART_ACCEPTS, *text)};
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
