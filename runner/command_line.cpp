/*
 * Turns the argument list into a RunnerCommand, or into the answer or usage error that ends the
 * parse. Option text first goes into a GivenPlan with little more than its form checked;
 * study::checkPlan then judges the values, and refusalWords puts its refusal back into the option
 * and text as typed. The frame time, output paths and manifest follow once the plan is accepted,
 * because the label check needs both the plan's crystals and the paths. makeCommandLine declares
 * the options that the parse later looks up by name.
 */
#include "runner/command_line.h"

#include "cli/command_line.h"
#include "runner/field_outputs.h"
#include "runner/option_rules.h"
#include "runner/option_words.h"
#include "runner/run_manifest.h"
#include "runner/runner_outputs.h"
#include "runner/standard_output_media.h"
#include "runner/whole_number.h"

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kristall::runner {

namespace {

using study::Setting;

// A paragraph a line: --help lays them out for the terminal (see cli::wrapText).
const char* const DESCRIPTION =
    "Plays crystal growth runs without a window, on the window's 500 x 500 field or on fields of "
    "any size with closed or periodic edges.\n"
    "\n"
    "After each run one line is printed:\n"
    "  run R: steps S, crystals K, cells C, finished\n"
    "with 'stopped' in place of 'finished' when --stop-after cut the run. --speed, --crystals, "
    "--pause, --attempts and --seed each take a series: a number, a range A..B, a stepped range "
    "A..B:S (A, A+S, A+2S, ... up to B; S < 0 counts down), or a comma-separated list of these "
    "such as 5,10,20 or 1..1000:10, each value once. Every combination (a field) is played, in "
    "the order the series are written, and each line then starts with its field, as in "
    "'10/100/1 seed 7 run 1: ...'.\n"
    "\n"
    "--png -, --labels - or --gif - writes that picture, label image or movie of the one field "
    "played to standard output, which must not be a terminal; the run lines are then not "
    "printed, as when a table goes to standard output.";

// The description has to be a finished sentence, as the range is added as a new one: "Threads."
// with 1, 9 and a default of 3 becomes "Threads. From 1 to 9, default 3."
std::string helpOf(const NumberOption& option) {
    std::string description = std::string(option.description) + " From " +
                              std::to_string(option.minimum) + " to " +
                              std::to_string(option.maximum);
    if (option.takesSeries()) {
        description += ", or a series of them (A..B, A..B:S, lists with commas)";
    }
    // With a minimum of 1, a defaultValue of 0 lies outside the range and is not printed; with a
    // minimum of 0 it is a real value and is.
    if (option.defaultValue > 0 || option.minimum == 0) {
        description += ", default " + std::to_string(option.defaultValue);
    }
    return description + ".";
}

// The refusal of the plan in the command line's words: the option and its text as given.
std::string refusalWords(const study::PlanRefusal& refused, const cli::CommandLine& line) {
    // The values looked up below are dereferenced without a test, so a refusal must name a setting
    // whose option was given.
    if (refused.setting == Setting::Update) {
        return cli::refusal(UPDATE_ACCEPTS, *line.value(UPDATE_NAME));
    }
    if (refused.setting == Setting::Part) {
        return cli::refusal(PART_ACCEPTS, *line.value(PART_NAME));
    }
    if (refused.setting == Setting::Edges) {
        return cli::refusal(EDGES_ACCEPTS, *line.value(EDGES_NAME));
    }
    if (refused.setting == Setting::Nucleation) {
        return cli::refusal(NUCLEATION_ACCEPTS, *line.value(NUCLEATION_NAME));
    }
    if (refused.setting == Setting::Delays) {
        return cli::refusal(DELAYS_ACCEPTS, *line.value(DELAYS_NAME));
    }
    if (refused.setting == Setting::Size) {
        const std::string& text = *line.value(SIZE_NAME);
        if (refused.reason == study::RefusalReason::Repeated) {
            // refused.item is an index into the names listedNames makes of this same text, which
            // lets the message quote the size as it was typed.
            return "--size names \"" + study::listedNames(text)[refused.item] +
                   "\" more than once in \"" + text + "\"; a series plays each size once";
        }
        return cli::refusal(SIZE_ACCEPTS, text);
    }
    // The number of fields comes from all the series together, so this message quotes no single
    // option and is chosen before one is looked up.
    if (refused.reason == study::RefusalReason::TooManyFields) {
        return "the sweep has more fields than a 64-bit count holds; play it in smaller sweeps";
    }
    // The settings left at this point are those declared as a NumberOption.
    const NumberOption& option = optionOf(refused.setting);
    const std::string& text = *line.value(option.name);
    if (refused.reason == study::RefusalReason::Repeated) {
        return "--" + std::string(option.name) + " names " + std::to_string(refused.value) +
               " more than once in \"" + text + "\"; a series plays each value once";
    }
    return cli::refusal(option.accepts(), text);
}

// A PNG label image numbers at most MAX_PNG_LABEL crystals: a command whose fields may seed more
// is refused before anything is written, and pointed to TIFF.
std::string labelRefusal(const RunnerCommand& command) {
    // command.outputs runs parallel to runnerOutputs(), so it must be filled before this check.
    const std::span<const RunnerOutput> outputs = runnerOutputs();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string& path = command.outputs[i];
        // The label output is recognised by its maker function. The name "-" does not end in .tif
        // or .tiff, so labels sent to standard output are held to the PNG limit too.
        if (outputs[i].makeFieldOutput != makeLabelsOutput || path.empty() || namesTiff(path)) {
            continue;
        }
        // The largest value of the series decides for the whole sweep: 65535 passes, 65536 is
        // refused even if the other fields seed fewer.
        const std::int64_t crystals = command.plan.sweep.crystals.maximum();
        if (crystals > MAX_PNG_LABEL) {
            return "--labels \"" + path + "\" is a 16-bit PNG, which numbers at most " +
                   std::to_string(MAX_PNG_LABEL) + " crystals, and --crystals allows " +
                   std::to_string(crystals) + "; name a .tif or .tiff file for 32-bit labels";
        }
    }
    return {};
}

} // namespace

std::unique_ptr<cli::CommandLine> makeCommandLine() {
    auto made = std::make_unique<cli::CommandLine>(PROGRAM.name(), DESCRIPTION);
    cli::CommandLine& line = *made;
    // parseCommandLine walks the same table, so a number option with a setting is both declared
    // and read by adding it there.
    for (const NumberOption& option : NUMBER_OPTIONS) {
        line.addOption(option.name, option.valueName, helpOf(option), option.accepts());
    }
    line.addOption(UPDATE_NAME, UPDATE_VALUE_NAME, UPDATE_DESCRIPTION, UPDATE_ACCEPTS);
    line.addOption(SIZE_NAME, SIZE_VALUE_NAME, SIZE_DESCRIPTION, SIZE_ACCEPTS);
    line.addOption(EDGES_NAME, EDGES_VALUE_NAME, EDGES_DESCRIPTION, EDGES_ACCEPTS);
    line.addOption(NUCLEATION_NAME, NUCLEATION_VALUE_NAME, NUCLEATION_DESCRIPTION,
                   NUCLEATION_ACCEPTS);
    line.addOption(DELAYS_NAME, DELAYS_VALUE_NAME, DELAYS_DESCRIPTION, DELAYS_ACCEPTS);
    line.addOption(PART_NAME, PART_VALUE_NAME, PART_DESCRIPTION, PART_ACCEPTS);
    line.addOption(MANIFEST_NAME, MANIFEST_VALUE_NAME, MANIFEST_DESCRIPTION, MANIFEST_ACCEPTS);
    line.addOutputs(runnerOutputDeclarations());
    offerNamedChoices(line);
    return made;
}

cli::Parsed<RunnerCommand> parseCommandLine(int argc, const char* const* argv, int defaultJobs) {
    const std::unique_ptr<cli::CommandLine> made = makeCommandLine();
    cli::CommandLine& line = *made;
    const std::vector<output::OutputDeclaration>& outputs = runnerOutputDeclarations();
    // The parse's own stop has a different variant type; the visit converts whichever alternative
    // it holds into the wider result.
    if (auto stop = line.parse(argc, argv)) {
        return std::visit([](auto&& answer) -> cli::Parsed<RunnerCommand> { return answer; },
                          std::move(*stop));
    }

    // The text read into the plan as given; the plan check says what it accepts.
    study::GivenPlan given;
    for (const NumberOption& option : NUMBER_OPTIONS) {
        const std::string* text = line.value(option.name);
        // An option that was not given leaves its place in the plan empty for checkPlan to settle;
        // one without a setting has no place in the plan at all.
        if (text == nullptr || !option.setting) {
            continue;
        }
        if (option.takesSeries()) {
            // The setting's enumerator is the index, so those of the options that take a series
            // must stay within given.series.
            std::optional<study::GivenSeries>& series =
                given.series[static_cast<std::size_t>(*option.setting)];
            series = parseSeries(*text, given.namesFields);
            if (!series) {
                return cli::UsageError{cli::refusal(option.accepts(), *text)};
            }
            continue;
        }
        // wholeNumber is not told the option's range, so a number outside it passes here and is
        // left to checkPlan. The user sees the same words either way, since refusalWords builds
        // them from the same option and text.
        const std::optional<std::int64_t> value = wholeNumber(*text);
        if (!value) {
            return cli::UsageError{cli::refusal(option.accepts(), *text)};
        }
        given.number(*option.setting) = *value;
    }
    // Names are only split here; an unknown one is found by checkPlan.
    if (const std::string* text = line.value(UPDATE_NAME)) {
        given.updateRules = study::listedNames(*text);
    }
    if (const std::string* text = line.value(SIZE_NAME)) {
        given.sizes = parseSizes(*text, given.namesFields);
        if (!given.sizes) {
            return cli::UsageError{cli::refusal(SIZE_ACCEPTS, *text)};
        }
    }
    if (const std::string* text = line.value(EDGES_NAME)) {
        given.edges = study::listedNames(*text);
    }
    if (const std::string* text = line.value(NUCLEATION_NAME)) {
        given.nucleations = study::listedNames(*text);
    }
    if (const std::string* text = line.value(DELAYS_NAME)) {
        given.delays = study::listedNames(*text);
    }
    if (const std::string* text = line.value(PART_NAME)) {
        given.part = parsePart(*text);
        if (!given.part) {
            return cli::UsageError{cli::refusal(PART_ACCEPTS, *text)};
        }
    }
    // From here on the given text matters only for wording refusals; the checked plan is what gets
    // played.
    study::CheckedPlan checked = study::checkPlan(given, defaultJobs);
    if (const auto* refused = std::get_if<study::PlanRefusal>(&checked)) {
        return cli::UsageError{refusalWords(*refused, line)};
    }

    RunnerCommand command;
    command.plan = std::get<study::StudyPlan>(std::move(checked));
    // The frame time is no part of the plan, so it is parsed separately; without the option the
    // command keeps its default of 40.
    if (const std::string* text = line.value(FRAME_MS_OPTION.name)) {
        const std::optional<std::int64_t> frameMs = parseFrameMs(*text);
        if (!frameMs) {
            return cli::UsageError{cli::refusal(FRAME_MS_OPTION.accepts(), *text)};
        }
        // The narrowing relies on parseFrameMs accepting only values that fit 32 bits.
        command.frameMs = static_cast<std::int32_t>(*frameMs);
    }

    auto paths = line.outputPaths(outputs);
    if (auto* error = std::get_if<cli::UsageError>(&paths)) {
        return *error;
    }
    command.outputs = std::get<std::vector<std::string>>(std::move(paths));
    // Both this check and the next read command.outputs, so they come after the paths are stored.
    if (std::string refusal = labelRefusal(command); !refusal.empty()) {
        return cli::UsageError{std::move(refusal)};
    }
    if (std::string refusal = standardOutputMediaRefusal(command); !refusal.empty()) {
        return cli::UsageError{std::move(refusal)};
    }
    if (const std::string* text = line.value(MANIFEST_NAME)) {
        // An empty name would read as "not asked for" in RunnerCommand, and the manifest has to be
        // a file of its own, so both are refused.
        if (text->empty() || *text == output::STANDARD_OUTPUT_NAME) {
            return cli::UsageError{cli::refusal(MANIFEST_ACCEPTS, *text)};
        }
        command.manifest = *text;
    }
    command.arguments.assign(argv, argv + argc);
    return command;
}

} // namespace kristall::runner
