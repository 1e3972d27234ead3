#pragma once

// Playing what a command line asks for: every field of the sweep on its threads, with every
// output it names, each refusal before the first run and each failed write reported.

#include "runner/command_line.h"

namespace kristall::runner {

// Plays command's sweep and returns the process's exit status: cli::EXIT_DONE, EXIT_REFUSED when
// an output is refused before the first run, EXIT_WRITE_FAILED when a write failed. Reports on
// standard error.
int runCommand(const RunnerCommand& command);

} // namespace kristall::runner
