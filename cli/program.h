#pragma once

// The shell both command-line programs share: how they start, how they end, and the one line
// that says why a command stopped. A program's work is a short sequence of named phases, each of
// which either goes on or stops the command with an exit status and a message.

#include "output/outcome.h"

#include <array>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kristall::cli {

// The exit statuses of both programs.
inline constexpr int EXIT_DONE = 0;
// A write failed after the work had begun: one line on standard error named it, and every file
// kept its old contents.
inline constexpr int EXIT_WRITE_FAILED = 1;
// The command line or the input was refused before anything was written.
inline constexpr int EXIT_REFUSED = 2;

// The phases of a command and how they stop, as the output room states them.
using output::inOrder;
using output::Outcome;
using output::refused;
using output::refusedIf;
using output::Stop;
using output::writeFailed;
using output::writeFailedIf;

// What each exit status means, for the manual pages.
struct ExitStatusMeaning {
    int status;
    std::string_view meaning;
};
inline constexpr std::array<ExitStatusMeaning, 3> EXIT_STATUS_MEANINGS{{
    {EXIT_DONE, "The command did all it was asked."},
    {EXIT_WRITE_FAILED,
     "A write failed after the work had begun (a full disk, a closed pipe, no memory): one line "
     "on standard error names it, and every file named keeps its old contents."},
    {EXIT_REFUSED, "The command line or the input was refused, in one line on standard error, "
                   "before anything was written."},
}};

// The suffix of every refusal of a command line, which points to the help.
inline constexpr std::string_view SEE_HELP = "; see --help";

// --help or --version: print this text and exit successfully.
struct HelpRequest {
    std::string text;
};

// Bad input on the command line: one line naming the option and what it accepts.
struct UsageError {
    std::string message;
};

template <class Command> using Parsed = std::variant<Command, HelpRequest, UsageError>;

class Program {
public:
    explicit constexpr Program(std::string_view name)
        : name_(name) {}

    std::string_view name() const { return name_; }

    // Prints the stop's message after the program's name on standard error, and returns its
    // status; EXIT_DONE for no stop.
    int exitStatus(const Outcome& outcome) const;

    // The whole of main: prepares the standard streams and the signals, parses the command line,
    // answers --help and refuses bad usage, and otherwise returns what work returns.
    template <class Command>
    int main(int argc, const char* const* argv,
             const std::function<Parsed<Command>(int, const char* const*)>& parse,
             const std::function<int(const Command&)>& work) const {
        try {
            prepareProcess();
            const Parsed<Command> parsed = parse(argc, argv);
            if (const auto* help = std::get_if<HelpRequest>(&parsed)) {
                return printHelp(help->text);
            }
            if (const auto* error = std::get_if<UsageError>(&parsed)) {
                return refuseUsage(error->message);
            }
            return work(std::get<Command>(parsed));
        } catch (const std::bad_alloc&) {
            // The work's objects are gone by now: their destructors removed every file in the
            // making, so the command ends as a failed write does.
            return outOfMemory();
        }
    }

private:
    static void prepareProcess();
    int outOfMemory() const;
    int printHelp(const std::string& text) const;
    int refuseUsage(const std::string& message) const;

    std::string_view name_;
};

} // namespace kristall::cli
