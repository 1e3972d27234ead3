#pragma once

// kristall-run's exit statuses beside 0, success.

namespace kristall::runner {

// A write failed after the first run had begun: one line on standard error named it.
inline constexpr int EXIT_WRITE_FAILED = 1;
// The command line was refused before anything was written.
inline constexpr int EXIT_USAGE = 2;

} // namespace kristall::runner
