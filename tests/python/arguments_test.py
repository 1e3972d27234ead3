"""Bad arguments: a value the study's plan check refuses raises ValueError in Python's words,
naming the keyword and the value as Python shows it, and kristall-run refuses the same value; a
value of the wrong kind raises TypeError."""

import re

import numpy
import pytest

import kristall
from conftest import refusal_of

# name: (a call of the module, its ValueError, kristall-run's options with the same value)
REFUSED_VALUES = {
    "speed above its range": (lambda: kristall.Field(speed=25),
                              "speed must be a whole number from 1 to 20; got 25",
                              ["--speed", 25]),
    "no crystal": (lambda: kristall.Field(crystals=0),
                   "crystals must be a whole number from 1 to 100000000; got 0",
                   ["--crystals", 0]),
    "crystals beyond their range": (lambda: kristall.Field(crystals=100_000_001),
                                    "crystals must be a whole number from 1 to 100000000; "
                                    "got 100000001", ["--crystals", 100_000_001]),
    "pause above its range": (lambda: kristall.Field(pause=21),
                              "pause must be a whole number from 1 to 20; got 21",
                              ["--pause", 21]),
    "negative seed": (lambda: kristall.Field(seed=-1),
                      "seed must be a whole number from 0 to 4294967295; got -1", ["--seed", -1]),
    "seed beyond 32 bits": (lambda: kristall.Field(seed=2**32),
                            "seed must be a whole number from 0 to 4294967295; got 4294967296",
                            ["--seed", 2**32]),
    "a number beyond 64 bits": (lambda: kristall.Field(seed=2**70),
                                "seed must be a whole number from 0 to 4294967295; "
                                f"got {2**70}", ["--seed", 2**70]),
    "unknown update rule": (lambda: kristall.Field(update="sideways"),
                            "update must be 'in-place' or 'next-step'; got 'sideways'",
                            ["--update", "sideways"]),
    "negative stop_after": (lambda: kristall.Field().run(stop_after=-1),
                            "stop_after must be a whole number from 0 to 2147483647; got -1",
                            ["--stop-after", -1]),
    "stop_after beyond 64 bits": (lambda: kristall.Field().run(stop_after=2**63),
                                  "stop_after must be a whole number from 0 to 2147483647; "
                                  f"got {2**63}", ["--stop-after", 2**63]),
    "an empty range": (lambda: kristall.sweep(speed=range(5, 5)), "speed: range(5, 5) is empty",
                       ["--speed", "5..4"]),
    "an empty range, as A > B": (lambda: kristall.sweep(speed=range(5, 4)),
                                 "speed: range(5, 4) is empty", ["--speed", "5..3"]),
    "an empty stepped range": (lambda: kristall.sweep(seed=range(5, 10, -1)),
                               "seed: range(5, 10, -1) is empty", ["--seed", "5..10:-1"]),
    "a range reaching out of bounds": (lambda: kristall.sweep(pause=range(19, 22)),
                                       "pause must be whole numbers from 1 to 20; "
                                       "got range(19, 22)", ["--pause", "19..21"]),
    "a stepped range reaching out of bounds": (lambda: kristall.sweep(speed=range(10, 30, 5)),
                                               "speed must be whole numbers from 1 to 20; "
                                               "got range(10, 30, 5)", ["--speed", "10..29:5"]),
    "a range beyond 64 bits": (lambda: kristall.sweep(seed=range(0, 2**64)),
                               "seed must be whole numbers from 0 to 4294967295; "
                               f"got range(0, {2**64})", ["--seed", f"0..{2**64 - 1}"]),
    "a list value out of bounds": (lambda: kristall.sweep(crystals=[10, 100_000_001]),
                                   "crystals must be whole numbers from 1 to 100000000; "
                                   "got 100000001", ["--crystals", "10,100000001"]),
    "a value listed twice": (lambda: kristall.sweep(seed=[4, 5, 4]), "seed lists 4 more than once",
                             ["--seed", "4,5,4"]),
    "a list that repeats a value of a range": (lambda: kristall.sweep(speed=[7, *range(1, 11, 3)]),
                                               "speed lists 7 more than once",
                                               ["--speed", "7,1..10:3"]),
    "an empty list": (lambda: kristall.sweep(seed=[]), "seed: [] is empty", None),
    "no run": (lambda: kristall.sweep(runs=0),
               "runs must be a whole number from 1 to 2147483647; got 0", ["--runs", 0]),
    "stop_after beyond 32 bits": (lambda: kristall.sweep(stop_after=2**31),
                                  "stop_after must be a whole number from 0 to 2147483647; "
                                  f"got {2**31}", ["--stop-after", 2**31]),
    "no thread": (lambda: kristall.sweep(jobs=0),
                  "jobs must be a whole number from 1 to 256; got 0", ["--jobs", 0]),
    "too many threads": (lambda: kristall.sweep(jobs=257),
                         "jobs must be a whole number from 1 to 256; got 257", ["--jobs", 257]),
    "a sweep's unknown rule": (lambda: kristall.sweep(update=["in-place", "sideways"]),
                               "update must be 'in-place' or 'next-step', or a list of them; "
                               "got 'sideways'", ["--update", "in-place,sideways"]),
    "no rule": (lambda: kristall.sweep(update=[]), "update: [] is empty", None),
    "no cell": (lambda: kristall.Field(size=0),
                "size must be an int from 1 to 16384 or a (width, height) tuple of them; got 0",
                ["--size", 0]),
    "a side of no cells": (lambda: kristall.Field(size=(0, 5)),
                           "size must be an int from 1 to 16384 or a (width, height) tuple of "
                           "them; got (0, 5)", ["--size", "0x5"]),
    "a side too long": (lambda: kristall.Field(size=(5, 16385)),
                        "size must be an int from 1 to 16384 or a (width, height) tuple of "
                        "them; got (5, 16385)", ["--size", "5x16385"]),
    "a side beyond 64 bits": (lambda: kristall.Field(size=(2**70, 5)),
                              "size must be an int from 1 to 16384 or a (width, height) tuple "
                              f"of them; got ({2**70}, 5)", ["--size", f"{2**70}x5"]),
    "a sweep's size out of bounds": (lambda: kristall.sweep(size=[256, (16385, 16385)]),
                                     "size must be an int from 1 to 16384 or a (width, height) "
                                     "tuple of them, or a list of them; got (16385, 16385)",
                                     ["--size", "256,16385x16385"]),
    "a size listed twice, once as one number": (lambda: kristall.sweep(size=[(256, 256), 128,
                                                                            256]),
                                                "size lists 256 more than once",
                                                ["--size", "256x256,128,256"]),
    "a rectangle listed twice": (lambda: kristall.sweep(size=[(30, 20), (20, 30), (30, 20)]),
                                 "size lists (30, 20) more than once",
                                 ["--size", "30x20,20x30,30x20"]),
    "no size": (lambda: kristall.sweep(size=[]), "size: [] is empty", None),
    "unknown edges": (lambda: kristall.Field(edges="torus"),
                      "edges must be 'closed' or 'periodic'; got 'torus'", ["--edges", "torus"]),
    "a sweep's unknown edges": (lambda: kristall.sweep(edges="periodic,Closed"),
                                "edges must be 'closed' or 'periodic', or a list of them; "
                                "got 'Closed'", ["--edges", "periodic,Closed"]),
    "no edges": (lambda: kristall.sweep(edges=[]), "edges: [] is empty", None),
    "more fields than 64 bits count": (lambda: kristall.sweep(speed=range(1, 21),
                                                              crystals=range(1, 100_000_001),
                                                              pause=range(1, 21),
                                                              seed=range(0, 2**32)),
                                       "the sweep has more fields than a 64-bit count holds: "
                                       "play it in smaller sweeps",
                                       ["--speed", "1..20", "--crystals", "1..100000000",
                                        "--pause", "1..20", "--seed", "0..4294967295"]),
    "an unknown table": (lambda: kristall.sweep(tables=["runs", "grains"]),
                         "tables must name runs, steps, crystals or boundaries; got 'grains'",
                         None),
}


@pytest.mark.parametrize("call,message,options", REFUSED_VALUES.values(),
                         ids=REFUSED_VALUES.keys())
def test_a_refused_value_raises_value_error_and_kristall_run_refuses_it_too(call, message,
                                                                            options):
    with pytest.raises(ValueError) as refused:
        call()
    assert str(refused.value) == message
    if options is not None:
        assert refusal_of(options)


# name: (a call, what the error says)
OTHER_REFUSALS = {
    "a Field plays one value": (lambda: kristall.Field(speed=range(1, 3)), TypeError,
                                "a Field plays one value of speed, not a range: kristall.sweep "
                                "plays several"),
    "a Field plays one rule": (lambda: kristall.Field(update="in-place,next-step"), ValueError,
                               "a Field plays one update rule, not 'in-place,next-step': "
                               "kristall.sweep plays several"),
    "a Field plays one size": (lambda: kristall.Field(size=[256, (30, 20)]), TypeError,
                               "a Field plays one size, not a list: kristall.sweep plays "
                               "several"),
    "a Field plays one kind of edges": (lambda: kristall.Field(edges="closed,periodic"),
                                        ValueError, "a Field plays one kind of edges, not "
                                        "'closed,periodic': kristall.sweep plays several"),
    "a Field's edges as a list": (lambda: kristall.Field(edges=["periodic"]), TypeError,
                                  "edges takes a str or None, not list"),
    "a size as text": (lambda: kristall.Field(size="256x256"), TypeError,
                       "size takes an int or a (width, height) tuple of ints, not str"),
    "a size as a truth value": (lambda: kristall.sweep(size=True), TypeError,
                                "size takes an int or a (width, height) tuple of ints, or a "
                                "list of them, not bool"),
    "a size of three sides": (lambda: kristall.Field(size=(5, 5, 5)), TypeError,
                              "size takes an int or a (width, height) tuple of ints, not a "
                              "tuple of 3 items"),
    "a side as a real number": (lambda: kristall.sweep(size=[(5, 5.0)]), TypeError,
                                "size takes an int or a (width, height) tuple of ints, or a "
                                "list of them, not a tuple holding float"),
    "a list of sizes holding text": (lambda: kristall.sweep(size=[256, "128"]), TypeError,
                                     "size takes an int or a (width, height) tuple of ints, or "
                                     "a list of them, not a list holding str"),
    "a list of edges holding a number": (lambda: kristall.sweep(edges=["closed", 1]), TypeError,
                                         "edges takes a str, a list of str or None, not a list "
                                         "holding int"),
    "text for a number": (lambda: kristall.Field(speed="10"), TypeError,
                          "speed takes an int, not str"),
    "a real number": (lambda: kristall.Field(pause=1.0), TypeError,
                      "pause takes an int, not float"),
    "a truth value": (lambda: kristall.Field(seed=True), TypeError, "seed takes an int, not bool"),
    "a sweep's setting as text": (lambda: kristall.sweep(speed="1..3"), TypeError,
                                  "speed takes an int, a range or a list of ints, not str"),
    "a list holding text": (lambda: kristall.sweep(seed=[1, "2"]), TypeError,
                            "seed takes an int, not str"),
    "runs as text": (lambda: kristall.sweep(runs="2"), TypeError, "runs takes an int, not str"),
    "record_steps not a bool": (lambda: kristall.Field(record_steps=1), TypeError,
                                "record_steps takes a bool, not int"),
    "NumPy's truth value for a setting": (lambda: kristall.Field(crystals=numpy.bool_(True)),
                                          TypeError, "crystals takes an int, not bool_"),
    "NumPy's truth value in a list": (lambda: kristall.sweep(pause=[numpy.bool_(True)]),
                                      TypeError, "pause takes an int, not bool_"),
    "NumPy's truth value for runs": (lambda: kristall.sweep(runs=numpy.bool_(True)), TypeError,
                                     "runs takes an int, not bool_"),
    "a truth value for stop_after": (lambda: kristall.Field().run(stop_after=True), TypeError,
                                     "stop_after takes an int, not bool"),
    "a rule with a lone surrogate": (lambda: kristall.Field(update="in-place\ud800"), ValueError,
                                     "update takes text that UTF-8 can encode, not "
                                     "'in-place\\ud800'"),
    "a table with a lone surrogate": (lambda: kristall.sweep(tables=["runs\udc00"]), ValueError,
                                      "tables takes text that UTF-8 can encode, not "
                                      "'runs\\udc00'"),
}


@pytest.mark.parametrize("call,kind,message", OTHER_REFUSALS.values(), ids=OTHER_REFUSALS.keys())
def test_other_refusals_say_what_is_taken(call, kind, message):
    with pytest.raises(kind, match=f"^{re.escape(message)}$"):
        call()


# name: what is done with an object that __new__ made and no __init__ filled in
UNINITIALISED = {
    "Field.run": (kristall.Field, lambda field: field.run()),
    "Field.start": (kristall.Field, lambda field: field.start()),
    "Field.picture": (kristall.Field, lambda field: field.picture),
    "Field.labels": (kristall.Field, lambda field: field.labels),
    "Field.crystals": (kristall.Field, lambda field: field.crystals),
    "Field's repr": (kristall.Field, repr),
    "RunResult.steps": (kristall.RunResult, lambda result: result.steps),
    "RunResult's repr": (kristall.RunResult, repr),
    "RunResult compared": (kristall.RunResult,
                           lambda result: kristall.RunResult(1, 1, 1, False) == result),
}


@pytest.mark.parametrize("cls,use", UNINITIALISED.values(), ids=UNINITIALISED.keys())
def test_an_object_whose_init_never_ran_raises_instead_of_crashing(cls, use):
    made = cls.__new__(cls)
    with pytest.raises(TypeError, match=r"__init__\(\) was not called"):
        use(made)
