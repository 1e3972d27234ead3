"""What the tests of the Python module share: kristall-run as a process, whose lines, tables,
pictures and refusals the module is held to. ctest names the program in KRISTALL_RUN and puts
the module on PYTHONPATH."""

import os
import re
import subprocess

import numpy
import pandas
import pytest
from skimage import io

KRISTALL_RUN = os.environ["KRISTALL_RUN"]
TABLES = ("runs", "steps", "crystals", "boundaries")

RUN_LINE = re.compile(r"(?:.* )?run (\d+): steps (\d+), crystals (\d+), cells (\d+), "
                      r"(finished|stopped)")


class Played:
    """What one kristall-run command wrote: its run lines as (steps, crystals, cells, finished)
    tuples, its tables as pandas reads them, and the picture and labels of a single field."""

    def __init__(self, folder, options, tables=TABLES, images=False):
        outputs = []
        for table in tables:
            outputs += [f"--{table}-csv", str(folder / f"{table}.csv")]
        if images:
            outputs += ["--png", str(folder / "picture.png"), "--labels",
                        str(folder / "labels.png")]
        done = subprocess.run([KRISTALL_RUN, *options, *outputs], check=True,
                              stdout=subprocess.PIPE, text=True)
        self.results = []
        for line in done.stdout.splitlines():
            _, steps, crystals, cells, ending = RUN_LINE.fullmatch(line).groups()
            self.results.append((int(steps), int(crystals), int(cells), ending == "finished"))
        self.tables = {table: pandas.read_csv(folder / f"{table}.csv") for table in tables}
        if images:
            picture = io.imread(folder / "picture.png")
            # The PNG holds red, green and blue; every pixel is a grey.
            assert (picture[:, :, 0] == picture[:, :, 1]).all()
            assert (picture[:, :, 0] == picture[:, :, 2]).all()
            self.picture = picture[:, :, 0]
            self.labels = io.imread(folder / "labels.png")


@pytest.fixture
def played(tmp_path):
    """played(options, ...) runs kristall-run with options in a folder of its own."""
    count = 0

    def play(options, **kwargs):
        nonlocal count
        count += 1
        folder = tmp_path / f"command-{count}"
        folder.mkdir()
        return Played(folder, [str(option) for option in options], **kwargs)

    return play


def assert_values_equal(frame, read):
    """frame holds the values of read, the DataFrame pandas.read_csv made of kristall-run's
    table: the same columns and rows, each value equal as a number (NaN where a cell is empty),
    the update rule, the edges and the laws as their names."""
    assert list(frame.columns) == list(read.columns)
    assert len(frame) == len(read)
    for name in read.columns:
        if name in ("update", "edges", "nucleation", "delays") and frame[name].dtype == "category":
            assert frame[name].astype(str).tolist() == read[name].astype(str).tolist()
        else:
            numpy.testing.assert_array_equal(frame[name].to_numpy(dtype=float),
                                             read[name].to_numpy(dtype=float), err_msg=name)


def refusal_of(options):
    """kristall-run's refusal of options: its one line without the program's name and without
    the pointer to --help that ends every refusal of a command line (the module's own words have
    no --help to point to)."""
    done = subprocess.run([KRISTALL_RUN, *[str(option) for option in options]],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    assert done.returncode == 2
    prefix = "kristall-run: "
    suffix = "; see --help"
    line = done.stderr.rstrip("\n")
    assert line.startswith(prefix) and line.endswith(suffix) and "\n" not in line
    return line[len(prefix):-len(suffix)]


def as_tuple(result):
    return (result.steps, result.crystals, result.cells, result.finished)
