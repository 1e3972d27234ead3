/*
 * Gives the help text the terminal's column count, or PIPED_HELP_WIDTH when standard output is no
 * terminal or reports no width.
 */
#include "cli/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kristall::cli {

namespace {

constexpr int STANDARD_OUTPUT = 1;

} // namespace

std::size_t helpWidth() {
    winsize size{};
    if (::isatty(STANDARD_OUTPUT) == 1 && ::ioctl(STANDARD_OUTPUT, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0) {
        return size.ws_col;
    }
    return PIPED_HELP_WIDTH;
}

} // namespace kristall::cli
