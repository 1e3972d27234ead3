#pragma once

// The command line of kristall-run.

#include "cli/program.h"
#include "study/plan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kristall::cli {
class CommandLine;
} // namespace kristall::cli

namespace kristall::runner {

inline constexpr cli::Program PROGRAM{"kristall-run"};

// What a valid command line asks for.
struct RunnerCommand {
    study::StudyPlan plan;
    // The name given for each of runnerOutputs(), in their order, as the bytes to give the
    // operating system; empty: not asked for. "-" is the standard output.
    std::vector<std::string> outputs;
    std::int32_t frameMs = 40; // a movie frame's time
    // --manifest's file; empty: not asked for.
    std::string manifest;
    // argv as the process got it, for the files and the manifest to record.
    std::vector<std::string> arguments;
};

// kristall-run's options, declared once for the parse, --help, the manual page and the shell
// completion.
std::unique_ptr<cli::CommandLine> makeCommandLine();

// argv[0] to argv[argc - 1] as the process got them, bytes that need not be text. defaultJobs is
// the number of threads when --jobs is not given.
cli::Parsed<RunnerCommand> parseCommandLine(int argc, const char* const* argv, int defaultJobs);

} // namespace kristall::runner
