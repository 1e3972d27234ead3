#pragma once

// kristall-report's work from the command line to the files: read every table, then draw and
// write what was asked for, all or nothing.

#include "report/options.h"

namespace kristall::report {

inline constexpr int EXIT_WRITE_FAILED = 1;
inline constexpr int EXIT_REFUSED = 2;

// Returns the exit status: 0, EXIT_REFUSED for input that is no study (nothing written), or
// EXIT_WRITE_FAILED when an output could not be written (every file keeps its old contents).
// Each failure is reported in one line on standard error.
int runReport(const ReportOptions& options);

} // namespace kristall::report
