"""kristall.Field against kristall-run: each run's result, picture and labels, the tables' rows
of the last run, for a table of settings; stepping by hand against run(); the arrays' kinds and
shapes on fields of any size; growth across a periodic field's edges."""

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
    "a square size as one number": (dict(seed=3, size=64), ["--seed", 3, "--size", 64], 2, None),
    "a wide periodic field": (dict(speed=5, crystals=30, seed=21, size=(120, 80),
                                   edges="periodic"),
                              ["--speed", 5, "--crystals", 30, "--seed", 21, "--size", "120x80",
                               "--edges", "periodic"], 2, None),
    "a tall closed field, edges named, cut": (dict(seed=6, size=(40, 130), edges="closed"),
                                              ["--seed", 6, "--size", "40x130", "--edges",
                                               "closed"], 2, 30),
    "saturation with per-crystal delays": (dict(crystals=300, seed=8, size=(90, 70),
                                                edges="periodic", nucleation="saturation",
                                                delays="per-crystal"),
                                           ["--crystals", 300, "--seed", 8, "--size", "90x70",
                                            "--edges", "periodic", "--nucleation", "saturation",
                                            "--delays", "per-crystal"], 2, None),
    "continuous with many attempts": (dict(speed=4, crystals=5000, pause=3, seed=1, attempts=7,
                                           update="next-step"),
                                      ["--speed", 4, "--crystals", 5000, "--pause", 3, "--seed", 1,
                                       "--attempts", 7, "--update", "next-step"], 2, None),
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


# name: (size, edges, the arrays' shape)
SHAPES = {
    "the window's field": (None, None, (500, 500)),
    "N x N": (64, "periodic", (64, 64)),
    "wide": ((120, 40), None, (40, 120)),
    "tall, periodic": ((40, 130), "periodic", (130, 40)),
    "one row": ((37, 1), "closed", (1, 37)),
    "one cell": (1, "periodic", (1, 1)),
}


@pytest.mark.parametrize("size,edges,shape", SHAPES.values(), ids=SHAPES.keys())
def test_picture_and_labels_are_height_by_width_and_hold_each_seed_at_its_row_and_column(
        size, edges, shape):
    field = kristall.Field(crystals=150, seed=12, size=size, edges=edges)
    before = field.picture
    assert before.shape == shape and field.labels.shape == shape
    assert (before == 0).all() and (field.labels == 0).all()
    result = field.run()
    assert result.finished and result.cells == shape[0] * shape[1]
    # The view taken before the first run shows the field's own picture.
    numpy.testing.assert_array_equal(before, field.picture)
    labels = field.labels
    assert labels.shape == shape and labels.max() == result.crystals
    seeds = field.crystals
    assert (seeds["x"] < shape[1]).all() and (seeds["y"] < shape[0]).all()
    # A seed's cell is its crystal's from the step it is seeded on, in its grey.
    assert (labels[seeds["y"], seeds["x"]] == seeds["crystal"]).all()
    assert (field.picture[seeds["y"], seeds["x"]] == seeds["grey"]).all()


SIDES = {"wide": (400, 40), "tall": (40, 400)}


@pytest.mark.parametrize("size", SIDES.values(), ids=SIDES.keys())
def test_seeds_fall_along_the_longer_side_of_a_rectangle(size):
    field = kristall.Field(crystals=200, pause=2, seed=31, size=size)
    field.run()
    seeds = field.crystals
    width, height = size
    assert (seeds["x"] < width).all() and (seeds["y"] < height).all()
    longer = "x" if width > height else "y"
    assert seeds[longer].max() >= min(size)


def test_naming_the_window_s_size_and_edges_plays_the_same_runs():
    unnamed = kristall.Field(speed=6, seed=4)
    named = [kristall.Field(speed=6, seed=4, size=500, edges="closed"),
             kristall.Field(speed=6, seed=4, size=(500, 500))]
    for _ in range(2):
        result = unnamed.run()
        for field in named:
            assert field.run() == result
            numpy.testing.assert_array_equal(field.picture, unnamed.picture)
            numpy.testing.assert_array_equal(field.labels, unnamed.labels)
            for rows, unnamed_rows in ((field.crystals, unnamed.crystals),
                                       (field.boundaries, unnamed.boundaries)):
                if "edges.1" in rows:
                    # The field's edges, named, lead the key; the pair's shared edges follow as
                    # the second column of the name.
                    rows = rows.drop(columns="edges").rename(columns={"edges.1": "edges"})
                pandas.testing.assert_frame_equal(rows[unnamed_rows.columns], unnamed_rows)


def torus_distances(shape, x, y):
    """Each cell's fewest moves from cell (x, y) on a field of shape whose edges wrap round."""
    height, width = shape
    rows, columns = numpy.indices(shape)
    across = numpy.abs(columns - x)
    down = numpy.abs(rows - y)
    return numpy.minimum(across, width - across) + numpy.minimum(down, height - down)


@pytest.mark.parametrize("size", [(30, 20), (7, 41), (1, 9)])
def test_a_periodic_field_grows_across_its_edges(size):
    # Speed 1 claims every free neighbour in each step, and under the next-step rule only those:
    # after step k the crystal holds the cells at most k moves from its seed.
    field = kristall.Field(speed=1, crystals=1, seed=3, update="next-step", size=size,
                           edges="periodic")
    field.start()
    seed = field.crystals.iloc[0]
    distances = torus_distances(field.labels.shape, seed["x"], seed["y"])
    while True:
        goes_on = field.step()
        numpy.testing.assert_array_equal(field.labels != 0,
                                         distances <= field.result.steps)
        if not goes_on:
            break
    width, height = size
    assert field.result.steps == width // 2 + height // 2 == distances.max()
    # On closed edges the same seed's crystal has to go the long way round.
    closed = kristall.Field(speed=1, crystals=1, seed=3, update="next-step", size=size)
    assert closed.run().steps == (max(seed["x"], width - 1 - seed["x"]) +
                                  max(seed["y"], height - 1 - seed["y"]))


# crystals setting: the labels' dtype
LABEL_KINDS = {"a few": (1, numpy.uint16), "the most in 16 bits": (65535, numpy.uint16),
               "one more": (65536, numpy.uint32), "the most": (100_000_000, numpy.uint32)}


@pytest.mark.parametrize("crystals,dtype", LABEL_KINDS.values(), ids=LABEL_KINDS.keys())
def test_the_labels_dtype_follows_the_crystals_setting_not_the_run(crystals, dtype):
    field = kristall.Field(crystals=crystals, size=(24, 16))
    assert field.labels.dtype == dtype
    result = field.run()
    labels = field.labels
    assert labels.dtype == dtype
    assert labels.max() == result.crystals
    numpy.testing.assert_array_equal(numpy.unique(labels), numpy.arange(1, result.crystals + 1))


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
                                  size=None, edges=None, nucleation=None, attempts=None,
                                  delays=None)
    assert repr(field) == ("kristall.Field(speed=3, crystals=7, pause=2, seed=9, "
                           "update='next-step')")
    assert repr(kristall.Field()) == "kristall.Field(speed=10, crystals=100, pause=1, seed=0)"
    shaped = kristall.Field(crystals=100_000_000, size=256, edges="periodic")
    assert shaped.settings == dict(speed=10, crystals=100_000_000, pause=1, seed=0, update=None,
                                   size=(256, 256), edges="periodic", nucleation=None,
                                   attempts=None, delays=None)
    assert repr(shaped) == ("kristall.Field(speed=10, crystals=100000000, pause=1, seed=0, "
                            "size=(256, 256), edges='periodic')")
    assert eval(repr(shaped)).settings == shaped.settings
    lawful = kristall.Field(nucleation="saturation", attempts=4, delays="per-crystal")
    assert repr(lawful) == ("kristall.Field(speed=10, crystals=100, pause=1, seed=0, "
                            "nucleation='saturation', attempts=4, delays='per-crystal')")
    assert eval(repr(lawful)).settings == lawful.settings
    result = field.run(stop_after=3)
    assert repr(result) == (f"RunResult(steps=3, crystals={result.crystals}, "
                            f"cells={result.cells}, finished=False)")
