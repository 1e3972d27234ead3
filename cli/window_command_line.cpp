/*
 * Answers help and version requests from argv alone and leaves other command lines to the caller.
 * answerWithoutWindow walks the arguments in order and builds the CommandLine only once one of
 * them matches, so an ordinary start does not build it here. Both answers leave through the same
 * print call, whose result decides the exit status.
 */
#include "cli/window_command_line.h"

#include "cli/terminal_width.h"
#include "output/standard_streams.h"
#include "window/desktop_session.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace kristall::cli {

namespace {

// A paragraph a line (see wrapText).
constexpr const char* DESCRIPTION =
    "Shows crystal growth in a window: crystals seeded on a 500 x 500 field grow until they fill "
    "it, drawn as a grey picture, with the settings of the runs beside it. The window needs an "
    "X11 or Wayland desktop session; kristall-run plays the same runs without one.\n"
    "\n"
    "Any other argument goes to Qt, which reads its own options such as -platform NAME.";

constexpr std::string_view END_OF_OPTIONS = "--";

bool isHelp(std::string_view argument) {
    return std::find(HELP_NAMES.begin(), HELP_NAMES.end(), argument) != HELP_NAMES.end();
}

} // namespace

const std::array<ExitStatusMeaning, 2> WINDOW_EXIT_STATUS_MEANINGS{{
    {EXIT_DONE, "The window was closed, or --help or --version answered."},
    {NO_DESKTOP_SESSION_EXIT_CODE,
     "No desktop session: neither DISPLAY nor WAYLAND_DISPLAY names a display, or the display "
     "cannot be opened; one line on standard error says so."},
}};

std::unique_ptr<CommandLine> makeWindowCommandLine() {
    return std::make_unique<CommandLine>(WINDOW_PROGRAM, DESCRIPTION);
}

// The scan starts at 1, past the program's own name, and the first match wins: "--version --help"
// prints the version.
std::optional<int> answerWithoutWindow(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Whatever follows the marker is not an option, so "-- --help" ends in nullopt.
        if (argument == END_OF_OPTIONS) {
            break;
        }
        const bool help = isHelp(argument);
        if (help || argument == VERSION_NAME) {
            const std::unique_ptr<CommandLine> line = makeWindowCommandLine();
            const std::string text = help ? line->help(helpWidth()) : line->versionLine();
            // A false result from printHelp becomes EXIT_WRITE_FAILED, so a script can tell lost
            // output from a printed answer.
            return output::printHelp(std::string(WINDOW_PROGRAM), text) ? EXIT_DONE
                                                                        : EXIT_WRITE_FAILED;
        }
    }
    return std::nullopt;
}

} // namespace kristall::cli
