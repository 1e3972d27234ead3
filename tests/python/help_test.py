"""help() reads as a manual: every public name of the module and every method and property of a
Field says what it does."""

import inspect
import pydoc

import pytest

import kristall

FIELD_MEMBERS = ("run", "start", "step", "result", "run_number", "running", "settings",
                 "picture", "labels", "crystals", "boundaries", "steps")


def test_every_public_name_has_a_docstring():
    assert kristall.__doc__ and "sweep" in kristall.__doc__
    for name in kristall.__all__:
        assert inspect.getdoc(getattr(kristall, name)) or name in ("SIDE", "TABLE_NAMES")


@pytest.mark.parametrize("member", FIELD_MEMBERS)
def test_every_member_of_a_field_says_what_it_does(member):
    doc = inspect.getdoc(getattr(kristall.Field, member))
    assert doc and len(doc.split()) >= 8


MANUAL = {
    "Field": (kristall.Field, ["speed", "crystals", "pause", "seed", "update", "record_steps",
                               "stop_after", "read-only view", "uint16", "DataFrame",
                               "KeyboardInterrupt", "--png", "--labels"]),
    "sweep": (kristall.sweep, ["range", "jobs", "tables", "read_csv", "KeyboardInterrupt",
                               "ValueError", "TypeError"]),
    "RunResult": (kristall.RunResult, ["steps", "crystals", "cells", "finished"]),
}


@pytest.mark.parametrize("thing,words", MANUAL.values(), ids=MANUAL.keys())
def test_help_names_the_arguments_and_what_comes_back(thing, words):
    text = pydoc.render_doc(thing, renderer=pydoc.plaintext)
    for word in words:
        assert word in text
