#pragma once

// The command line of both programs, read the same way: every option takes one value, an option
// given without one is named in the refusal, an unknown option is refused with the list of all
// options, and --help prints the usage line, what the program does and every option.

#include "cli/program.h"
#include "output/output_set.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace kristall::cli {

// The refusal of the text given for an option: what the option accepts, then the text, as both
// programs word it ("--speed accepts ..., not \"25\"").
std::string refusal(std::string_view accepts, std::string_view given);

class CommandLine {
public:
    // description follows the usage line in --help.
    CommandLine(std::string_view program, std::string description);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // An option that takes one value. accepts says what it takes, as in "--runs accepts a whole
    // number from 1 to 2147483647"; a refusal of its value starts with it.
    void addOption(const std::string& name, const std::string& valueName,
                   const std::string& description, const std::string& accepts);
    // Every output declared, as an option naming its file or folder.
    void addOutputs(std::span<const output::OutputDeclaration> outputs);
    // Arguments that belong to no option are the command's operands (the tables to read), shown
    // in --help as name with description. Without this call they are refused.
    void takeOperands(const std::string& name, const std::string& description);

    // Parses argv (argv[0] is the program; the arguments are bytes, whatever their encoding).
    // Returns --help's text or the refusal of the command line, or nothing when it is good.
    std::optional<std::variant<HelpRequest, UsageError>> parse(int argc, const char* const* argv);

    // The value given for the option named name (without its dashes); null when it was not
    // given. parse() refuses an option given more than once.
    const std::string* value(std::string_view name) const;
    const std::vector<std::string>& operands() const { return operands_; }

    // The name given for each output declared (empty: not given), in their order; refuses the
    // names no file can take (OutputSet::checkNames), an empty one first.
    std::variant<std::vector<std::string>, UsageError>
    outputPaths(std::span<const output::OutputDeclaration> outputs) const;

private:
    struct Option {
        std::string name;
        std::string accepts;
        CLI::Option* option;
    };

    std::string listOfOptions() const;

    std::string_view program_;
    std::unique_ptr<CLI::App> app_;
    CLI::Option* help_ = nullptr;
    std::vector<Option> options_;
    bool takesOperands_ = false;
    std::vector<std::string> operands_;
};

} // namespace kristall::cli
