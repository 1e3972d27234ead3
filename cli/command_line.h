#pragma once

// The command line of both programs, read the same way: every option takes one value, an option
// given without one is named in the refusal, an unknown option is refused with the list of all
// options, --help prints the usage line, what the program does and every option, laid out for
// the terminal's width, and --version prints the program's name and version. The declarations
// are also what the manual pages and the shell completion are made from (see manual/).

#include "cli/program.h"
#include "output/output_set.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

// The names that ask a program for its help, and the one that asks for its version.
inline constexpr std::array<std::string_view, 4> HELP_NAMES{"-h", "-?", "--help", "--help-all"};
inline constexpr std::string_view VERSION_NAME = "--version";

// What the shell offers to complete an option's value with.
enum class ValueCompletion : std::uint8_t {
    None,   // a flag, or a value the shell cannot guess (a number)
    File,   // a file name
    Folder, // a folder name
    Words,  // one of the option's words, or a comma-separated list of them
};

// One option as --help, the manual page and the completion show it.
struct OptionEntry {
    std::vector<std::string> names; // "--speed"; a flag may have several
    std::string valueName;          // "N"; empty for a flag
    std::string description;
    ValueCompletion completion = ValueCompletion::None;
    std::vector<std::string> words; // for ValueCompletion::Words
};

// The operands of a command that takes them, as --help shows them.
struct OperandsEntry {
    std::string name; // "TABLE.csv"
    std::string description;
};

class CommandLine {
public:
    // description follows the usage line in --help: a paragraph a line, a line that starts with
    // a space kept as written (see wrapText).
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
    // The words the shell offers for the value of the option named name (without its dashes).
    void offerWords(std::string_view name, std::vector<std::string> words);
    // Arguments that belong to no option are the command's operands (the tables to read), shown
    // in --help as name with description. Without this call they are refused.
    void takeOperands(const std::string& name, const std::string& description);

    // The declarations, in --help's order: the help and version flags first.
    std::string_view program() const { return program_; }
    const std::string& description() const { return description_; }
    const std::vector<OptionEntry>& entries() const { return entries_; }
    const std::optional<OperandsEntry>& operandsEntry() const { return operandsEntry_; }
    // The usage line: "Usage: kristall-report [options] TABLE.csv...".
    std::string usage() const;
    // --help's text laid out for width columns; no line is wider.
    std::string help(std::size_t width) const;
    // --version's line: "kristall-run 1.0.0".
    std::string versionLine() const;

    // Parses argv (argv[0] is the program; the arguments are bytes, whatever their encoding).
    // Returns --help's or --version's text or the refusal of the command line, or nothing when it
    // is good.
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
    std::string description_;
    std::unique_ptr<CLI::App> app_;
    CLI::Option* help_ = nullptr;
    CLI::Option* version_ = nullptr;
    std::vector<Option> options_;
    std::vector<OptionEntry> entries_;
    std::optional<OperandsEntry> operandsEntry_;
    std::vector<std::string> operands_;
};

} // namespace kristall::cli
