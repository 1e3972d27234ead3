"""Bad arguments: a value kristall-run refuses raises ValueError in kristall-run's words (its
refusal line without the program's name), a value of the wrong kind raises TypeError."""

import re

import numpy
import pytest

import kristall
from conftest import refusal_of

# name: (a call of the module, kristall-run's options with the same value)
REFUSED_VALUES = {
    "speed above its range": (lambda: kristall.Field(speed=25), ["--speed", 25]),
    "no crystal": (lambda: kristall.Field(crystals=0), ["--crystals", 0]),
    "pause above its range": (lambda: kristall.Field(pause=21), ["--pause", 21]),
    "negative seed": (lambda: kristall.Field(seed=-1), ["--seed", -1]),
    "seed beyond 32 bits": (lambda: kristall.Field(seed=2**32), ["--seed", 2**32]),
    "a number beyond 64 bits": (lambda: kristall.Field(seed=2**70), ["--seed", 2**70]),
    "unknown update rule": (lambda: kristall.Field(update="sideways"), ["--update", "sideways"]),
    "negative stop_after": (lambda: kristall.Field().run(stop_after=-1), ["--stop-after", -1]),
    "stop_after beyond 64 bits": (lambda: kristall.Field().run(stop_after=2**63),
                                  ["--stop-after", 2**63]),
    "an empty range, as A > B": (lambda: kristall.sweep(speed=range(5, 4)), ["--speed", "5..3"]),
    "a range reaching out of bounds": (lambda: kristall.sweep(pause=range(19, 22)),
                                       ["--pause", "19..21"]),
    "a range beyond 64 bits": (lambda: kristall.sweep(seed=range(0, 2**64)),
                               ["--seed", f"0..{2**64 - 1}"]),
    "a list value out of bounds": (lambda: kristall.sweep(crystals=[10, 201]),
                                   ["--crystals", 201]),
    "no run": (lambda: kristall.sweep(runs=0), ["--runs", 0]),
    "stop_after beyond 32 bits": (lambda: kristall.sweep(stop_after=2**31),
                                  ["--stop-after", 2**31]),
    "no thread": (lambda: kristall.sweep(jobs=0), ["--jobs", 0]),
    "too many threads": (lambda: kristall.sweep(jobs=257), ["--jobs", 257]),
    "a sweep's unknown rule": (lambda: kristall.sweep(update=["in-place", "sideways"]),
                               ["--update", "in-place,sideways"]),
}


@pytest.mark.parametrize("call,options", REFUSED_VALUES.values(), ids=REFUSED_VALUES.keys())
def test_a_value_kristall_run_refuses_raises_its_words(call, options):
    with pytest.raises(ValueError) as refused:
        call()
    assert str(refused.value) == refusal_of(options)


def test_the_words_of_a_stepped_range_name_it():
    with pytest.raises(ValueError) as refused:
        kristall.sweep(speed=range(10, 30, 5))
    assert str(refused.value) == ("--speed accepts a whole number from 1 to 20 or a range A..B "
                                  "of them with A <= B, not \"range(10, 30, 5)\"")


# name: (a call, what the error says)
OTHER_REFUSALS = {
    "a Field plays one value": (lambda: kristall.Field(speed=range(1, 3)), TypeError,
                                "a Field plays one value of speed, not a range: kristall.sweep "
                                "plays several"),
    "a Field plays one rule": (lambda: kristall.Field(update="in-place,next-step"), ValueError,
                               "a Field plays one update rule, not \"in-place,next-step\": "
                               "kristall.sweep plays several"),
    "text for a number": (lambda: kristall.Field(speed="10"), TypeError,
                          "speed takes an int, not str"),
    "a real number": (lambda: kristall.Field(pause=1.0), TypeError,
                      "pause takes an int, not float"),
    "a truth value": (lambda: kristall.Field(seed=True), TypeError, "seed takes an int, not bool"),
    "a sweep's setting as text": (lambda: kristall.sweep(speed="1..3"), TypeError,
                                  "speed takes an int, a range or a list of ints, not str"),
    "a list holding text": (lambda: kristall.sweep(seed=[1, "2"]), TypeError,
                            "seed takes an int, not str"),
    "a value listed twice": (lambda: kristall.sweep(seed=[4, 5, 4]), ValueError,
                             "seed lists 4 more than once"),
    "an empty list": (lambda: kristall.sweep(seed=[]), ValueError,
                      "--seed accepts a whole number from 0 to 4294967295 or a range A..B of "
                      "them with A <= B, not \"[]\""),
    "an unknown table": (lambda: kristall.sweep(tables=["runs", "grains"]), ValueError,
                         "tables accepts runs, steps, crystals or boundaries, not \"grains\""),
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
