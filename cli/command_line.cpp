/*
 * Wraps CLI11 so that both programs word their own refusals and lay out their own help.
 * Declarations fill two lists: options_ holds the options that take a value, which parse() and
 * value() search, and entries_ holds those and the flags, which help() prints. CLI11 splits the
 * arguments; parse() then judges what it collected and what it left over. Options, outputs and
 * operands must therefore be declared before parse(), and value(), outputPaths() and operands()
 * are meant to be read once it has returned nothing.
 */
#include "cli/command_line.h"

#include "cli/terminal_width.h"
#include "cli/text_wrap.h"
#include "version/version.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace kristall::cli {

std::string refusal(std::string_view accepts, std::string_view given) {
    return std::string(accepts) + ", not \"" + std::string(given) + "\"";
}

namespace {

// An argument can never hold a NUL byte, so this stands for an option given without a value.
const std::string NO_VALUE(1, '\0');

constexpr const char* HELP_DESCRIPTION = "Displays help on commandline options.";
constexpr const char* VERSION_DESCRIPTION = "Displays version information.";
// The column of --help that holds the options' names, before their descriptions.
constexpr std::size_t OPTION_COLUMN = 26;

// Names joined by commas: how CLI11 takes an option's names, and how --help shows them.
std::string commaJoined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ",") + name;
    }
    return joined;
}

// An option's label in --help: its names as one writes them, then its value's name.
std::string labelOf(const OptionEntry& entry) {
    const std::string names = commaJoined(entry.names);
    return entry.valueName.empty() ? names : names + " <" + entry.valueName + ">";
}

ValueCompletion completionOf(output::OutputKind kind) {
    return kind == output::OutputKind::File || kind == output::OutputKind::FieldFile
               ? ValueCompletion::File
               : ValueCompletion::Folder;
}

// "--sped=25" gives "--sped"; without an equals sign find returns npos and the whole argument is
// kept.
std::string optionName(const std::string& argument) {
    return argument.substr(0, argument.find('='));
}

// A lone "-" is an operand, not an option, while "-5" counts as an option unless it follows "--".
bool looksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument.front() == '-';
}

// The value of an option that was given; parse() refuses an option given more than once.
const std::string& valueOf(const CLI::Option& option) { return option.results().back(); }

} // namespace

CommandLine::CommandLine(std::string_view program, std::string description)
    : program_(program)
    , description_(std::move(description))
    , app_(std::make_unique<CLI::App>(description_, std::string(program))) {
    // Called without names, this removes CLI11's built-in help flag, which would leave parse() by
    // an exception.
    app_->set_help_flag();
    // Unknown arguments then collect in remaining() instead of making CLI11 throw, so parse() can
    // word their refusal.
    app_->allow_extras();
    const std::vector<std::string> helpNames(HELP_NAMES.begin(), HELP_NAMES.end());
    help_ = app_->add_flag(commaJoined(helpNames))->description(HELP_DESCRIPTION);
    // The flags go into entries_ alone: they take no value, and listOfOptions() adds their names
    // itself.
    entries_.push_back({helpNames, {}, HELP_DESCRIPTION, ValueCompletion::None, {}});
    const std::string versionName(VERSION_NAME);
    version_ = app_->add_flag(versionName)->description(VERSION_DESCRIPTION);
    entries_.push_back({{versionName}, {}, VERSION_DESCRIPTION, ValueCompletion::None, {}});
}

// Defined here, where CLI::App is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
CommandLine::~CommandLine() = default;

// TakeLast keeps CLI11 from refusing a repeated option, so that parse() can count the values and
// refuse it in its own words. app_ owns the CLI::Option; options_ keeps a plain pointer that is
// good as long as app_ lives.
void CommandLine::addOption(const std::string& name, const std::string& valueName,
                            const std::string& description, const std::string& accepts) {
    // Every option takes one value; a missing one reaches us as NO_VALUE, so that the missing
    // value is told apart from an empty one and named by the option it belongs to.
    CLI::Option* option = app_->add_option("--" + name, description)
                              ->option_text("<" + valueName + ">")
                              ->expected(0, 1)
                              ->default_str(NO_VALUE)
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    options_.push_back({name, accepts, option});
    entries_.push_back({{"--" + name}, valueName, description, ValueCompletion::None, {}});
}

void CommandLine::addOutputs(std::span<const output::OutputDeclaration> outputs) {
    for (const output::OutputDeclaration& output : outputs) {
        const std::string option(output.option);
        // Declared names carry their two dashes, which addOption() puts back: "--table" goes in as
        // "table".
        addOption(option.substr(2), std::string(output.valueName), std::string(output.description),
                  output.acceptsText());
        entries_.back().completion = completionOf(output.kind);
    }
}

void CommandLine::offerWords(std::string_view name, std::vector<std::string> words) {
    for (OptionEntry& entry : entries_) {
        if (entry.names.front().substr(2) == name) {
            entry.completion = ValueCompletion::Words;
            entry.words = std::move(words);
        }
    }
}

void CommandLine::takeOperands(const std::string& name, const std::string& description) {
    operandsEntry_ = OperandsEntry{name, description};
}

std::string CommandLine::usage() const {
    std::string line = "Usage: " + std::string(program_) + " [options]";
    if (operandsEntry_) {
        line += " " + operandsEntry_->name + "...";
    }
    return line;
}

std::string CommandLine::help(std::size_t width) const {
    std::string text = wrapText(usage(), width) + wrapText(description_, width) + "\nOptions:\n";
    for (const OptionEntry& entry : entries_) {
        text += wrapEntry(labelOf(entry), entry.description, OPTION_COLUMN, width);
    }
    if (operandsEntry_) {
        text += "\nOperands:\n" + wrapEntry(operandsEntry_->name + "...",
                                            operandsEntry_->description, OPTION_COLUMN, width);
    }
    return text;
}

std::string CommandLine::versionLine() const { return programAndVersion(program_) + "\n"; }

// With --speed and --runs declared this gives "--speed, --runs, --help, --version"; the other help
// names are left out.
std::string CommandLine::listOfOptions() const {
    std::string names;
    for (const Option& option : options_) {
        names += "--" + option.name + ", ";
    }
    return names + "--help, " + std::string(VERSION_NAME);
}

// The order of the checks decides which refusal is seen: unknown options, missing values and
// repeated options come before --help and --version, stray operands after. So --help with an
// unknown option is refused, while --help with a stray operand still prints the help. operands_ is
// set only when the whole line is good.
std::optional<std::variant<HelpRequest, UsageError>> CommandLine::parse(int argc,
                                                                        const char* const* argv) {
    try {
        app_->parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return UsageError{error.what()};
    }

    // What the options did not take: unknown options and operands, in their order.
    std::vector<std::string> strays;
    bool afterEndOfOptions = false;
    for (const std::string& argument : app_->remaining()) {
        if (!afterEndOfOptions && argument == "--") {
            afterEndOfOptions = true;
        } else if (!afterEndOfOptions && looksLikeOption(argument)) {
            return UsageError{"unknown option " + optionName(argument) + "; the options are " +
                              listOfOptions()};
        } else {
            strays.push_back(argument);
        }
    }
    for (const Option& option : options_) {
        // The last value is tested, so "--runs 3 --runs" is refused for its missing value, not for
        // the repetition.
        if (option.option->count() > 0 && valueOf(*option.option) == NO_VALUE) {
            return UsageError{option.accepts + ", and none was given"};
        }
    }
    // An option given twice would leave one of its values unused without a word.
    for (const Option& option : options_) {
        if (option.option->count() > 1) {
            return UsageError{"--" + option.name +
                              " is given more than once; give each option once"};
        }
    }
    if (help_->count() > 0) {
        return HelpRequest{help(helpWidth())};
    }
    if (version_->count() > 0) {
        return HelpRequest{versionLine()};
    }
    if (!operandsEntry_ && !strays.empty()) {
        return UsageError{"unexpected argument \"" + strays.front() +
                          "\"; every value follows its option, as in --runs 3; the options are " +
                          listOfOptions()};
    }
    operands_ = std::move(strays);
    return std::nullopt;
}

// The pointer leads into CLI11's stored results, so it is good only while this CommandLine lives
// and is not parsed again.
const std::string* CommandLine::value(std::string_view name) const {
    const auto found = std::find_if(options_.begin(), options_.end(),
                                    [name](const Option& option) { return option.name == name; });
    if (found == options_.end() || found->option->count() == 0) {
        return nullptr;
    }
    return &valueOf(*found->option);
}

std::variant<std::vector<std::string>, UsageError>
CommandLine::outputPaths(std::span<const output::OutputDeclaration> outputs) const {
    std::vector<std::string> paths;
    for (const output::OutputDeclaration& output : outputs) {
        const std::string* path = value(output.option.substr(2));
        // An empty path in the result means the output was not asked for, so an empty name that
        // was given has to be refused here or it would pass for that.
        if (path != nullptr && path->empty()) {
            return UsageError{output.acceptsText() + ", not an empty text"};
        }
        paths.push_back(path != nullptr ? *path : std::string());
    }
    // This set serves only to check the names together; paths has one entry per output, in the
    // same order, so i means the same output in both.
    output::OutputSet names({outputs.begin(), outputs.end()});
    for (std::size_t i = 0; i < paths.size(); ++i) {
        names.ask(i, paths[i]);
    }
    if (std::string refusal = names.checkNames(); !refusal.empty()) {
        return UsageError{refusal};
    }
    return paths;
}

} // namespace kristall::cli
