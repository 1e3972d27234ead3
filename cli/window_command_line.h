#pragma once

// The command line of kristall, the window's program. The rest of its arguments are Qt's, as
// they always were; --help and --version are answered before any window, display or desktop
// session is looked for, so they work on a machine without one.

#include "cli/command_line.h"
#include "cli/program.h"
#include "window/window_program.h"

#include <array>
#include <memory>
#include <optional>

namespace kristall::cli {

using ::WINDOW_PROGRAM;

// kristall's options, declared once for --help, the manual page and the shell completion.
std::unique_ptr<CommandLine> makeWindowCommandLine();

// What kristall's exit statuses mean, for its manual page.
extern const std::array<ExitStatusMeaning, 2> WINDOW_EXIT_STATUS_MEANINGS;

// When argv asks for --help or --version: prints the answer and returns the exit status. Returns
// nothing for any other command line, which then goes to Qt.
std::optional<int> answerWithoutWindow(int argc, const char* const* argv);

} // namespace kristall::cli
