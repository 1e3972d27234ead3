#pragma once

// The command line of kristall-run.

#include "study/plan.h"

#include <cstdint>
#include <string>
#include <variant>

namespace kristall::runner {

// The program's name, which starts every line it writes to standard error.
inline constexpr const char* PROGRAM_NAME = "kristall-run";

// "kristall-run: " before message.
inline std::string withProgramName(const std::string& message) {
    return std::string(PROGRAM_NAME) + ": " + message;
}

// The smallest and largest number of worker threads.
inline constexpr std::int64_t MIN_JOBS = 1;
inline constexpr std::int64_t MAX_JOBS = 256;

// What a valid command line asks for.
struct RunnerCommand {
    study::StudyPlan plan;
    // Paths as the bytes to give the operating system; empty: not asked for. "-" in a table
    // path is the standard output.
    std::string pngPath;
    std::string runsCsvPath;
    std::string stepsCsvPath;
    std::string crystalsCsvPath;
    std::string gifPath;
    std::string framesFolder;
    std::string plotPath;
    std::int32_t frameMs = 40; // a movie frame's time
};

// --help or --help-all: print this text and exit successfully.
struct HelpRequest {
    std::string text;
};

// Bad input: one line naming the option and what it accepts, without the program's name.
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RunnerCommand, HelpRequest, UsageError>;

// argv[0] to argv[argc - 1] as the process got them, bytes that need not be text. defaultJobs is
// the number of threads when --jobs is not given.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, int defaultJobs);

} // namespace kristall::runner
