"""The manual page (roff, section 1) and the bash completion of one program, made at build time
from the declarations its --help shows: kristall-declarations' JSON for kristall, kristall-run and
kristall-report, and kristall-plot's own argparse parser. The help, the page and the completion
therefore name the same options, values and words.

    make_manual.py --declarations kristall-run.json --man kristall-run.1 --completion kristall-run
    make_manual.py --plot --man kristall-plot.1 --completion kristall-plot
(the last with the built package kristall on PYTHONPATH)
"""

import argparse
import importlib
import importlib.util
import json
import os
import re
import sys
import tempfile
import types

from manual_pages import PAGES, PROGRAMS

COMPLETION_TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                   "completion.bash.in")


def _package_without_binding():
    """The pure-Python part of the package kristall (found on sys.path), without running its
    __init__ or loading its compiled binding: the parser needs neither, and a binding built with
    the sanitizers cannot be loaded into a plain python3."""
    found = importlib.util.find_spec("kristall")
    package = types.ModuleType("kristall")
    package.__path__ = list(found.submodule_search_locations)
    sys.modules["kristall"] = package
    sys.modules["kristall._kristall"] = types.ModuleType("kristall._kristall")


def plot_declarations():
    """kristall-plot's declarations, read from its argparse parser."""
    _package_without_binding()
    _figure_content = importlib.import_module("kristall._figure_content")
    _plot = importlib.import_module("kristall._plot")
    _version = importlib.import_module("kristall._version")

    parser = _plot._parser()  # pylint: disable=protected-access
    options = []
    operands = None
    for action in parser._actions:  # pylint: disable=protected-access
        if not action.option_strings:
            operands = {"name": action.metavar, "description": "Tables written by kristall-run "
                        "(any kinds, any number), as kristall-report reads them."}
            continue
        takes_value = action.nargs != 0
        entry = {"names": list(action.option_strings),
                 "value": (action.metavar or action.dest.upper()) if takes_value else "",
                 "description": (action.help or "").replace("%%", "%"), "completion": "none",
                 "words": []}
        if action.choices:
            entry.update(completion="words", words=list(action.choices))
        elif action.type is _plot._panels:  # pylint: disable=protected-access
            entry.update(completion="words", words=list(_figure_content.PANEL_NAMES))
        elif action.metavar == "FILE":
            entry["completion"] = "file"
        options.append(entry)
    return {
        "program": _plot.PROGRAM,
        "version": _version.__version__,
        "usage": f"Usage: {_plot.PROGRAM} [options] {operands['name']}...",
        "description": parser.description,
        "options": options,
        "operands": operands,
        "exit_statuses": [
            {"status": 0, "meaning": "The figure and its caption were written."},
            {"status": _plot.WRITE_STATUS, "meaning": "A write failed: one line on standard error "
             "names it, and both files keep their old contents."},
            {"status": _plot.USAGE_STATUS, "meaning": "The command line or a table was refused, "
             "in one line on standard error, before anything was written."},
        ],
    }


# --- roff ------------------------------------------------------------------------------------

def roff_text(text):
    """text for a roff line: backslashes and dashes escaped (so that options read and copy as
    typed), quotes kept ASCII, and no line that starts with a control character."""
    text = text.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq")
    return "\\&" + text if text.startswith(".") else text


def roff_paragraphs(text):
    """The declarations' text as roff: a line is a paragraph; lines set in by spaces are kept as
    written, inside the paragraph they interrupt, which the next line then goes on with."""
    out = []
    previous = ""
    for line in text.split("\n"):
        literal = line.startswith(" ")
        was_literal = previous.startswith(" ")
        if was_literal and not literal:
            out += [".fi", ".RE"]
        if literal and not was_literal:
            out += [".RS", ".nf"]
        elif line and not literal and not was_literal:
            out.append(".PP")
        if line:
            out.append(roff_text(line.strip()))
        previous = line
    if previous.startswith(" "):
        out += [".fi", ".RE"]
    return out


def option_tag(entry):
    names = ", ".join(f"\\fB{roff_text(name)}\\fR" for name in entry["names"])
    return names + (f" \\fI{roff_text(entry['value'])}\\fR" if entry["value"] else "")


def manual_page(declarations):
    program = declarations["program"]
    page = PAGES[program]
    title = roff_text(program.upper())
    out = [f'.TH {title} 1 "" "kristall {declarations["version"]}" "User Commands"',
           ".nh", ".ad l",
           ".SH NAME", f"{roff_text(program)} \\- {roff_text(page['summary'])}",
           ".SH SYNOPSIS", f".B {roff_text(program)}", "[\\fIoptions\\fR]"]
    if declarations["operands"]:
        out.append(f"\\fI{roff_text(declarations['operands']['name'])}\\fR...")
    out += [".SH DESCRIPTION", *roff_paragraphs(declarations["description"])]
    for paragraph in page.get("more", ()):
        out += [".PP", roff_text(paragraph)]
    out.append(".SH OPTIONS")
    for entry in declarations["options"]:
        out += [".TP", option_tag(entry), roff_text(entry["description"])]
        if entry["completion"] == "words":
            out += [".br", "Words: " + ", ".join(f"\\fB{roff_text(word)}\\fR"
                                                 for word in entry["words"]) + "."]
    if declarations["operands"]:
        operands = declarations["operands"]
        out += [".SH OPERANDS", ".TP", f"\\fI{roff_text(operands['name'])}\\fR...",
                roff_text(operands["description"])]
    out.append(".SH EXIT STATUS")
    for status in declarations["exit_statuses"]:
        out += [".TP", f".B {status['status']}", roff_text(status["meaning"])]
    out.append(".SH EXAMPLES")
    for explanation, command in page["examples"]:
        out += [".PP", roff_text(explanation), ".PP", ".RS", ".nf", roff_text(command), ".fi",
                ".RE"]
    out += [".SH SEE ALSO",
            ",\n".join(f".BR {roff_text(other)} (1)" for other in PROGRAMS if other != program)]
    return "\n".join(out) + "\n"


# --- bash completion --------------------------------------------------------------------------

def completion(declarations):
    """The bash completion of the program: its options, and after an option its value: the
    option's words (also after a comma, for lists), a file or a folder."""
    program = declarations["program"]
    function = "_" + re.sub(r"[^A-Za-z0-9_]", "_", program)
    cases = {"words": [], "file": [], "folder": [], "none": []}
    for entry in declarations["options"]:
        if not entry["value"]:
            continue
        pattern = "|".join(entry["names"])
        if entry["completion"] == "words":
            words = " ".join(entry["words"])
            cases["words"].append(f'        {pattern}) {function}_words "$cur" "{words}"; '
                                  "return ;;")
        else:
            cases[entry["completion"]].append(pattern)
    branches = list(cases["words"])
    for kind, flag in (("file", "-f"), ("folder", "-d")):
        if cases[kind]:
            branches.append(f'        {"|".join(cases[kind])}) {function}_files "$cur" {flag}; '
                            "return ;;")
    if cases["none"]:
        branches.append(f'        {"|".join(cases["none"])}) return ;;')
    options = " ".join(name for entry in declarations["options"] for name in entry["names"]
                       if re.fullmatch(r"--[a-z-]+|-[a-z]", name))
    with open(COMPLETION_TEMPLATE, encoding="utf-8") as template:
        text = template.read()
    return (text.replace("@PROGRAM@", program).replace("@FUNCTION@", function)
            .replace("@OPTIONS@", options).replace("@VALUE_CASES@", "\n".join(branches))
            .replace("@OPERANDS@", "1" if declarations["operands"] else "0"))


# --- writing -----------------------------------------------------------------------------------

def write_whole(path, text):
    """text into path, whole or not at all: a temporary file beside it, renamed over it."""
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".make_manual.")
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as file:
            file.write(text)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--declarations", metavar="JSON")
    source.add_argument("--plot", action="store_true")
    parser.add_argument("--man", required=True, metavar="PAGE")
    parser.add_argument("--completion", required=True, metavar="FILE")
    arguments = parser.parse_args(argv)
    if arguments.plot:
        declarations = plot_declarations()
    else:
        with open(arguments.declarations, encoding="utf-8") as file:
            declarations = json.load(file)
    write_whole(arguments.man, manual_page(declarations))
    write_whole(arguments.completion, completion(declarations))
    return 0


if __name__ == "__main__":
    sys.exit(main())
