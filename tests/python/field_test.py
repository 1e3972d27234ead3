"""kristall.Field against kristall-run: each run's result, picture and labels, the tables' rows
of the last run, for a table of settings; stepping by hand against run(); the arrays' kinds."""

import re

import numpy
import pandas
import pytest

import kristall
from conftest import as_tuple, assert_values_equal

# name: (Field's arguments, kristall-run's options for them, runs, stop_after)
CASES = {
    "the window's first runs": (dict(), [], 2, None),
    "other seed and settings": (dict(speed=3, crystals=17, pause=4, seed=123456),
                                ["--speed", 3, "--crystals", 17, "--pause", 4, "--seed", 123456],
                                2, None),
    "next-step rule named": (dict(speed=7, seed=11, update="next-step"),
                             ["--speed", 7, "--seed", 11, "--update", "next-step"], 2, None),
    "in-place rule named has the update column": (dict(seed=5, update="in-place"),
                                                  ["--seed", 5, "--update", "in-place"], 1, None),
    "runs cut short leave free cells": (dict(speed=20, crystals=200, pause=20, seed=9),
                                        ["--speed", 20, "--crystals", 200, "--pause", 20,
                                         "--seed", 9], 3, 150),
    "cut at the run start": (dict(seed=2), ["--seed", 2], 2, 0),
    "one crystal fills the field alone": (dict(speed=1, crystals=1, seed=4),
                                          ["--speed", 1, "--crystals", 1, "--seed", 4], 2, None),
    "largest seed": (dict(speed=2, seed=4294967295), ["--speed", 2, "--seed", 4294967295], 1,
                     None),
}


@pytest.mark.parametrize("arguments,options,runs,stop_after", CASES.values(), ids=CASES.keys())
def test_every_run_equals_kristall_runs(played, arguments, options, runs, stop_after):
    cut = [] if stop_after is None else ["--stop-after", stop_after]
    field = kristall.Field(**arguments, record_steps=True)
    for run in range(1, runs + 1):
        result = field.run(stop_after=stop_after)
        # kristall-run's picture and labels are those after its last run.
        expected = played([*options, *cut, "--runs", run], images=True)
        assert as_tuple(result) == expected.results[-1]
        assert field.result == result
        assert field.run_number == run
        numpy.testing.assert_array_equal(field.picture, expected.picture)
        numpy.testing.assert_array_equal(field.labels, expected.labels)
        for table, rows in (("crystals", field.crystals), ("boundaries", field.boundaries),
                            ("steps", field.steps)):
            of_run = expected.tables[table]
            assert_values_equal(rows, of_run[of_run["run"] == run])


def test_stepping_by_hand_plays_the_same_runs_as_run():
    by_hand = kristall.Field(speed=6, crystals=40, seed=77, record_steps=True)
    whole = kristall.Field(speed=6, crystals=40, seed=77, record_steps=True)
    for _ in range(2):
        by_hand.start()
        assert by_hand.running and by_hand.result.steps == 0
        steps = 1
        while by_hand.step():
            steps += 1
        result = whole.run()
        assert by_hand.result == result
        assert result.finished and steps == result.steps
        assert not by_hand.running
        numpy.testing.assert_array_equal(by_hand.picture, whole.picture)
        numpy.testing.assert_array_equal(by_hand.labels, whole.labels)
        pandas.testing.assert_frame_equal(by_hand.steps, whole.steps)
        pandas.testing.assert_frame_equal(by_hand.crystals, whole.crystals)


def test_a_cut_run_goes_on_step_by_step_to_the_same_end():
    cut = kristall.Field(seed=3)
    whole = kristall.Field(seed=3)
    assert not cut.run(stop_after=40).finished
    assert cut.running
    while cut.step():
        pass
    assert cut.result == whole.run()
    numpy.testing.assert_array_equal(cut.labels, whole.labels)


def test_start_during_a_run_begins_the_next_as_a_click_does(played):
    clicked = kristall.Field(seed=8)
    clicked.start()
    for _ in range(25):
        clicked.step()
    assert as_tuple(clicked.result) == played(["--seed", 8, "--stop-after", 25]).results[0]
    cut = kristall.Field(seed=8)
    cut.run(stop_after=25)
    assert clicked.run() == cut.run()
    numpy.testing.assert_array_equal(clicked.picture, cut.picture)


STEP_REFUSALS = {
    "before the first run": (lambda field: None, "no run has begun: start() begins one"),
    "after the field is full": (lambda field: field.run(),
                                "the run has ended: start() begins the next"),
}


@pytest.mark.parametrize("prepare,message", STEP_REFUSALS.values(), ids=STEP_REFUSALS.keys())
def test_step_without_a_run_going_on_is_refused(prepare, message):
    field = kristall.Field(speed=1, crystals=1)
    prepare(field)
    with pytest.raises(RuntimeError, match=re.escape(message)):
        field.step()


def test_a_field_before_its_first_run():
    field = kristall.Field()
    assert field.result == kristall.RunResult(0, 0, 0, False)
    assert field.run_number == 0 and not field.running
    assert (field.picture == 0).all()
    assert (field.labels == 0).all()
    assert len(field.crystals) == 0 and len(field.boundaries) == 0


def test_the_picture_is_a_read_only_view_that_follows_the_field():
    field = kristall.Field(seed=1)
    field.start()
    picture = field.picture
    assert picture.shape == (kristall.SIDE, kristall.SIDE) and picture.dtype == numpy.uint8
    assert not picture.flags.writeable and not picture.flags.owndata
    with pytest.raises(ValueError):
        picture[10, 10] = 7
    before = picture.copy()
    field.step()
    assert (picture != before).any()
    numpy.testing.assert_array_equal(picture, field.picture)
    # The view keeps its field alive.
    del field
    assert picture.sum() > 0


def test_the_labels_are_a_new_array_at_each_access():
    field = kristall.Field(seed=1)
    field.run(stop_after=30)
    labels = field.labels
    assert labels.shape == (kristall.SIDE, kristall.SIDE) and labels.dtype == numpy.uint16
    assert labels.flags.owndata and labels.flags.writeable
    labels[:] = 0
    assert field.labels.max() == field.result.crystals


def test_the_tables_columns_are_whole_numbers_and_the_rule_text():
    field = kristall.Field(speed=4, seed=6, update="next-step", record_steps=True)
    field.run()
    for rows in (field.crystals, field.boundaries, field.steps):
        assert rows["update"].tolist() == ["next-step"] * len(rows)
        assert all(dtype == numpy.int64 for dtype in rows.drop(columns="update").dtypes)
    assert "update" not in kristall.Field(record_steps=True).steps.columns


def test_steps_need_record_steps():
    with pytest.raises(RuntimeError, match="record_steps=True"):
        kristall.Field().steps


def test_a_field_says_its_settings():
    field = kristall.Field(speed=3, crystals=7, pause=2, seed=9, update="next-step")
    assert field.settings == dict(speed=3, crystals=7, pause=2, seed=9, update="next-step",
                                  size=None, edges=None)
    assert repr(field) == ("kristall.Field(speed=3, crystals=7, pause=2, seed=9, "
                           "update='next-step')")
    assert repr(kristall.Field()) == "kristall.Field(speed=10, crystals=100, pause=1, seed=0)"
    shaped = kristall.Field(crystals=100_000_000, size=256, edges="periodic")
    assert shaped.settings == dict(speed=10, crystals=100_000_000, pause=1, seed=0, update=None,
                                   size=(256, 256), edges="periodic")
    assert repr(shaped) == ("kristall.Field(speed=10, crystals=100000000, pause=1, seed=0, "
                            "size=(256, 256), edges='periodic')")
    assert eval(repr(shaped)).settings == shaped.settings
    result = field.run(stop_after=3)
    assert repr(result) == (f"RunResult(steps=3, crystals={result.crystals}, "
                            f"cells={result.cells}, finished=False)")
