#pragma once

// kristall-report's work from the command line to the files: read every table, then make and
// write what was asked for, all or nothing.

#include "report/options.h"

namespace kristall::report {

// Returns the exit status: cli::EXIT_DONE, EXIT_REFUSED for input that is no study (nothing
// written), or EXIT_WRITE_FAILED when an output could not be written (every file keeps its old
// contents). Each failure is reported in one line on standard error.
int runReport(const ReportCommand& command);

} // namespace kristall::report
