"""kristall.sweep against kristall-run: the values of the same command's CSV tables as
pandas.read_csv reads them, for a table of sweeps; the columns' kinds; threads, lists and stepped
ranges; sizes and edges in the fields' order; which tables come back."""

import numpy
import pandas
import pytest

import kristall
from conftest import TABLES, assert_values_equal

# name: (sweep's arguments, kristall-run's options for them)
CASES = {
    "four fields, two settings": (dict(speed=range(5, 7), seed=range(1, 3)),
                                  ["--speed", "5..6", "--seed", "1..2"]),
    "every setting a range, runs cut": (dict(speed=range(2, 4), crystals=range(30, 32),
                                             pause=range(3, 5), seed=range(7, 9), runs=2,
                                             stop_after=60),
                                        ["--speed", "2..3", "--crystals", "30..31", "--pause",
                                         "3..4", "--seed", "7..8", "--runs", 2, "--stop-after",
                                         60]),
    "both update rules": (dict(speed=4, seed=range(0, 3), update=["in-place", "next-step"]),
                          ["--speed", 4, "--seed", "0..2", "--update", "in-place,next-step"]),
    "one rule named, several runs": (dict(seed=13, update="next-step", runs=3),
                                     ["--seed", 13, "--update", "next-step", "--runs", 3]),
    "a single field": (dict(), []),
    "one thread": (dict(speed=8, seed=range(3, 6), jobs=1),
                   ["--speed", 8, "--seed", "3..5", "--jobs", 1]),
    "one crystal: no boundaries": (dict(crystals=1, seed=range(0, 2)),
                                   ["--crystals", 1, "--seed", "0..1"]),
    "sizes and both edges": (dict(speed=3, size=[(60, 40), 32], edges="closed,periodic",
                                  seed=range(0, 2), runs=2),
                             ["--speed", 3, "--size", "60x40,32", "--edges", "closed,periodic",
                              "--seed", "0..1", "--runs", 2]),
    "a periodic rectangle, many crystals": (dict(crystals=70_000, size=(90, 30),
                                                 edges="periodic", stop_after=40),
                                            ["--crystals", 70_000, "--size", "90x30", "--edges",
                                             "periodic", "--stop-after", 40]),
}


@pytest.mark.parametrize("arguments,options", CASES.values(), ids=CASES.keys())
def test_tables_equal_kristall_runs_csv_tables(played, arguments, options):
    tables = kristall.sweep(**arguments)
    expected = played(options)
    assert list(tables) == list(TABLES)
    for table in TABLES:
        assert_values_equal(tables[table], expected.tables[table])


def kinds(frame):
    return {name: str(kind) for name, kind in frame.dtypes.items()}


def test_every_column_has_one_kind_whatever_the_rows():
    # One crystal per run: a mean area that is a whole number, no Avrami fit, no boundaries.
    sparse = kristall.sweep(speed=range(19, 21), crystals=1, update="in-place", stop_after=200)
    full = kristall.sweep(seed=range(0, 2), update="next-step")
    runs = sparse["runs"]
    assert runs["mean_area"].tolist() == runs["cells"].tolist()
    assert runs["avrami_n"].isna().all() and runs["avrami_k"].isna().all()
    assert sparse["boundaries"].empty and not full["boundaries"].empty
    for table in TABLES:
        assert kinds(sparse[table]) == kinds(full[table]), table
    assert kinds(full["runs"]) == {
        "speed": "int64", "crystals": "int64", "pause": "int64", "update": "category",
        "seed": "int64", "run": "int64", "steps": "int64", "seeded": "int64", "cells": "int64",
        "finished": "bool", "mean_area": "float64", "avrami_n": "float64",
        "avrami_k": "float64"}
    assert set(kinds(full["crystals"]).values()) == {"int64", "category"}
    # Both rules are categories of the column, whichever the rows hold.
    assert list(runs["update"].cat.categories) == ["in-place", "next-step"]


def test_every_number_of_threads_gives_the_same_tables():
    one = kristall.sweep(seed=range(0, 6), stop_after=80, jobs=1)
    two = kristall.sweep(seed=range(0, 6), stop_after=80, jobs=2)
    three = kristall.sweep(seed=range(0, 6), stop_after=80, jobs=3)
    for table in TABLES:
        pandas.testing.assert_frame_equal(one[table], two[table])
        pandas.testing.assert_frame_equal(one[table], three[table])


def single_fields(speeds, seeds, **arguments):
    parts = [kristall.sweep(speed=speed, seed=seed, **arguments) for speed in speeds
             for seed in seeds]
    return {table: pandas.concat([part[table] for part in parts], ignore_index=True)
            for table in TABLES}


SERIES = {
    "a list in its own order": ([12, 3], [5]),
    "a stepped range": ([6], range(0, 9, 4)),
    "a range counting down and a list": (range(9, 7, -1), [40, 2]),
    "a NumPy array": (numpy.array([2, 1]), [0]),
}


@pytest.mark.parametrize("speeds,seeds", SERIES.values(), ids=SERIES.keys())
def test_lists_and_stepped_ranges_play_their_values_in_order(speeds, seeds):
    tables = kristall.sweep(speed=speeds, seed=seeds, stop_after=50)
    expected = single_fields(speeds, seeds, stop_after=50)
    for table in TABLES:
        pandas.testing.assert_frame_equal(tables[table], expected[table])
    assert tables["runs"]["speed"].tolist() == [int(s) for s in speeds for _ in seeds]


def test_sizes_and_edges_vary_after_the_update_rule_and_before_the_seed():
    sizes = [(40, 30), 24, (10, 50)]
    # Played in the order given, the edges and the rules in their own order whatever the list's.
    arguments = dict(speed=[3, 2], update=["next-step", "in-place"], size=sizes,
                     edges=["periodic", "closed"], seed=range(0, 2))
    tables = kristall.sweep(**arguments, tables="runs")
    singles = [kristall.sweep(speed=speed, update=rule, size=size, edges=edges, seed=seed,
                              tables="runs")["runs"]
               for speed in (3, 2) for rule in ("in-place", "next-step") for size in sizes
               for edges in ("closed", "periodic") for seed in range(0, 2)]
    runs = tables["runs"]
    pandas.testing.assert_frame_equal(runs, pandas.concat(singles, ignore_index=True))
    cells = [width * height for width, height in ((40, 30), (24, 24), (10, 50))]
    assert runs["cells"].tolist() == [area for _ in range(4) for area in cells
                                      for _ in range(4)]
    # Each field plays as a Field of the same settings.
    field = kristall.Field(speed=2, update="next-step", size=(10, 50), edges="periodic", seed=1)
    assert runs["steps"].iloc[-1] == field.run().steps


ASKED = {
    "the runs table alone": ("runs", ["runs"]),
    "two tables in the order asked": (["crystals", "runs"], ["crystals", "runs"]),
    "a table asked twice comes once": (("steps", "steps"), ["steps"]),
    "none": ((), []),
}


@pytest.mark.parametrize("asked,returned", ASKED.values(), ids=ASKED.keys())
def test_only_the_tables_asked_for_come_back(asked, returned):
    tables = kristall.sweep(seed=range(0, 2), stop_after=5, tables=asked)
    assert list(tables) == returned
