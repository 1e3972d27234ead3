"""kristall-plot: a study's figure from kristall-run's tables, as PDF, SVG or PNG, with its caption
in a text file beside it.

Both files are written whole or not at all: each to a temporary file in its folder, renamed over
its target once both are complete, so a failed or interrupted command leaves the old files as
they were and no temporary file behind."""

from __future__ import annotations

import argparse
import errno
import io
import os
import pathlib
import shlex
import signal
import stat
import sys
import tempfile
from types import FrameType
from typing import Any, Callable, Dict, List, NoReturn, Optional, Sequence, Tuple, TypeVar

from . import _command_line, _figure, _figure_content, _figure_layout, _study
from ._version import PLOT_PROGRAM as PROGRAM
from ._version import PLOT_PROGRAM_AND_VERSION

CAPTION_SUFFIX = ".caption.txt"
SMALLEST_DPI = 50
LARGEST_DPI = 1200
# A PNG is drawn whole in memory, four bytes a pixel: at most 400 MB.
MOST_PNG_PIXELS = 100_000_000

# A number read from the command line.
_Number = TypeVar("_Number", int, float)

USAGE_STATUS = 2
WRITE_STATUS = 1


class _Refusal(Exception):
    """Bad usage or input: said in one line, nothing written, status USAGE_STATUS."""


class _WriteFailure(Exception):
    def __init__(self, path: str, reason: object) -> None:
        super().__init__(f"cannot write '{path}': {reason}")


class _Interrupted(BaseException):
    """A signal that ends the command: raised where the command is, so that its temporary files
    go, then the command ends by the signal itself."""

    def __init__(self, number: int) -> None:
        super().__init__(number)
        self.number = number


# The signals that end the command as they end the other programs; one the caller ignores
# (nohup) stays ignored.
_ENDING_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)


def _raise_interrupted(number: int, _frame: Optional[FrameType]) -> NoReturn:
    raise _Interrupted(number)


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        raise _Refusal(_command_line.usage_refusal(message))


class _Once(argparse.Action):
    """An option's value that may be given once: a second would silently overrule the first."""

    def __call__(self, parser: argparse.ArgumentParser, namespace: argparse.Namespace,
                 values: Any, option_string: Optional[str] = None) -> None:
        given = namespace.__dict__.setdefault("_given", set())
        if self.dest in given:
            raise argparse.ArgumentError(self, "is given more than once")
        given.add(self.dest)
        setattr(namespace, self.dest, values)


def _ranged(convert: Callable[[str], _Number], accepted: Callable[[_Number], bool],
            words: str) -> Callable[[str], _Number]:
    def value(text: str) -> _Number:
        try:
            number = convert(text)
        except ValueError:
            number = None
        if number is None or not accepted(number):
            raise argparse.ArgumentTypeError(f"accepts {words}, not {text!r}")
        return number

    return value


def _panels(text: str) -> List[str]:
    return text.split(",")


def _setting_values(text: str) -> Tuple[str, List[str]]:
    column, equals, values = text.partition("=")
    if not column or not equals or not values:
        raise argparse.ArgumentTypeError(f"accepts COLUMN=VALUE[,VALUE...] (such as "
                                         f"speed=5,10), not {text!r}")
    return column, values.split(",")


def _parser() -> argparse.ArgumentParser:
    parser = _Parser(prog=PROGRAM, formatter_class=_command_line.HelpFormatter,
                     description="Draw the figure of kristall-run's tables (any kinds, any "
                     "number, as kristall-report reads them) and write its caption beside it, as "
                     f"FILE{CAPTION_SUFFIX}.")
    parser.add_argument("tables", nargs="+", metavar="TABLE")
    parser.add_argument("--version", action="version", version=PLOT_PROGRAM_AND_VERSION,
                        help=_command_line.VERSION_HELP)
    parser.add_argument("-o", "--output", required=True, action=_Once, metavar="FILE",
                        help="the figure: FILE.pdf, FILE.svg or FILE.png")
    parser.add_argument("--panels", type=_panels, action=_Once, metavar="NAME[,NAME...]",
                        help=f"of {', '.join(_figure_content.PANEL_NAMES)} (default: each the "
                        "tables have points for)")
    parser.add_argument("--width-mm", type=_ranged(float, _figure_layout.side_accepted,
                                                   _figure_layout.SIDE_WORDS),
                        default=_figure.DEFAULT_WIDTH_MM, metavar="W", action=_Once,
                        help=f"printed width in millimetres (default {_figure.DEFAULT_WIDTH_MM}; "
                        "85 to 89 gives two panel columns, 170 to 183 three)")
    parser.add_argument("--height-mm", type=_ranged(float, _figure_layout.side_accepted,
                                                    _figure_layout.SIDE_WORDS),
                        metavar="H", action=_Once, help="printed height in millimetres "
                        "(default: as the panels need, at most "
                        f"{_figure_layout.TALLEST_MM} mm)")
    parser.add_argument("--font-size", type=_ranged(float, _figure_layout.font_accepted,
                                                    _figure_layout.FONT_WORDS),
                        default=_figure.DEFAULT_FONT_POINTS, metavar="PT", action=_Once,
                        help=f"size of every text (default {_figure.DEFAULT_FONT_POINTS})")
    parser.add_argument("--spread", choices=tuple(_figure_content.SPREADS), default="sem",
                        action=_Once, help="what the bands and bars around means show: "
                        "standard deviation or standard error of the mean (default sem)")
    parser.add_argument("--dpi", type=_ranged(int, lambda dpi: SMALLEST_DPI <= dpi <= LARGEST_DPI,
                                              f"dots per inch from {SMALLEST_DPI} to "
                                              f"{LARGEST_DPI}"),
                        default=_figure.DEFAULT_DPI, metavar="N", action=_Once,
                        help=f"resolution of a PNG (default {_figure.DEFAULT_DPI})")
    parser.add_argument("--settings", type=_setting_values, action="append",
                        metavar="COLUMN=V1,V2", help="show only the settings with these values "
                        "(repeatable, one column each)")
    parser.add_argument("--edge-grains", action="store_true",
                        help="count the grains touching the field's edge in the sizes too")
    return parser


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Run kristall-plot with argv (default: the command line's); return its exit status. Ctrl+C
    and the signals that end a program end it by that signal, after removing its temporary
    files, and print nothing."""
    for number in _ENDING_SIGNALS:
        if signal.getsignal(number) is not signal.SIG_IGN:
            signal.signal(number, _raise_interrupted)
    try:
        arguments = sys.argv[1:] if argv is None else list(argv)
        _plot(_parser().parse_args(arguments), _recorded_command(arguments))
    except _Refusal as refusal:
        return _said(refusal, USAGE_STATUS)
    except _WriteFailure as failure:
        return _said(failure, WRITE_STATUS)
    except KeyboardInterrupt:
        _end_by(signal.SIGINT)
    except _Interrupted as interrupted:
        _end_by(interrupted.number)
    return 0


def _recorded_command(arguments: Sequence[str]) -> str:
    """The command as a shell reads it back, for the figure to record; bytes of an argument
    that are not UTF-8 become U+FFFD, which every format's metadata can hold."""
    line = shlex.join([PROGRAM, *arguments])
    return line.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def _end_by(number: int) -> None:
    signal.signal(number, signal.SIG_DFL)
    os.kill(os.getpid(), number)


def _said(message: object, status: int) -> int:
    print(f"{PROGRAM}: {message}", file=sys.stderr)
    return status


def _plot(arguments: argparse.Namespace, command: str) -> None:
    output = arguments.output
    file_format = pathlib.PurePath(output).suffix[1:].lower()
    if file_format not in _figure.FORMATS:
        raise _Refusal(_command_line.usage_refusal(
            f"-o names a file ending in "
            f"{', '.join('.' + known for known in _figure.FORMATS)}, not {output!r}"))
    settings: Dict[str, List[str]] = {}
    for column, values in arguments.settings or []:
        if column in settings:
            raise _Refusal(_command_line.usage_refusal(
                f"--settings names {column} more than once"))
        settings[column] = values
    try:
        study = _study.study(arguments.tables)
        drawn, caption = _figure.figure_and_caption(
            study, arguments.panels, arguments.width_mm, arguments.height_mm,
            arguments.font_size, arguments.spread, settings or None, arguments.edge_grains)
    except (ValueError, OSError) as error:
        raise _Refusal(error) from error
    if file_format == "png":
        width, height = drawn.get_size_inches() * arguments.dpi
        if width * height > MOST_PNG_PIXELS:
            raise _Refusal(f"--dpi {arguments.dpi} makes the PNG {round(width)} x "
                           f"{round(height)} pixels, more than the "
                           f"{MOST_PNG_PIXELS // 1_000_000} million it may have")
    picture = io.BytesIO()
    _figure.save_figure(drawn, picture, file_format, arguments.dpi, command)
    _write_together({output: picture.getvalue(),
                     output + CAPTION_SUFFIX: (caption + "\n").encode()})


def _write_together(contents: Dict[str, bytes]) -> None:
    """Write each path's bytes: all to temporary files beside their targets first, then renamed
    over them, so that a failure before the renames leaves every target as it was. A symbolic
    link's target is replaced, never the link; a FIFO or a device is written in place, never
    replaced by a file."""
    umask = os.umask(0)
    os.umask(umask)
    temporaries: Dict[str, Tuple[str, str]] = {}
    in_place: Dict[str, Tuple[bytes, str]] = {}
    try:
        for path, data in contents.items():
            target = os.path.realpath(path)
            if os.path.isdir(target):
                raise _WriteFailure(path, os.strerror(errno.EISDIR))
            if os.path.exists(target) and not stat.S_ISREG(os.stat(target).st_mode):
                in_place[path] = (data, target)
                continue
            try:
                handle, temporary = tempfile.mkstemp(
                    dir=os.path.dirname(target), prefix=f".{os.path.basename(target)}.",
                    suffix=".tmp")
                temporaries[path] = (temporary, target)
                with os.fdopen(handle, "wb") as file:
                    file.write(data)
                    file.flush()
                    os.fsync(file.fileno())
                os.chmod(temporary, 0o666 & ~umask)
            except OSError as error:
                raise _WriteFailure(path, error.strerror or error) from error
        for path, (data, target) in in_place.items():
            try:
                with open(target, "wb") as file:
                    file.write(data)
            except OSError as error:
                raise _WriteFailure(path, error.strerror or error) from error
        for path, (temporary, target) in list(temporaries.items()):
            try:
                os.replace(temporary, target)
            except OSError as error:
                raise _WriteFailure(path, error.strerror or error) from error
            del temporaries[path]
    finally:
        for temporary, _ in temporaries.values():
            try:
                os.remove(temporary)
            except FileNotFoundError:
                pass


if __name__ == "__main__":
    sys.exit(main())
