"""kristall-plot's command line as the other programs have theirs: --help laid out for the
terminal's width (80 columns when the standard output is no terminal), and every refusal of the
command line pointing to --help."""

import argparse
import os
import sys

# Help that goes to a file or a pipe is laid out for this many columns, as kristall-run's.
PIPED_HELP_WIDTH = 80
# The narrowest layout that still makes sense, as kristall-run's.
NARROWEST_WIDTH = 20
# The end of every refusal of the command line.
SEE_HELP = "; see --help"
VERSION_HELP = "Displays version information."


def help_width():
    """The columns of the terminal that the standard output is, or PIPED_HELP_WIDTH when it is
    none (whatever COLUMNS says)."""
    try:
        if os.isatty(sys.stdout.fileno()):
            columns = os.get_terminal_size(sys.stdout.fileno()).columns
            if columns > 0:
                return max(columns, NARROWEST_WIDTH)
    except (AttributeError, OSError, ValueError):
        pass
    return PIPED_HELP_WIDTH


class HelpFormatter(argparse.HelpFormatter):
    """argparse's layout at help_width() columns."""

    def __init__(self, prog, **keywords):
        width = help_width()
        keywords.setdefault("max_help_position", min(24, width // 3))
        super().__init__(prog, width=width, **keywords)


def usage_refusal(message):
    """A refusal of the command line, as the user sees it."""
    return f"{message}{SEE_HELP}"
