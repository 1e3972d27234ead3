#pragma once

// Playing what a command line asks for: every field of the sweep on its threads, with every
// output it names, each refusal before the first run and each failed write reported.

#include "options.h"

#include <string>

namespace kristall::runner {

inline constexpr int EXIT_WRITE_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// Plays options' sweep and returns the process's exit status: 0, EXIT_USAGE when an output is
// refused before the first run, EXIT_WRITE_FAILED when a write failed. Reports on standard error.
int playSweep(const RunnerOptions& options);

} // namespace kristall::runner
