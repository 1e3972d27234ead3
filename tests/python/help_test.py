"""help() reads as a manual: every public name of the module has a docstring, and the manual of
each class and function names its arguments and what comes back."""

import inspect
import pydoc

import pytest

import kristall

def test_every_public_name_has_a_docstring():
    assert kristall.__doc__ and "sweep" in kristall.__doc__
    for name in kristall.__all__:
        assert inspect.getdoc(getattr(kristall, name)) or name in ("SIDE", "TABLE_NAMES")


MANUAL = {
    "Field": (kristall.Field, ["speed", "crystals", "pause", "seed", "update", "size", "edges",
                               "record_steps", "stop_after", "read-only view", "(height, width)",
                               "uint16", "uint32", "DataFrame", "KeyboardInterrupt", "--png",
                               "--labels"]),
    "sweep": (kristall.sweep, ["range", "size", "edges", "jobs", "tables", "read_csv",
                               "KeyboardInterrupt", "ValueError", "TypeError"]),
    "RunResult": (kristall.RunResult, ["steps", "crystals", "cells", "finished"]),
}


@pytest.mark.parametrize("thing,words", MANUAL.values(), ids=MANUAL.keys())
def test_help_names_the_arguments_and_what_comes_back(thing, words):
    text = pydoc.render_doc(thing, renderer=pydoc.plaintext)
    for word in words:
        assert word in text
