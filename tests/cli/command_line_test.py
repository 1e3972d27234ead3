"""Every program's --version, its --help laid out for the terminal's width (80 columns when
piped), and refusals of a command line that point to --help."""

import re

import pytest

from programs import PROGRAMS, VERSION, run, run_on_terminal

PIPED_WIDTH = 80


@pytest.mark.parametrize("program", PROGRAMS)
def test_version_prints_the_name_and_the_one_version(program):
    assert run(program, ["--version"]) == (0, f"{program} {VERSION}\n".encode(), b"")


def widths(text):
    return [len(line) for line in text.decode().split("\n")]


@pytest.mark.parametrize("program", PROGRAMS)
def test_piped_help_is_at_most_80_columns_wide_and_fills_them(program):
    status, out, err = run(program, ["--help"])
    assert (status, err) == (0, b"")
    assert out.decode().lower().startswith(f"usage: {program}")
    assert max(widths(out)) <= PIPED_WIDTH
    # The lines are filled, not cut short: most of the width is used.
    assert max(widths(out)) >= PIPED_WIDTH - 8


@pytest.mark.parametrize("columns", [40, 60, 132])
@pytest.mark.parametrize("program", PROGRAMS)
def test_help_on_a_terminal_is_never_wider_than_it(program, columns):
    status, shown, err = run_on_terminal(program, ["--help"], columns)
    assert (status, err) == (0, b"")
    assert max(widths(shown)) <= columns
    # The width is the terminal's, wider or narrower than a pipe's.
    if columns > PIPED_WIDTH:
        assert max(widths(shown)) > PIPED_WIDTH
    else:
        assert max(widths(shown)) >= columns - 10
    piped = run(program, ["--help"])[1]
    # Only the layout changes: the same words in the same order.
    assert shown.split() == piped.split() or program == "kristall-plot"


def test_kristall_answers_help_without_a_window_or_a_desktop_session():
    status, out, err = run("kristall", ["--help"])
    assert (status, err) == (0, b"")
    assert b"Usage: kristall [options]" in out and b"--version" in out


# program: arguments it refuses as a command line
REFUSED = {
    "kristall-run bad value": ("kristall-run", ["--speed", "25"],
                               'kristall-run: --speed accepts a whole number from 1 to 20 or a '
                               'range A..B of them with A <= B, not "25"; see --help'),
    "kristall-run unknown option": ("kristall-run", ["--colour"], None),
    "kristall-run missing value": ("kristall-run", ["--seed"], None),
    "kristall-report no table": ("kristall-report", ["--summary", "-"], None),
    "kristall-report bad compression": ("kristall-report", ["--merge", "m", "--compress", "xz",
                                                            "runs.csv"],
                                        "kristall-report: --compress accepts gz or zst, not "
                                        '"xz"; see --help'),
    "kristall-plot no output": ("kristall-plot", ["runs.csv"], None),
    "kristall-plot bad dpi": ("kristall-plot", ["-o", "f.png", "--dpi", "5", "runs.csv"], None),
    "kristall-plot no format": ("kristall-plot", ["-o", "figure.gif", "runs.csv"], None),
}


@pytest.mark.parametrize("program,arguments,line", REFUSED.values(), ids=REFUSED.keys())
def test_a_refused_command_line_points_to_help(tmp_path, program, arguments, line):
    status, out, err = run(program, arguments, cwd=tmp_path)
    assert (status, out) == (2, b"")
    text = err.decode()
    assert re.fullmatch(f"{program}: [^\n]*; see --help\n", text), text
    if line is not None:
        assert text == line + "\n"
    assert list(tmp_path.iterdir()) == []


def test_a_refused_file_does_not_point_to_help(tmp_path):
    status, _, err = run("kristall-run", ["--png", str(tmp_path / "missing" / "out.png")])
    assert status == 2
    assert err.decode().endswith(": No such file or directory\n")
