"""The manual pages and the bash completion made at build time: each page renders without a
warning and has its sections; every option that --help shows is in the page and is completed;
the completion offers the words of the named options, also inside a list, and files or folders
where an option takes them."""

import os
import re
import subprocess

import pytest

from programs import PROGRAMS, run

MAN_DIR = os.environ["KRISTALL_MAN_DIR"]
COMPLETION_DIR = os.environ["KRISTALL_COMPLETION_DIR"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"]


def page_of(program):
    return os.path.join(MAN_DIR, f"{program}.1")


def help_options(program):
    """The options --help lists: the names at the start of its entries."""
    names = set()
    for line in run(program, ["--help"])[1].decode().split("\n"):
        entry = re.match(r"  (-\S.*?)(  |$)", line)
        if entry:
            names.update(re.findall(r"(?<![\w-])(--?[a-z?][\w-]*)", entry.group(1)))
    return names


def tool_environment(**settings):
    """The environment for the system's own tools (groff, man): without the sanitizers' runtime
    that the sanitizer build preloads for its programs, which would check the tools' own code."""
    kept = {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}
    return {**kept, **settings}


def rendered(program):
    done = subprocess.run(["groff", "-ww", "-man", "-Tutf8", page_of(program)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False,
                          env=tool_environment(LC_ALL="C.UTF-8"))
    assert (done.returncode, done.stderr) == (0, b"")
    # groff's bold and underline by overstriking, taken out.
    return re.sub(r".\x08", "", done.stdout.decode())


@pytest.mark.parametrize("program", PROGRAMS)
def test_the_page_renders_without_warnings_and_has_every_section(program):
    text = rendered(program)
    headings = [line for line in text.split("\n") if re.fullmatch(r"[A-Z][A-Z ]+", line)]
    takes_operands = program in ("kristall-report", "kristall-plot")
    assert headings == SECTIONS[:4] + ["OPERANDS"] * takes_operands + SECTIONS[4:]
    assert f"{program} - " in text
    man = subprocess.run(["man", "--warnings", "-l", page_of(program)], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, check=False,
                         env=tool_environment(MANPAGER="cat", MANWIDTH="80"))
    assert (man.returncode, man.stderr) == (0, b"")


@pytest.mark.parametrize("program", PROGRAMS)
def test_every_option_of_help_is_in_the_page(program):
    options = help_options(program)
    assert "--help" in options and "--version" in options
    text = rendered(program)
    for option in options:
        assert re.search(f"(?<![\\w-]){re.escape(option)}(?![\\w-])", text), option


def completions(program, words, folder=None):
    """What the completion offers for the command line words, the last being completed."""
    script = (f'source "{os.path.join(COMPLETION_DIR, program)}"\n'
              'COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}\n'
              f'{complete_function(program)}\n'
              'printf "%s\\n" "${COMPREPLY[@]}"\n')
    done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash", program, *words],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False, cwd=folder)
    assert (done.returncode, done.stderr) == (0, b"")
    return sorted(line for line in done.stdout.decode().split("\n") if line)


def complete_function(program):
    with open(os.path.join(COMPLETION_DIR, program), encoding="utf-8") as completion:
        return re.search(r"^complete -F (\S+) " + re.escape(program) + "$", completion.read(),
                         re.M).group(1)


@pytest.mark.parametrize("program", PROGRAMS)
def test_every_option_of_help_is_completed(program):
    offered = set(completions(program, ["--"]))
    assert {option for option in help_options(program) if option.startswith("--")} <= offered


# program, the words typed (the last being completed): what is offered
WORDS = {
    "update rules": ("kristall-run", ["--update", ""], ["in-place", "next-step"]),
    "edges": ("kristall-run", ["--edges", "p"], ["periodic"]),
    "nucleation laws": ("kristall-run", ["--nucleation", ""], ["continuous", "saturation"]),
    "delay laws": ("kristall-run", ["--delays", "per-"], ["per-crystal", "per-direction"]),
    "a list's last item": ("kristall-run", ["--update", "in-place,n"], ["in-place,next-step"]),
    "after --option=": ("kristall-run", ["--edges", "=", "c"], ["closed"]),
    "after another option": ("kristall-run", ["--seed", "3", "--delays", "per-c"],
                             ["per-crystal"]),
    "no words for a number": ("kristall-run", ["--speed", ""], []),
    "options by their start": ("kristall-run", ["--e"], ["--edges", "--every"]),
    "compressions": ("kristall-report", ["--compress", ""], ["gz", "zst"]),
    "spreads": ("kristall-plot", ["--spread", "s"], ["sd", "sem"]),
    "panels in a list": ("kristall-plot", ["--panels", "fraction,av"], ["fraction,avrami"]),
}


@pytest.mark.parametrize("program,words,offered", WORDS.values(), ids=WORDS.keys())
def test_the_completion_offers_the_words_of_an_option(program, words, offered):
    assert completions(program, words) == offered


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "runs.csv").write_text("")
    (tmp_path / "frames").mkdir()
    return tmp_path


# program, the words typed: what is offered in a folder with runs.csv and the folder frames
FILES = {
    "a picture's file": ("kristall-run", ["--png", ""], ["frames", "runs.csv"]),
    "the frames' folder": ("kristall-run", ["--frames", ""], ["frames"]),
    "a report's tables": ("kristall-report", ["--summary", "-", "r"], ["runs.csv"]),
    "a folder of merged tables": ("kristall-report", ["--merge", "f"], ["frames"]),
    "a figure's file": ("kristall-plot", ["-o", "f"], ["frames"]),
    "no operands for kristall-run": ("kristall-run", [""], []),
}


@pytest.mark.parametrize("program,words,offered", FILES.values(), ids=FILES.keys())
def test_the_completion_offers_files_and_folders(folder, program, words, offered):
    assert completions(program, words, folder) == offered
