"""kristall-plot's command line as the other programs have theirs: --help laid out for the
terminal's width (80 columns when the standard output is no terminal), and every refusal of the
command line pointing to --help."""

from __future__ import annotations

import argparse
import os
import sys
import textwrap
from typing import Any, List

# Help that goes to a file or a pipe is laid out for this many columns, as kristall-run's.
PIPED_HELP_WIDTH = 80
# The narrowest layout that still makes sense, as kristall-run's.
NARROWEST_WIDTH = 20
# The end of every refusal of the command line.
SEE_HELP = "; see --help"
VERSION_HELP = "Displays version information."


def help_width() -> int:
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
    """argparse's layout at help_width() columns; the few lines argparse lets run wider on a
    narrow terminal (a usage line's long parts under a long program name) are wrapped again,
    each at its own indentation, so that none is wider."""

    def __init__(self, prog: str, **keywords: Any) -> None:
        self._columns = help_width()
        keywords.setdefault("max_help_position", min(24, self._columns // 3))
        super().__init__(prog, width=self._columns, **keywords)

    def format_help(self) -> str:
        lines: List[str] = []
        for line in super().format_help().split("\n"):
            if len(line) <= self._columns:
                lines.append(line)
                continue
            indent = " " * min(len(line) - len(line.lstrip(" ")), self._columns // 2)
            lines += textwrap.wrap(line.strip(), self._columns, initial_indent=indent,
                                   subsequent_indent=indent, break_on_hyphens=False)
        return "\n".join(lines)


def usage_refusal(message: str) -> str:
    """A refusal of the command line, as the user sees it."""
    return f"{message}{SEE_HELP}"
