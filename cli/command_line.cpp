#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace kristall::cli {

std::string refusal(std::string_view accepts, std::string_view given) {
    return std::string(accepts) + ", not \"" + std::string(given) + "\"";
}

namespace {

// An argument can never hold a NUL byte, so this stands for an option given without a value.
const std::string NO_VALUE(1, '\0');

constexpr const char* HELP_NAMES = "-h,-?,--help,--help-all";
constexpr const char* HELP_DESCRIPTION = "Displays help on commandline options.";

// The usage line first, then what the program does, then CLI11's list of the options and, where
// the command takes them, its operands.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter(std::string_view program, std::string operands)
        : program_(program)
        , operands_(std::move(operands)) {}

    std::string make_description(const CLI::App*) const override { return {}; }
    std::string make_usage(const CLI::App* app, std::string) const override {
        return "Usage: " + std::string(program_) + " [options]" + operands_ + "\n" +
               app->get_description() + "\n";
    }

private:
    std::string_view program_;
    std::string operands_;
};

std::string optionName(const std::string& argument) {
    return argument.substr(0, argument.find('='));
}

bool looksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument.front() == '-';
}

// The value of an option that was given; parse() refuses an option given more than once.
const std::string& valueOf(const CLI::Option& option) { return option.results().back(); }

} // namespace

CommandLine::CommandLine(std::string_view program, std::string description)
    : program_(program)
    , app_(std::make_unique<CLI::App>(std::move(description), std::string(program))) {
    app_->set_help_flag();
    app_->allow_extras();
    app_->formatter(std::make_shared<HelpFormatter>(program_, std::string()));
    help_ = app_->add_flag(HELP_NAMES)->description(HELP_DESCRIPTION);
}

CommandLine::~CommandLine() = default;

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
}

void CommandLine::addOutputs(std::span<const output::OutputDeclaration> outputs) {
    for (const output::OutputDeclaration& output : outputs) {
        const std::string option(output.option);
        addOption(option.substr(2), std::string(output.valueName), std::string(output.description),
                  output.acceptsText());
    }
}

void CommandLine::takeOperands(const std::string& name, const std::string& description) {
    takesOperands_ = true;
    app_->formatter(std::make_shared<HelpFormatter>(program_, " " + name + "..."));
    app_->footer("Operands:\n  " + name + "...  " + description);
}

std::string CommandLine::listOfOptions() const {
    std::string names;
    for (const Option& option : options_) {
        names += "--" + option.name + ", ";
    }
    return names + "--help";
}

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
        return HelpRequest{app_->help()};
    }
    if (!takesOperands_ && !strays.empty()) {
        return UsageError{"unexpected argument \"" + strays.front() +
                          "\"; every value follows its option, as in --runs 3; the options are " +
                          listOfOptions()};
    }
    operands_ = std::move(strays);
    return std::nullopt;
}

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
        if (path != nullptr && path->empty()) {
            return UsageError{output.acceptsText() + ", not an empty text"};
        }
        paths.push_back(path != nullptr ? *path : std::string());
    }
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
